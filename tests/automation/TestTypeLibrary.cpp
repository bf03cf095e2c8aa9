/*
 * Defines the test type library and the class identifiers of its two classes. library() describes
 * a Widget control class, with default interface _Widget for properties and methods and source
 * interface __Widget for events. It also describes a WidgetPage property page class and the
 * TST_MODE enum. TestWidget binds its members by the dispIds listed here, and the test server
 * hands this table to its ServerModule together with a factory per class identifier.
 */
#include "TestTypeLibrary.h"

namespace testlib {

using namespace platform::automation;

// Parses fixed text into a new Guid on each call. The Widget coclass below and the test server's
// factory table both call this, so they always agree.
Guid widgetClsid()
{
    return Guid::fromString(u"{3C1A9E52-7B0D-4F61-9A2E-5D8C4B7F1A01}");
}

// Parsed the same way. TestWidget lists this as its only property page, and registration gives it
// no Control key.
Guid pageClsid()
{
    return Guid::fromString(u"{3C1A9E52-7B0D-4F61-9A2E-5D8C4B7F1A02}");
}

// Count, Small, Flag and Mode can be read and written, Version and RunMode only read, and Secret
// only written. Join's Separator declares a default of -, while Last is optional with no default,
// which is why TestWidget checks isGiven for it. Error's parameters are In and Out so an event
// sink can rewrite them.
const TypeLibrary &library()
{
    // A function-local static, built on the first call and shared by every later caller, so the
    // returned reference stays valid for the life of the program.
    static const TypeLibrary lib{
        .name = "autotest",
        .libid = Guid::fromString(u"{3C1A9E52-7B0D-4F61-9A2E-5D8C4B7F1A00}"),
        .help = "Automation layer test library",
        .enums = {{"TST_MODE", Guid::fromString(u"{3C1A9E52-7B0D-4F61-9A2E-5D8C4B7F1A10}"),
                   {{"Slow Mode", 0}, {"Fast  Mode", 1}, {"tstTurbo", 2}}, {}}},
        .interfaces =
            {
                {.name = "_Widget",
                 .iid = Guid::fromString(u"{3C1A9E52-7B0D-4F61-9A2E-5D8C4B7F1A20}"),
                 .kind = InterfaceKind::Dual,
                 .flags = HiddenInterface | NonExtensible | OleAutomation,
                 .members =
                     {
                         {.name = "Count", .dispId = ids::Count, .kind = MemberKind::PropertyGetPut,
                          .type = types::int32(), .help = "Get/Set the count"},
                         {.name = "Small", .dispId = ids::Small, .kind = MemberKind::PropertyGetPut,
                          .type = types::int16(), .help = "A 16-bit value"},
                         {.name = "Flag", .dispId = ids::Flag, .kind = MemberKind::PropertyGetPut,
                          .type = types::boolean(), .help = "A flag"},
                         {.name = "Mode", .dispId = ids::Mode, .kind = MemberKind::PropertyGetPut,
                          .type = types::enumeration("TST_MODE"), .help = "The mode"},
                         {.name = "Version", .dispId = ids::Version, .kind = MemberKind::PropertyGet,
                          .type = types::int32(), .help = "Version "},
                         {.name = "Secret", .dispId = ids::Secret, .kind = MemberKind::PropertyPut,
                          .type = types::text(), .help = "Write-only"},
                         {.name = "RunMode", .dispId = ids::RunMode, .kind = MemberKind::PropertyGet,
                          .type = types::boolean(), .help = "The container's UserMode at load"},
                         {.name = "Title", .dispId = ids::Title, .kind = MemberKind::PropertyPutGet,
                          .type = types::text(), .help = "The title"},
                         {.name = "Join", .dispId = ids::Join, .kind = MemberKind::Method,
                          .type = types::text(),
                          .params = {{"First", types::text()},
                                     {"Separator", types::text(), In | Optional, Variant("-")},
                                     {"Last", types::variant(), In | Optional}},
                          .help = "Joins texts"},
                         {.name = "Swap", .dispId = ids::Swap, .kind = MemberKind::Method,
                          .type = types::boolean(),
                          .params = {{"Number", types::int32(), In | Out}, {"Text", types::text(), In | Out}},
                          .help = "Swaps its arguments' values"},
                         {.name = "Fetch", .dispId = ids::Fetch, .kind = MemberKind::Method,
                          .type = types::voidType(),
                          .params = {{"strURL", types::text(), In | Out | Optional}},
                          .help = "Pretends to fetch"},
                         {.name = "Fail", .dispId = ids::Fail, .kind = MemberKind::Method,
                          .type = types::voidType(),
                          .params = {{"Number", types::int32()}},
                          .help = "Fails on purpose"},
                         {.name = "NewEnum", .dispId = ids::NewEnum, .kind = MemberKind::Method,
                          .type = types::object("IUnknown"), .flags = Hidden},
                     }},
                {.name = "__Widget",
                 .iid = Guid::fromString(u"{3C1A9E52-7B0D-4F61-9A2E-5D8C4B7F1A21}"),
                 .kind = InterfaceKind::DispatchOnly,
                 .members =
                     {
                         {.name = "Changed", .dispId = ids::ChangedEvent, .kind = MemberKind::Event,
                          .params = {{"Name", types::text()}}, .help = "Occurs when a property changed"},
                         {.name = "Progress", .dispId = ids::ProgressEvent, .kind = MemberKind::Event,
                          .params = {{"Done", types::int32()}, {"Total", types::int32()}}},
                         {.name = "Error", .dispId = ids::ErrorEvent, .kind = MemberKind::Event,
                          .params = {{"Number", types::int32(), In | Out}, {"Description", types::text(), In | Out}},
                          .help = "Occurs when an error has occurred"},
                         {.name = "Done", .dispId = ids::DoneEvent, .kind = MemberKind::Event},
                     }},
                {.name = "_WidgetPage",
                 .iid = Guid::fromString(u"{3C1A9E52-7B0D-4F61-9A2E-5D8C4B7F1A22}"),
                 .kind = InterfaceKind::Dual,
                 .flags = HiddenInterface},
            },
        .coclasses = {
            {.name = "Widget", .clsid = widgetClsid(), .kind = CoClassKind::Control, .progId = "autotest.Widget",
             .defaultInterface = "_Widget", .sourceInterface = "__Widget"},
            {.name = "WidgetPage", .clsid = pageClsid(), .kind = CoClassKind::PropertyPage,
             .defaultInterface = "_WidgetPage"},
        }};
    // Every caller gets the same instance, including coclasses that call widgetClsid and pageClsid
    // while it is built.
    return lib;
}

} // namespace testlib
