/*
 * Checks the test type library: that it validates without fault, that validate names one fault for
 * each break made in a copy, that lookups ignore case while enum names keep their inner blanks,
 * and that formatMember and formatTypeLibrary print each slot as IDL-like text in the table's
 * order.
 */
#include "TestTypeLibrary.h"

#include <gtest/gtest.h>

using namespace platform::automation;

// An empty list means validate found no fault.
TEST(TypeLibraryTest, TheTestLibraryIsConsistent)
{
    EXPECT_EQ(testlib::library().validate(), QStringList());
}

TEST(TypeLibraryTest, ValidateNamesEachFaultOfATable)
{
    // Each case breaks one field of a fresh copy and gives a text that the joined fault list must
    // contain.
    struct Case {
        std::function<void(TypeLibrary &)> breakIt;
        const char *expected;
    };
    // Entries are reached by position, and the expected messages show which is which:
    // interfaces[0] is _Widget and interfaces[1] __Widget; members 0, 1, 3 and 8 are Count, Small,
    // Mode and Join; Join's params 1 and 2 are Separator and Last.
    const Case cases[] = {
        { [](TypeLibrary &lib) { lib.interfaces[1].iid = lib.interfaces[0].iid; }, "__Widget: GUID" },
        { [](TypeLibrary &lib) { lib.interfaces[0].members[1].dispId = testlib::ids::Count; },
            "_Widget.Small: DISPID served twice" },
        { [](TypeLibrary &lib) { lib.interfaces[0].members[3].type = types::enumeration("NO_SUCH"); },
            "_Widget.Mode: unknown enum NO_SUCH" },
        { [](TypeLibrary &lib) { lib.coclasses[0].sourceInterface = "__Gone"; },
            "Widget: unknown interface __Gone" },
        { [](TypeLibrary &lib) { lib.interfaces[0].members[8].params[2].flags = In; },
            "_Widget.Join(Last): required after optional" },
        { [](TypeLibrary &lib) {
             // Separator is printed below as a BSTR with default "-", so an int32 default does not
             // fit its type.
             lib.interfaces[0].members[8].params[1].defaultValue = Variant(std::int32_t(1));
         },
            "_Widget.Join(Separator): default value does not fit" },
        { [](TypeLibrary &lib) { lib.interfaces[0].members[0].kind = MemberKind::Event; },
            "_Widget.Count: events belong to dispatch-only interfaces" },
    };
    for (const Case &c : cases) {
        // Declared as a value, so each case breaks its own copy and no break carries into the next
        // case.
        TypeLibrary lib = testlib::library();
        c.breakIt(lib);
        // Joined with newlines so that contains finds the expected text in any one of the faults.
        const QString faults = lib.validate().join(u'\n');
        EXPECT_TRUE(faults.contains(QString::fromLatin1(c.expected)))
            << c.expected << " in " << faults.toStdString();
    }
}

TEST(TypeLibraryTest, LooksUpNamesWithoutCaseAndKeepsEnumNamesWithBlanks)
{
    const TypeLibrary &lib = testlib::library();
    // Found without case: _WIDGET finds _Widget.
    const InterfaceInfo *widget = lib.findInterface(u"_WIDGET");
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->idOfName(u"count"), testlib::ids::Count);
    // NEWENUM resolves to the -4 that NewEnum is printed with further down.
    EXPECT_EQ(widget->idOfName(u"NEWENUM"), -4);
    // A near miss gives no id at all, not the closest name.
    EXPECT_FALSE(widget->idOfName(u"Cout").has_value());
    const EnumInfo *mode = lib.findEnum(u"tst_mode");
    ASSERT_NE(mode, nullptr);
    // nameOf keeps both inner blanks of "Fast  Mode", and valueOf matches "slow mode" without
    // regard to case.
    EXPECT_EQ(mode->nameOf(1), QStringLiteral("Fast  Mode"));
    EXPECT_EQ(mode->valueOf(u"slow mode"), 0);
    // The ProgId is found without case too; the library prints it as autotest.Widget.
    EXPECT_EQ(lib.findCoClassByProgId(u"AUTOTEST.widget")->clsid, testlib::widgetClsid());
    EXPECT_EQ(lib.findCoClass(testlib::pageClsid())->kind, CoClassKind::PropertyPage);
}

TEST(TypeLibraryTest, PrintsEverySlotFromTheTable)
{
    const TypeLibrary &lib = testlib::library();
    const InterfaceInfo &widget = *lib.findInterface(u"_Widget");
    // Join covers three kinds of parameter: required, optional with a default, and optional
    // without one.
    const QString join
        = formatMember(*widget.find(testlib::ids::Join, InvokeKind::Method), InvokeKind::Method);
    EXPECT_EQ(join,
        QStringLiteral("[id(0x60030000), helpstring(\"Joins texts\")] BSTR Join([in] BSTR First, "
                       "[in, optional, defaultvalue(\"-\")] BSTR Separator, [in, optional] VARIANT Last)"));
    const QString swap
        = formatMember(*widget.find(testlib::ids::Swap, InvokeKind::Method), InvokeKind::Method);
    EXPECT_TRUE(swap.contains(QStringLiteral("[in, out] long* Number, [in, out] BSTR* Text")))
        << swap.toStdString();

    // The whole library as one text; the indexOf positions below give the order of its slots.
    const QString text = formatTypeLibrary(lib);
    // A read-write property prints its two slots in the table's order: getter first for
    // PropertyGetPut, setter first for PropertyPutGet.
    const qsizetype countGet = text.indexOf(
        QStringLiteral("[id(0x68030000), propget, helpstring(\"Get/Set the count\")] long Count()"));
    const qsizetype countPut = text.indexOf(QStringLiteral(
        "[id(0x68030000), propput, helpstring(\"Get/Set the count\")] void Count([in] long rhs)"));
    // Both must be found first, since indexOf gives -1 for a missing text and -1 would pass the
    // order check.
    ASSERT_GE(countGet, 0);
    ASSERT_GE(countPut, 0);
    EXPECT_LT(countGet, countPut);
    const qsizetype titlePut = text.indexOf(
        QStringLiteral("[id(0), propput, helpstring(\"The title\")] void Title([in] BSTR rhs)"));
    const qsizetype titleGet
        = text.indexOf(QStringLiteral("[id(0), propget, helpstring(\"The title\")] BSTR Title()"));
    ASSERT_GE(titlePut, 0);
    EXPECT_LT(titlePut, titleGet);
    // Each piece must appear verbatim: the blanks of the enum line and its newline, and the
    // trailing blank in Version's helpstring.
    for (const char *expected : {
             "library autotest",
             "uuid(3C1A9E52-7B0D-4F61-9A2E-5D8C4B7F1A00), version(1.0)",
             "        Fast  Mode = 1,\n",
             "enum TST_MODE",
             "[id(0x68030003), propget, helpstring(\"The mode\")] TST_MODE Mode()",
             "[id(0x68030004), propget, helpstring(\"Version \")] long Version()",
             "[id(-4), hidden] IUnknown* NewEnum()",
             "dispinterface __Widget",
             "[id(3), helpstring(\"Occurs when an error has occurred\")] void Error([in, out] long* Number, "
             "[in, out] BSTR* Description)",
             "[id(4)] void Done()",
             "uuid(3C1A9E52-7B0D-4F61-9A2E-5D8C4B7F1A20), dual, hidden, nonextensible, oleautomation",
             "control, progid(\"autotest.Widget\")",
             "[default, source] dispinterface __Widget;",
         })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Secret()"))) << "a write-only property has no getter slot";
}
