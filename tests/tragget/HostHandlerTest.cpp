// The control and its host's event handlers: a handler may drop the host's last
// reference in the middle of a call, and a handler that fails fails the call.
#include "EventRecorder.h"
#include "RoutedServer.h"
#include "ctlLumbro.h"

#include <automation/AutomationError.h>

#include <gtest/gtest.h>

using namespace platform::automation;
using tragget::ctlLumbro;

namespace {

constexpr DispId kReset = 0x6003001B;
constexpr DispId kGetURL = 0x60030017;

// The host's reference to the control, and a watch on the control's life.
struct Host {
    std::shared_ptr<Control> control = std::make_shared<ctlLumbro>();
    std::weak_ptr<Control> watch = control;
};

} // namespace

// Dropping the last reference on "Reset OK" ends the control when the call returns, not
// under it (where the rest of the call would read freed memory).
TEST(LumbroHostHandlers, AHandlerThatDropsTheLastReferenceDoesNotEndTheControlUnderTheCall)
{
    for (const DispId member : { kReset, kGetURL }) {
        Host host;
        bool aliveAfterDrop = false;
        bool dropped = false;
        host.control->events().advise(std::make_shared<FunctionEventSink>([&](DispId, QList<Variant> &args) {
            if (dropped || args.isEmpty())
                return;
            const QString text = args[0].toText();
            if (text == QLatin1String("Reset OK") || text == QLatin1String("Error")) {
                dropped = true;
                host.control.reset();
                aliveAfterDrop = !host.watch.expired();
            }
        }));
        Control *raw = host.control.get();
        if (member == kGetURL)
            raw->put(0x68030000, Variant(true)); // failures to the Error event: the call returns
        QList<Variant> args;
        if (member == kGetURL)
            args << Variant(QStringLiteral("http://no-such-host.invalid/"));
        raw->call(member, args);
        EXPECT_TRUE(dropped) << member;
        EXPECT_TRUE(aliveAfterDrop) << member;
        EXPECT_TRUE(host.watch.expired()) << member; // and it ends once the call is over
    }
}

// A host handler that fails inside GetURL fails GetURL with its number and description,
// raised to the caller or sent to the Error event as RaiseErrorEvent says.
TEST(LumbroHostHandlers, AFailingHandlerFailsGetURLWithItsNumberAndDescription)
{
    RoutedServer server;
    server.page("/page.html", QByteArray(5000, 'x'));
    const QString url = server.url(QStringLiteral("/page.html"));
    for (const bool toErrorEvent : { false, true }) {
        auto control = std::make_shared<ctlLumbro>();
        control->setChunkSize(tragget::lbr1024Bytes);
        control->setRaiseErrorEvent(toErrorEvent ? -1 : 0);
        EventRecorder events(*control);
        int progress = 0;
        events.onEvent = [&](DispId id, QList<Variant> &) {
            if (id == 3 && ++progress == 2) // the second ReadURLProgress
                throw AutomationError(31337, QStringLiteral("HostForm"), QStringLiteral("The host gave up"));
        };
        QString strURL = url;
        try {
            control->GetURL(strURL);
            EXPECT_TRUE(toErrorEvent) << "the handler's failure was swallowed";
        } catch (const AutomationError &e) {
            EXPECT_FALSE(toErrorEvent);
            EXPECT_EQ(e.number(), 31337);
            EXPECT_EQ(e.source(), QLatin1String("GetURL"));
            EXPECT_EQ(e.description(), QLatin1String("The host gave up"));
        }
        EXPECT_EQ(control->Status(), tragget::lbrNone) << toErrorEvent;
        EXPECT_EQ(events.count(QStringLiteral("ReadURLCompleted")), 0) << toErrorEvent;
        EXPECT_EQ(events.count(QStringLiteral("ReadURLProgress")), 2) << toErrorEvent;
        EXPECT_TRUE(events.lines.contains(QStringLiteral("Status(Error)"))) << toErrorEvent;
        EXPECT_EQ(events.lines.contains(QStringLiteral("Error(31337,The host gave up)")), toErrorEvent);
    }
}
