/*
 * Tests the dispatcher behind TestWidget, which serves the members of the type library's "_Widget"
 * table by DISPID or by name in any case. The tests cover binding handlers to that table,
 * converting put values and by-reference results to the declared types, optional arguments and
 * their defaults, and the standard failure numbers with their source and description. They also
 * check that a member's own failure passes through unchanged and that NewEnum enumerates a
 * snapshot. failureOf turns a thrown AutomationError into the ErrorInfo that the tests compare.
 */
#include "TestTypeLibrary.h"
#include "TestWidget.h"

#include "automation/AutomationError.h"
#include "automation/Dispatcher.h"
#include "automation/EnumVariant.h"

#include <gtest/gtest.h>

using namespace platform::automation;
namespace ids = testlib::ids;

namespace {

// Runs the call and returns the ErrorInfo of the AutomationError it throws, or an empty ErrorInfo
// when nothing is thrown, so a call that should fail but does not shows up as a mismatch. Any
// other exception leaves the test.
ErrorInfo failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const AutomationError &error) {
        return error.info();
    }
    return {};
}

// Every test starts from an initialised widget. A shared_ptr lets a test wrap the widget as
// std::shared_ptr<Unknown>, as the object-coercion check does.
std::shared_ptr<TestWidget> newWidget()
{
    auto widget = std::make_shared<TestWidget>();
    widget->initNew();
    return widget;
}

} // namespace

TEST(DispatchTest, EverySlotOfTheTableIsBoundAndBindingOutsideTheTableIsRefused)
{
    // After initNew the widget has a handler for every member of its table. A bare Dispatcher on
    // the same interface has none, and it names a put accessor apart from the member, as in "Count
    // (put)".
    EXPECT_EQ(newWidget()->dispatcher().unboundMembers(), QStringList());

    Dispatcher dispatcher(testlib::library(), u"_Widget");
    EXPECT_TRUE(dispatcher.unboundMembers().contains(QStringLiteral("Count (put)")));
    EXPECT_TRUE(dispatcher.unboundMembers().contains(QStringLiteral("Join")));
    // A bind is refused with invalid_argument for an id absent from the table, for a put on the
    // read-only Version, and for a method bind on an event id. Building a dispatcher for an
    // interface the library lacks is refused the same way.
    EXPECT_THROW(dispatcher.bindGet(0x12345, [] { return Variant(); }), std::invalid_argument);
    EXPECT_THROW(dispatcher.bindPut(ids::Version, [](const Variant &) {}), std::invalid_argument)
        << "read-only";
    EXPECT_THROW(dispatcher.bindMethod(ids::ChangedEvent, [](Arguments &) { return Variant(); }),
        std::invalid_argument);
    EXPECT_THROW(Dispatcher(testlib::library(), u"_Nothing"), std::invalid_argument);
    // A slot without a handler fails politely.
    QList<Variant> args { Variant("a") };
    // Join has a slot in the bare dispatcher's table but no handler, so invoking it raises
    // ActionNotSupported; the widget passed in only supplies the object.
    EXPECT_EQ(failureOf([&] { dispatcher.invoke(*newWidget(), ids::Join, InvokeKind::Method, args); }).number,
        errors::ActionNotSupported);
}

TEST(DispatchTest, PropertiesByDispIdAndByNameWithoutCase)
{
    auto widget = newWidget();
    widget->put(ids::Count, Variant(std::int32_t(42)));
    EXPECT_EQ(widget->get(ids::Count), Variant(std::int32_t(42)));
    EXPECT_EQ(widget->get(u"cOUNT"), Variant(std::int32_t(42)));

    // A put converts to the declared type before the control sees it.
    widget->put(u"count", Variant("17"));
    // The text "17" becomes int32 17. "12.5" becomes int16 12 because a half rounds to the even
    // neighbour, and 12 is even.
    EXPECT_EQ(widget->get(ids::Count), Variant(std::int32_t(17)));
    widget->put(u"Small", Variant("12.5"));
    EXPECT_EQ(widget->get(u"Small"), Variant(std::int16_t(12)));
    widget->put(u"Flag", Variant(std::int32_t(1)));
    // An int32 1 put to Flag reads back as VARIANT_BOOL -1, while a raw VARIANT_BOOL 1 is stored
    // untouched.
    EXPECT_EQ(widget->get(u"Flag").toVariantBool(), -1);
    widget->put(u"Flag", Variant::fromVariantBool(1));
    EXPECT_EQ(widget->get(u"Flag").toVariantBool(), 1) << "a raw VARIANT_BOOL passes as it came";

    // DISPID 0 is the default member, which object coercion uses.
    widget->put(ids::Title, Variant("  Hello "));
    // The title is stored trimmed: "  Hello " reads back as "Hello".
    EXPECT_EQ(widget->get(u"title").toText(), QStringLiteral("Hello"));
    EXPECT_EQ(Variant(std::shared_ptr<Unknown>(widget)).toText(), QStringLiteral("Hello"));

    // The get of a property and a method call are the same to a caller.
    QList<Variant> none;
    // Invoking the getter Version as a method returns its value, 7.
    EXPECT_EQ(widget->invoke(ids::Version, InvokeKind::Method, none), Variant(std::int32_t(7)));
}

TEST(DispatchTest, OptionalAndByReferenceArguments)
{
    auto widget = newWidget();
    // With one argument, Join fills the missing separator and tail from its defaults: "a" gives
    // "a-(none)".
    EXPECT_EQ(widget->call(u"Join", { Variant("a") }).toText(), QStringLiteral("a-(none)"))
        << "default applied";
    EXPECT_EQ(widget->call(ids::Join, { Variant("a"), Variant("+"), Variant(std::int32_t(3)) }).toText(),
        QStringLiteral("a+3"));

    // By reference: the callee's values come back, converted to the declared types.
    QList<Variant> swap { Variant(std::int16_t(5)), Variant("9") };
    // Swap exchanges its two by-reference arguments and returns True. Each returned value is
    // converted to its slot's declared type, so int16 5 and text "9" come back as int32 9 and text
    // "5".
    EXPECT_EQ(widget->call(u"Swap", swap), Variant(true));
    EXPECT_EQ(swap[0], Variant(std::int32_t(9)));
    EXPECT_EQ(swap[1], Variant("5"));

    // An omitted optional text without a default arrives as empty text.
    QList<Variant> url { Variant("http://x/") };
    widget->call(ids::Fetch, url);
    EXPECT_EQ(url[0].toText(), QStringLiteral("fetched:http://x/"));
    QList<Variant> omitted;
    widget->call(ids::Fetch, omitted);
    // With the argument omitted there is no slot to write back into, so the caller's list stays
    // empty.
    EXPECT_TRUE(omitted.isEmpty());
}

TEST(DispatchTest, StandardFailuresCarryNumberSourceAndDescription)
{
    auto widget = newWidget();
    struct Case {
        std::function<void()> call;
        std::int32_t number;
        const char *description;
        const char *why;
    };
    const Case cases[] = {
        { [&] { widget->get(0x7777); }, 438, "Object doesn't support this property or method",
            "unknown DISPID" },
        { [&] { widget->get(u"Countt"); }, 438, "Object doesn't support this property or method",
            "unknown name" },
        { [&] { widget->call(ids::Join); }, 449, "Argument not optional", "required argument missing" },
        { [&] {
             // Join accepts at most three arguments, so four raise 450.
             widget->call(ids::Join, { Variant("a"), Variant("b"), Variant("c"), Variant("d") });
         },
            450, "Wrong number of arguments or invalid property assignment", "one argument too many" },
        { [&] { widget->put(ids::Count, Variant("ten")); }, 13, "Type mismatch", "text that is no number" },
        { [&] { widget->call(ids::Fail, { Variant("") }); }, 13, "Type mismatch",
            "argument that does not convert" },
        { [&] { widget->put(u"Small", Variant(std::int32_t(40000))); }, 6, "Overflow",
            "too big for a short" },
        { [&] { widget->put(u"Version", Variant(std::int32_t(1))); }, 383, "Property is read-only",
            "put of a getter" },
        { [&] { widget->get(u"Secret"); }, 394, "Property is write-only", "get of a setter" },
        { [&] {
             // A PropertyPut needs the value as its argument; with none it raises 450.
             QList<Variant> none;
             widget->invoke(ids::Count, InvokeKind::PropertyPut, none);
         },
            450, "Wrong number of arguments or invalid property assignment", "put without a value" },
    };
    for (const Case &c : cases) {
        const ErrorInfo error = failureOf(c.call);
        EXPECT_EQ(error.number, c.number) << c.why;
        EXPECT_EQ(error.source, QStringLiteral("autotest.Widget")) << c.why;
        EXPECT_EQ(error.description, QString::fromLatin1(c.description)) << c.why;
    }
    // A failed put leaves the old value.
    widget->put(u"Small", Variant(std::int16_t(3)));
    // "99999" overflows an int16, so the put fails and Small keeps 3.
    failureOf([&] { widget->put(u"Small", Variant("99999")); });
    EXPECT_EQ(widget->get(u"Small"), Variant(std::int16_t(3)));
}

TEST(DispatchTest, AMembersOwnFailurePassesThroughUnchanged)
{
    auto widget = newWidget();
    // A number the member raises itself reaches the caller with its own source "autotest:Fail",
    // not the widget's source.
    const ErrorInfo error = failureOf([&] { widget->call(u"Fail", { Variant(std::int32_t(-2147220503)) }); });
    EXPECT_EQ(error, (ErrorInfo { -2147220503, "autotest:Fail", "Failed on purpose" }));
    // Mode refuses the value 3 with the widget's own number and description, and keeps 0.
    const ErrorInfo illegal = failureOf([&] { widget->put(u"Mode", Variant(std::int32_t(3))); });
    EXPECT_EQ(illegal.number, static_cast<std::int32_t>(0x800403E9));
    EXPECT_EQ(illegal.description, QStringLiteral("Illegal property value"));
    EXPECT_EQ(widget->get(u"Mode"), Variant(std::int32_t(0)));
}

TEST(DispatchTest, NewEnumWalksASnapshot)
{
    auto widget = newWidget();
    widget->put(u"Count", Variant(std::int32_t(3)));
    // NewEnum returns an object that casts to EnumVariant. Its items are fixed when it is made:
    // Count was 3 then, so the later put of 4 does not show. reset() rewinds to the first item.
    auto enumerator = std::dynamic_pointer_cast<EnumVariant>(widget->call(dispids::NewEnum).toObject());
    ASSERT_TRUE(enumerator);
    widget->put(u"Count", Variant(std::int32_t(4)));
    QList<Variant> seen;
    while (auto item = enumerator->next())
        seen << *item;
    EXPECT_EQ(seen, (QList<Variant> { Variant(std::int32_t(3)), Variant("untitled"), Variant(false) }));
    enumerator->reset();
    EXPECT_EQ(enumerator->next(), Variant(std::int32_t(3)));
}
