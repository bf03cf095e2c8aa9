/*
 * Builds the tragget type library once, as data: four enumerations, the control's dual interface
 * and its event interface, entry and collection interfaces for images and links, two memberless
 * page interfaces, and the coclasses that name them. Small helpers fill ParamInfo, MemberInfo,
 * InterfaceInfo, EnumInfo and CoClassInfo records so that each entry is one call. Interfaces,
 * enumerations and coclasses refer to one another by name strings, such as
 * types::object("_URLImages") or a coclass's default interface, so a renamed entry must be renamed
 * at each use. library() builds the table on first call and hands out the same instance
 * afterwards.
 */
#include "TraggetTypeLibrary.h"

namespace tragget::typelib {
namespace {

using namespace platform::automation;

// A value parameter: In only, with no default recorded.
ParamInfo in(const QString &name, TypeRef type)
{
    return { name, std::move(type), In, std::nullopt };
}
// In | Out marks an argument the callee may write back, as the Error event's Number and
// Description; it is not optional.
ParamInfo byRef(const QString &name, TypeRef type)
{
    return { name, std::move(type), In | Out, std::nullopt };
}
// Adds Optional to In | Out; defaultValue, when given, is recorded for an omitted argument, as
// true for Overwrite or 2 for enuParseOption, while GetURL's strURL has none.
ParamInfo optionalByRef(const QString &name, TypeRef type, std::optional<Variant> defaultValue = std::nullopt)
{
    return { name, std::move(type), In | Out | Optional, std::move(defaultValue) };
}

// Properties carry no parameter list; flags stays 0 unless a caller marks the member, as
// collectionInterface marks NewEnum Hidden.
MemberInfo prop(
    const QString &name, DispId id, MemberKind kind, TypeRef type, const QString &help, unsigned flags = 0)
{
    return { name, id, kind, std::move(type), {}, help, flags };
}

// Methods never take member flags here; result is types::voidType() for a method with no return
// value, as GetURL or Reset.
MemberInfo method(
    const QString &name, DispId id, TypeRef result, QList<ParamInfo> params, const QString &help)
{
    return { name, id, MemberKind::Method, std::move(result), std::move(params), help, 0 };
}

// Events always return void; only their parameters and help vary.
MemberInfo event(const QString &name, DispId id, QList<ParamInfo> params, const QString &help)
{
    return { name, id, MemberKind::Event, types::voidType(), std::move(params), help, 0 };
}

// Shared by every dual interface in this library; the event interface passes 0 instead.
constexpr unsigned kDualFlags = HiddenInterface | NonExtensible | OleAutomation;

// The control's default interface, _ctlLumbro, with its properties first, then its methods, then
// the members appended at the end.
InterfaceInfo ctlLumbroInterface()
{
    // Short aliases for the two property kinds used below: GetPut for read-write, Get for
    // read-only members such as DLLMajorVersion, Status, URLImages and HLinks.
    const auto GetPut = MemberKind::PropertyGetPut;
    const auto Get = MemberKind::PropertyGet;
    InterfaceInfo itf { QStringLiteral("_ctlLumbro"),
        Guid::fromString(u"{65FD205E-52E8-4BDE-9EF8-4B92115ED048}"), InterfaceKind::Dual, kDualFlags, {},
        {} };
    // Each DISPID comes from the dispid namespace, so code that dispatches by number and this
    // table agree; RetryCountToConnect is typed int16 here while the other counts and time-outs
    // are int32.
    itf.members = {
        prop("DataReceiveTimeout", dispid::DataReceiveTimeout, GetPut, types::int32(),
            "Get/Set the time-out value, in milliseconds, to use for Internet data download requests"),
        prop("DataSendTimeout", dispid::DataSendTimeout, GetPut, types::int32(),
            "Get/Set teh time-out value, in milliseconds, to use for Internet data send requests"),
        prop("ConnectionTimeout", dispid::ConnectionTimeout, GetPut, types::int32(),
            "Get/Set the time-out value, in milliseconds,  to use for Internet connection requests"),
        prop("ReceiveTimeout", dispid::ReceiveTimeout, GetPut, types::int32(),
            "Get/Set the time-out value, in milliseconds, to receive a response to a request"),
        prop("SendTimeout", dispid::SendTimeout, GetPut, types::int32(),
            "Get/Set the time-out value, in milliseconds, to use for Internet connection requests"),
        prop("RetryCountToConnect", dispid::RetryCountToConnect, GetPut, types::int16(),
            "Get/Set the number of tries to use for Internet connection requests"),
        prop("DLLMajorVersion", dispid::DLLMajorVersion, Get, types::int32(), "DLL Major version "),
        prop("DLLMinorVersion", dispid::DLLMinorVersion, Get, types::int32(), "DLL minor Version"),
        prop("FileURL", dispid::FileURL, GetPut, types::text(), "Get/Set URL of the file to download"),
        prop("ChunkSize", dispid::ChunkSize, GetPut, types::enumeration("LBR_CHUNK_OPTIONS"),
            "Get/Set the chunk size, in bytes, to read from URL file"),
        prop("Status", dispid::Status, Get, types::enumeration("LBR_STATUS"), "Get/Set control's status"),
        prop("UserAgent", dispid::UserAgent, GetPut, types::text(),
            "UserAgent used to identify ourselves to the remote server"),
        prop("URLImages", dispid::URLImages, Get, types::object("_URLImages"),
            "Collection of URLImage objects"),
        prop("HLinks", dispid::HLinks, Get, types::object("_HLinks"), "Collection of HLink Objects"),
        prop("RaiseErrorEvent", dispid::RaiseErrorEvent, GetPut, types::boolean(),
            "Get/Set Boolean value specifying whether the control should raise an error or call the Error "
            "event "
            "when an error occurs"),
        method("GetRawHTML", dispid::GetRawHTML, types::text(), {},
            "Returns the complete downloaded file's HTML code"),
        method("SaveURLAs", dispid::SaveURLAs, types::boolean(),
            { in("strURL", types::text()), in("Destination", types::text()),
                optionalByRef("Overwrite", types::boolean(), Variant(true)) },
            "Saves specified URL to a local drive"),
        method("SaveAs", dispid::SaveAs, types::boolean(),
            { in("Destination", types::text()), optionalByRef("Overwrite", types::boolean(), Variant(true)) },
            "Saves downloaded URL's content to a local drive"),
        method("ParseHTML", dispid::ParseHTML, types::boolean(),
            { optionalByRef(
                "enuParseOption", types::enumeration("LBR_PARSE_OPTIONS"), Variant(std::int32_t(2))) },
            "Filters the downloaded HTML code for images or URLs and sets correspondent collections "
            "[HLinks or URLImages]"),
        method("GetFileInfo", dispid::GetFileInfo, types::text(),
            { in("lbrInfo", types::enumeration("LBR_INFO_REQUEST_ENUM")) },
            "Returns specified header-information from the downloaded file"),
        method("GetURL", dispid::GetURL, types::voidType(), { optionalByRef("strURL", types::text()) },
            "Downloads specified URL. THis URL is specified by the parameter of the function or the FileURL "
            "property"),
        method("ResetHLinks", dispid::ResetHLinks, types::voidType(), {}, "Resets HLinks collection "),
        method(
            "ResetURLImages", dispid::ResetURLImages, types::voidType(), {}, "Resets URLImages collection"),
        method("Reset", dispid::Reset, types::voidType(), {},
            "Clears all the control's buffers from any information  or content from a previously downloaded  "
            "URL"),
        method("About", dispid::About, types::variant(), {}, "Displays About Dialog Box"),
        // Added after every earlier slot, with a DISPID no earlier member uses, so that
        // hosts built against the earlier interface keep working unchanged.
        prop("HeadersOnly", dispid::HeadersOnly, GetPut, types::boolean(),
            "Get/Set Boolean value specifying whether GetURL stops once the final response's headers are in, "
            "without reading the body"),
        prop("Proxy", dispid::Proxy, GetPut, types::variant(),
            "Get/Set the proxy GetURL goes through (\"host:port\"; empty text: none); Empty, the default, "
            "follows the system's proxy settings"),
        prop("CAFile", dispid::CAFile, GetPut, types::text(),
            "Get/Set a file of certificate authorities GetURL trusts beside the system's own"),
        method("Cancel", dispid::Cancel, types::voidType(), {},
            "Ends a GetURL under way at once; the call fails as canceled"),
    };
    return itf;
}

// The outgoing event interface that build() names as the control's source interface; it is
// DispatchOnly with no flags, and its DISPIDs run 1 to 5 in the order listed.
InterfaceInfo ctlLumbroEvents()
{
    InterfaceInfo itf { QStringLiteral("__ctlLumbro"),
        Guid::fromString(u"{B5CB576B-E8B4-466A-8068-DA5DA1690502}"), InterfaceKind::DispatchOnly, 0, {}, {} };
    // Status passes its description by reference and has no help string.
    itf.members = {
        event("Error", dispid::EventError,
            { byRef("Number", types::int32()), byRef("Description", types::text()) },
            "Occurs when an error has occurred"),
        event("ReadURLStarted", dispid::EventReadURLStarted, {}, "Occurs at the beggining of URL download"),
        event("ReadURLProgress", dispid::EventReadURLProgress,
            { in("BytesProcessed", types::int32()), in("TotalBytes", types::int32()) },
            "Occurs during downloading process"),
        event(
            "ReadURLCompleted", dispid::EventReadURLCompleted, {}, "Occurs when the URL has been downloaded"),
        event("Status", dispid::EventStatus, { byRef("StatusDescription", types::text()) }, {}),
    };
    return itf;
}

// One entry of a collection: two text properties, both PropertyPutGet with no help. For _URLImage
// the second, ImageURL, takes dispid::Value (0) and so is the default member; _HLink passes its
// own DISPIDs for both.
InterfaceInfo entryInterface(const QString &name, const char *iid, const QString &first, DispId firstId,
    const QString &second, DispId secondId)
{
    InterfaceInfo itf { name, Guid::fromString(QString::fromLatin1(iid)), InterfaceKind::Dual, kDualFlags, {},
        {} };
    itf.members = { prop(first, firstId, MemberKind::PropertyPutGet, types::text(), {}),
        prop(second, secondId, MemberKind::PropertyPutGet, types::text(), {}) };
    return itf;
}

// Item sits at dispid::Value, so it is the default member; it takes a variant by reference and
// returns an object of the entry interface named by entryInterface. Count is read-only, and
// NewEnum returns IUnknown and is marked Hidden.
InterfaceInfo collectionInterface(const QString &name, const char *iid, const QString &entryInterface)
{
    InterfaceInfo itf { name, Guid::fromString(QString::fromLatin1(iid)), InterfaceKind::Dual, kDualFlags, {},
        {} };
    itf.members = {
        method("Item", dispid::Value, types::object(entryInterface),
            { byRef("vntIndexKey", types::variant()) }, {}),
        prop("Count", dispid::Count, MemberKind::PropertyGet, types::int32(), {}),
        prop("NewEnum", dispid::NewEnum, MemberKind::PropertyGet, types::object("IUnknown"), {}, Hidden),
    };
    return itf;
}

// An interface with no members, the default interface of each property page coclass.
InterfaceInfo emptyInterface(const QString &name, const char *iid)
{
    return { name, Guid::fromString(QString::fromLatin1(iid)), InterfaceKind::Dual, kDualFlags, {}, {} };
}

// Values follow position from 0: LBR_CHUNK_OPTIONS gets "1024 Bytes" = 0, "2048 Bytes" = 1 and
// "32767 Bytes" = 2, and LBR_PARSE_OPTIONS makes lbrBoth = 2, the value ParseHTML records as its
// default. Reordering a list renumbers every later member.
EnumInfo enumeration(const QString &name, const char *guid, const QStringList &members)
{
    EnumInfo info { name, Guid::fromString(QString::fromLatin1(guid)), {}, {} };
    for (qsizetype i = 0; i < members.size(); ++i)
        info.members.append({ members[i], std::int32_t(i) });
    return info;
}

// Fields not passed start empty; build() sets progId and sourceInterface on the control alone.
// creatable is false for URLImage and HLink, which also have no factory in TraggetServer.cpp.
CoClassInfo coclass(
    const QString &name, const char *clsid, CoClassKind kind, const QString &defaultInterface, bool creatable)
{
    return { name, Guid::fromString(QString::fromLatin1(clsid)), kind, {}, defaultInterface, {}, creatable,
        {} };
}

TypeLibrary build()
{
    TypeLibrary lib;
    lib.name = QStringLiteral("tragget");
    lib.libid = Guid::fromString(u"{B21D816B-BAF2-4775-936F-4FDAFFEB0186}");
    // Member names are kept exactly as written, spaces included, since enumeration() copies them
    // unchanged.
    lib.enums = {
        enumeration("LBR_PARSE_OPTIONS", "{F7641DBD-829C-4A47-A508-0C9D8A6B6F0D}",
            { "lbrImageTags", "lbrHLinksTags", "lbrBoth" }),
        enumeration("LBR_CHUNK_OPTIONS", "{A1854D1D-23F2-4F7A-91A8-DAB9748F9F49}",
            { "1024 Bytes", "2048 Bytes", "32767 Bytes" }),
        enumeration(
            "LBR_STATUS", "{983C8E89-BE4D-45E0-8777-1F6AEE354E44}", { "lbrReady", "lbrBusy", "lbrNone" }),
        enumeration("LBR_INFO_REQUEST_ENUM", "{A195B64B-22BE-4F8C-90C3-AAA3CE90E62F}",
            { "Content Type", "Content Length", "Last Modified", "HTML Version", "raw Headers", "Status Code",
                "Status Text", "Response Headers", "Forwarded", "Server Info", "Request Method",
                "Pragma Headers", "Request Headers", "User Agent", "Request Method2", "Redirections" }),
    };
    // The collection interfaces name their entry interfaces, and _ctlLumbro names _URLImages and
    // _HLinks, by these exact strings.
    lib.interfaces = {
        ctlLumbroInterface(),
        ctlLumbroEvents(),
        entryInterface("_URLImage", "{EF67F872-CE3E-449C-B9DC-EE07D5135499}", "ImageName", dispid::ImageName,
            "ImageURL", dispid::Value),
        collectionInterface("_URLImages", "{F20F81AC-6246-4129-BE34-7138380986C9}", "_URLImage"),
        entryInterface("_HLink", "{297046A1-C2BE-4124-B11F-0914D931D853}", "HLinkFilename",
            dispid::HLinkFilename, "HLinkURL", dispid::HLinkURL),
        collectionInterface("_HLinks", "{7ED4EE3B-532B-40F6-8F99-E698CFECC884}", "_HLink"),
        emptyInterface("_General", "{F06B2B02-41F7-4C43-9922-DB31C3205EDF}"),
        emptyInterface("_Options", "{390A82DC-6B5A-499C-A2E7-5825D3E55815}"),
    };
    // The control is the only Control-kind coclass; its default interface is _ctlLumbro and its
    // events come from __ctlLumbro through sourceInterface.
    CoClassInfo control = coclass(
        "ctlLumbro", "{AFEBF4C7-7F62-4875-81C4-944AE7BA7058}", CoClassKind::Control, "_ctlLumbro", true);
    control.progId = QStringLiteral("tragget.ctlLumbro");
    control.sourceInterface = QStringLiteral("__ctlLumbro");
    // clsidOf() in TraggetServer.cpp looks each creatable class up here by name, so renaming a
    // coclass must be matched there.
    lib.coclasses = {
        control,
        coclass("URLImage", "{8E3FDCEC-1ACB-4759-A4C4-F8E3CEE07B79}", CoClassKind::Class, "_URLImage", false),
        coclass(
            "URLImages", "{13DAE648-43CD-4783-9B3E-40317851F737}", CoClassKind::Class, "_URLImages", true),
        coclass("HLink", "{54896F0A-5722-48E4-9AF8-E75389068663}", CoClassKind::Class, "_HLink", false),
        coclass("HLinks", "{A0340F78-2D8B-40E3-BB7C-2C8F0B8B2972}", CoClassKind::Class, "_HLinks", true),
        coclass(
            "General", "{6D6D2ECA-2647-41BA-B721-8EC7CB00E525}", CoClassKind::PropertyPage, "_General", true),
        coclass(
            "Options", "{17D395B6-0E0B-40FC-917E-D4DD2D3A7127}", CoClassKind::PropertyPage, "_Options", true),
    };
    return lib;
}

} // namespace

// Built once by the first caller through a function-local static, whose initialization C++ makes
// thread-safe, and returned by reference for the rest of the process.
const platform::automation::TypeLibrary &library()
{
    static const platform::automation::TypeLibrary lib = build();
    return lib;
}

} // namespace tragget::typelib
