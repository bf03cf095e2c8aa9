/*
 * Tests the events TestWidget raises and its property-change notification. Sinks advised on
 * events() receive each fired event in advise order, with arguments converted to the event table's
 * declared types. By-reference arguments a sink rewrites are seen by the control. The tests also
 * cover a sink removing another during delivery, a sink failing, and a sink destroying the source.
 * propertyNotify() reports each put and can refuse edits; another test checks the ambient UserMode
 * a site supplies at load.
 */
#include "TestTypeLibrary.h"
#include "TestWidget.h"

#include "automation/AutomationError.h"
#include "automation/PropertyBag.h"
#include "common/PropertyChangeRecorder.h"

#include <gtest/gtest.h>

using namespace platform::automation;
namespace ids = testlib::ids;

namespace {

// The sink copies one delivery here, because it receives the arguments by reference only for the
// length of the call.
struct Recorded {
    DispId id;
    QList<Variant> args;
};

} // namespace

TEST(EventsTest, SinksReceiveEventsInOrderWithTheirArguments)
{
    TestWidget widget;
    QList<Recorded> first;
    QList<DispId> second;
    // Fetch("u") raises Progress(0, 2), Progress(2, 2) and then Done with no arguments. Both sinks
    // see the events in that order.
    widget.events().advise(std::make_shared<FunctionEventSink>([&](DispId id, QList<Variant> &args) {
        first << Recorded { id, args };
    }));
    widget.events().advise(
        std::make_shared<FunctionEventSink>([&](DispId id, QList<Variant> &) { second << id; }));

    widget.call(u"Fetch", { Variant("u") });
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0].id, ids::ProgressEvent);
    EXPECT_EQ(first[0].args, (QList<Variant> { Variant(std::int32_t(0)), Variant(std::int32_t(2)) }));
    EXPECT_EQ(first[1].args, (QList<Variant> { Variant(std::int32_t(2)), Variant(std::int32_t(2)) }));
    EXPECT_EQ(first[2].id, ids::DoneEvent);
    EXPECT_TRUE(first[2].args.isEmpty());
    EXPECT_EQ(second, (QList<DispId> { ids::ProgressEvent, ids::ProgressEvent, ids::DoneEvent }));
    // The event table names each DISPID, for hosts that print events.
    EXPECT_EQ(widget.events().interfaceInfo().findById(ids::ErrorEvent)->name, QStringLiteral("Error"));
}

TEST(EventsTest, ASinkRewritesByReferenceArgumentsAndTheControlSeesIt)
{
    TestWidget widget;
    // Fetch with empty text raises the Error event with 53 and "Nothing to fetch". The sink's
    // rewritten values are what the control then writes into url as "error 7: Handled".
    widget.events().advise(std::make_shared<FunctionEventSink>([](DispId id, QList<Variant> &args) {
        if (id != ids::ErrorEvent)
            return;
        EXPECT_EQ(args[0], Variant(std::int32_t(53)));
        EXPECT_EQ(args[1], Variant("Nothing to fetch"));
        args[0] = Variant("7"); // converted back to the declared long
        args[1] = Variant("Handled");
    }));
    QList<Variant> url { Variant("") };
    widget.call(ids::Fetch, url);
    EXPECT_EQ(url[0].toText(), QStringLiteral("error 7: Handled"));
}

TEST(EventsTest, SinksComeAndGoDuringDelivery)
{
    TestWidget widget;
    QList<QString> calls;
    EventSource::Cookie second = 0;
    widget.events().advise(std::make_shared<FunctionEventSink>([&](DispId, QList<Variant> &) {
        calls << QStringLiteral("first");
        // The first sink removes the second during the first event, and the second is skipped from
        // that very event on. The cookie is removed again on the two later events without any
        // failure, leaving two sinks.
        widget.events().unadvise(second); // the second must not be called any more
    }));
    second = widget.events().advise(std::make_shared<FunctionEventSink>(
        [&](DispId, QList<Variant> &) { calls << QStringLiteral("second"); }));
    widget.events().advise(std::make_shared<FunctionEventSink>(
        [&](DispId, QList<Variant> &) { calls << QStringLiteral("third"); }));
    widget.call(u"Fetch", { Variant("u") });
    EXPECT_EQ(calls, (QList<QString> { "first", "third", "first", "third", "first", "third" }));
    EXPECT_EQ(widget.events().sinkCount(), 2);
}

// A host's handler that fails leaves the failure unhandled: the operation that raised the
// event fails with the handler's number and description, and later sinks get no call.
TEST(EventsTest, AFailingSinkFailsTheOperationThatRaisedTheEvent)
{
    TestWidget widget;
    QList<QString> calls;
    widget.events().advise(std::make_shared<FunctionEventSink>([&](DispId, QList<Variant> &) {
        calls << QStringLiteral("failing");
        // An AutomationError from a sink ends delivery at once, so the later sink is never called.
        throw AutomationError(1234, "host", "the host's own failure");
    }));
    widget.events().advise(std::make_shared<FunctionEventSink>(
        [&](DispId, QList<Variant> &) { calls << QStringLiteral("later"); }));
    try {
        widget.call(u"Fetch", { Variant("u") });
        ADD_FAILURE() << "the handler's failure was swallowed";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), 1234);
        EXPECT_EQ(e.description(), QStringLiteral("the host's own failure"));
    }
    EXPECT_EQ(calls, (QList<QString> { "failing" }));

    // Any other exception of a handler arrives labelled, as an Automation failure.
    EventSource source(*testlib::library().findInterface(u"__Widget"));
    source.advise(std::make_shared<FunctionEventSink>(
        [](DispId, QList<Variant> &) { throw std::runtime_error("out of paper"); }));
    try {
        source.fire(ids::DoneEvent);
        ADD_FAILURE() << "the handler's failure was swallowed";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), errors::AutomationFailure);
        EXPECT_EQ(e.description(), QStringLiteral("out of paper"));
    }
}

// A sink may end the object that owns the source (a host dropping its last reference):
// delivery stops there, and nothing of the ended source is touched (the sanitizer run
// shows any read of it).
TEST(EventsTest, ASinkThatEndsTheSourceStopsTheDelivery)
{
    // The source sits in a unique_ptr so the sink can destroy it. fire is called through a raw
    // pointer because source is null by the time fire returns.
    auto source = std::make_unique<EventSource>(*testlib::library().findInterface(u"__Widget"));
    QList<QString> calls;
    source->advise(std::make_shared<FunctionEventSink>([&](DispId, QList<Variant> &) {
        calls << QStringLiteral("ender");
        source.reset();
    }));
    source->advise(std::make_shared<FunctionEventSink>(
        [&](DispId, QList<Variant> &) { calls << QStringLiteral("later"); }));
    EventSource *raw = source.get();
    raw->fire(ids::DoneEvent);
    EXPECT_EQ(calls, (QList<QString> { "ender" }));
    EXPECT_EQ(source, nullptr);
}

TEST(EventsTest, FiringAgainstTheTableIsChecked)
{
    EventSource source(*testlib::library().findInterface(u"__Widget"));
    // fire checks the call against the table: DISPID 99 is not an event, and Progress declares two
    // arguments, so one argument is refused.
    EXPECT_THROW(source.fire(99), AutomationError);
    EXPECT_THROW(source.fire(ids::ProgressEvent, { Variant(std::int32_t(1)) }), AutomationError);
    QList<Variant> received;
    source.advise(
        std::make_shared<FunctionEventSink>([&](DispId, QList<Variant> &args) { received = args; }));
    // Each argument is converted to the declared long: text "5" and int16 6 both arrive as int32.
    source.fire(ids::ProgressEvent, { Variant("5"), Variant(std::int16_t(6)) });
    EXPECT_EQ(received, (QList<Variant> { Variant(std::int32_t(5)), Variant(std::int32_t(6)) }));
}

TEST(EventsTest, EveryPutNotifiesTheContainerWhichMayRefuseAnEdit)
{
    TestWidget widget;
    auto sink = std::make_shared<PropertyChangeRecorder>();
    // The sink hears of every put, but only Count asks its permission before the edit.
    const auto cookie = widget.propertyNotify().advise(sink);
    widget.put(u"Count", Variant(std::int32_t(1)));
    widget.put(u"Title", Variant("t"));
    widget.put(u"Small", Variant(std::int16_t(2)));
    EXPECT_EQ(sink->changed, (QList<DispId> { ids::Count, ids::Title, ids::Small }));
    EXPECT_EQ(sink->requested, (QList<DispId> { ids::Count }));

    sink->allowEdits = false;
    // With edits refused, the put throws, Count stays 1 and no change is reported.
    EXPECT_THROW(widget.put(u"Count", Variant(std::int32_t(5))), AutomationError);
    EXPECT_EQ(widget.get(u"Count"), Variant(std::int32_t(1)));
    EXPECT_EQ(sink->changed.size(), 3) << "a refused edit changes nothing";

    widget.propertyNotify().unadvise(cookie);
    // After unadvise the sink hears nothing more.
    widget.put(u"Small", Variant(std::int16_t(4)));
    EXPECT_EQ(sink->changed.size(), 3);
}

TEST(EventsTest, AmbientUserModeReachesTheControlAtLoad)
{
    const MemoryPropertyBag empty;
    struct Case {
        std::optional<bool> siteUserMode; // nullopt: no site at all
        bool expected;
    };
    // The case without a site still builds a SimpleControlSite but never attaches it. With no site
    // the control counts as running, and otherwise it takes the site's UserMode.
    for (const Case &c : { Case { std::nullopt, true }, Case { true, true }, Case { false, false } }) {
        TestWidget widget;
        SimpleControlSite site(c.siteUserMode.value_or(true));
        if (c.siteUserMode)
            widget.setClientSite(&site);
        widget.load(empty);
        EXPECT_EQ(widget.get(u"RunMode").toBool(), c.expected);
    }
    // A site that does not offer UserMode counts as running.
    class SilentSite : public ControlSite {
        // This site answers no ambient property at all, and the control then counts as running.
        std::optional<Variant> ambientProperty(DispId) const override { return std::nullopt; }
    } silent;
    TestWidget widget;
    widget.setClientSite(&silent);
    EXPECT_TRUE(widget.ambientUserMode());
}
