/*
 * Implements the test control. The constructor binds each dispId from TestTypeLibrary.h to a
 * getter, a putter or a method lambda on m_dispatcher. Setters update a member, report it through
 * propertyChanged, and for Count also raise the Changed event. load reads each property from a bag
 * with a default and records the container's user mode, and save writes the properties back. A
 * global atomic counts live instances for the test server's export.
 */
#include "TestWidget.h"

#include "TestTypeLibrary.h"

#include "automation/AutomationError.h"
#include "automation/EnumVariant.h"

#include <atomic>

using namespace platform::automation;
namespace ids = testlib::ids;

namespace {
// Counts widgets constructed minus widgets destroyed, across all instances.
std::atomic<int> g_live { 0 };
}

// Binds to _Widget as the default interface and __Widget as the event interface under ProgID
// autotest.Widget. Members are bound once per instance, here.
TestWidget::TestWidget()
    : ControlBase(testlib::library(), u"_Widget", u"__Widget", QStringLiteral("autotest.Widget"))
{
    ++g_live;
    bindMembers();
}

TestWidget::~TestWidget()
{
    --g_live;
}

int TestWidget::liveInstances()
{
    return g_live.load();
}

void TestWidget::bindMembers()
{
    m_dispatcher.bindGet(ids::Count, [this] { return Variant(m_count); });
    m_dispatcher.bindPut(ids::Count, [this](const Variant &v) {
        // The edit is requested before anything changes. A refusal throws and leaves m_count as it
        // was; otherwise the value is stored, reported, and announced with the name Count.
        if (!propertyNotify().requestEdit(ids::Count))
            throw AutomationError(errors::InvalidProcedureCall, "autotest:Count", "Edit refused");
        m_count = v.toInt32();
        propertyChanged(ids::Count);
        raiseEvent(ids::ChangedEvent, { Variant("Count") });
    });
    m_dispatcher.bindGet(ids::Small, [this] { return Variant(m_small); });
    m_dispatcher.bindPut(ids::Small, [this](const Variant &v) {
        m_small = v.toInt16();
        propertyChanged(ids::Small);
    });
    m_dispatcher.bindGet(ids::Flag, [this] { return Variant::fromVariantBool(m_flag); });
    m_dispatcher.bindPut(ids::Flag, [this](const Variant &v) {
        m_flag = v.toVariantBool();
        propertyChanged(ids::Flag);
    });
    m_dispatcher.bindGet(ids::Mode, [this] { return Variant(m_mode); });
    m_dispatcher.bindPut(ids::Mode, [this](const Variant &v) {
        // Only the three TST_MODE values 0 to 2 are accepted. Anything else throws before m_mode
        // changes.
        if (v.toInt32() < 0 || v.toInt32() > 2)
            throw AutomationError(
                static_cast<std::int32_t>(0x800403E9), "autotest:Mode", "Illegal property value");
        m_mode = v.toInt32();
        propertyChanged(ids::Mode);
    });
    // A constant 7 with no putter, matching its read-only kind.
    m_dispatcher.bindGet(ids::Version, [] { return Variant(std::int32_t(7)); });
    // Has a putter but no getter, and reports no change.
    m_dispatcher.bindPut(ids::Secret, [this](const Variant &v) { m_secret = v.toText(); });
    m_dispatcher.bindGet(ids::RunMode, [this] { return Variant(m_runMode); });
    m_dispatcher.bindGet(ids::Title, [this] { return Variant(m_title); });
    m_dispatcher.bindPut(ids::Title, [this](const Variant &v) {
        // Trims blanks, so a put of "  a  " stores "a".
        m_title = v.toText().trimmed();
        propertyChanged(ids::Title);
    });
    m_dispatcher.bindMethod(ids::Join, [](Arguments &a) {
        // Last has no declared default, so an omitted third argument becomes (none). For example,
        // "a", "+" and "b" give a+b.
        const QString last = a.isGiven(2) ? a[2].toText() : QStringLiteral("(none)");
        return Variant(a[0].toText() + a[1].toText() + last);
    });
    m_dispatcher.bindMethod(ids::Swap, [](Arguments &a) {
        const Variant number = a[0];
        a[0] = a[1];
        a[1] = number;
        return Variant(true);
    });
    m_dispatcher.bindMethod(ids::Fetch, [this](Arguments &a) {
        raiseEvent(ids::ProgressEvent, { Variant(std::int32_t(0)), Variant(std::int32_t(2)) });
        // An empty url raises Error with by-reference arguments. The text written back uses them
        // after the sinks return, so unchanged ones give "error 53: Nothing to fetch".
        if (a[0].toText().isEmpty()) {
            // Reports through the event; the host may rewrite both by-reference arguments.
            QList<Variant> error { Variant(std::int32_t(53)), Variant("Nothing to fetch") };
            raiseEvent(ids::ErrorEvent, error);
            a[0] = QStringLiteral("error %1: %2").arg(error[0].toInt32()).arg(error[1].toText());
            return Variant();
        }
        a[0] = QStringLiteral("fetched:") + a[0].toText();
        raiseEvent(ids::ProgressEvent, { Variant(std::int32_t(2)), Variant(std::int32_t(2)) });
        raiseEvent(ids::DoneEvent);
        return Variant();
    });
    // Throws with the number the caller passed in.
    m_dispatcher.bindMethod(ids::Fail, [](Arguments &a) -> Variant {
        throw AutomationError(a[0].toInt32(), "autotest:Fail", "Failed on purpose");
    });
    m_dispatcher.bindMethod(ids::NewEnum, [this](Arguments &) {
        // Takes a snapshot of Count, Title and Flag as a boolean, so later changes do not alter an
        // enumerator already handed out.
        QList<Variant> items { Variant(m_count), Variant(m_title), Variant(m_flag != 0) };
        return Variant(std::make_shared<ListEnumerator>(items));
    });
}

void TestWidget::initNew()
{
    m_title = QStringLiteral("untitled");
}

void TestWidget::load(const PropertyBag &bag)
{
    // An empty bag gives Title untitled, Count 10, Small 0, Flag false and Mode 0.
    m_title = bag.read("Title", Variant("untitled")).toText();
    m_count = bag.read("Count", Variant(std::int32_t(10))).toInt32();
    m_small = bag.read("Small", Variant(std::int16_t(0))).toInt16();
    m_flag = bag.read("Flag", Variant(false)).toVariantBool();
    m_mode = bag.read("Mode", Variant(std::int32_t(0))).toInt32();
    m_runMode = ambientUserMode();
}

void TestWidget::save(PropertyBag &bag) const
{
    // Title is skipped while it is untitled, and load's default restores it. The writes run in the
    // order Title, Count, Small, Flag, Mode, which is the line order a file bag saves.
    if (m_title != QLatin1String("untitled"))
        bag.write("Title", Variant(m_title));
    bag.write("Count", Variant(m_count));
    bag.write("Small", Variant(m_small));
    bag.write("Flag", Variant::fromVariantBool(m_flag));
    bag.write("Mode", Variant(m_mode));
}

QList<Guid> TestWidget::propertyPages() const
{
    return { testlib::pageClsid() };
}
