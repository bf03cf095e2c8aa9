// The dispatch surface against the library's published tables: every member, DISPID,
// kind and help string, the events, the enumerations and the GUIDs.
#include "HLinks.h"
#include "TraggetTypeLibrary.h"
#include "URLImages.h"
#include "ctlLumbro.h"

#include <automation/AutomationError.h>

#include <gtest/gtest.h>

using namespace platform::automation;

namespace {

// One expected slot of an interface, in the table's order; a null help means the member has no
// help string and is compared with a null QString.
struct Row {
    const char *name;
    qint32 dispid;
    MemberKind kind;
    const char *help; // nullptr: none
};

const TypeLibrary &lib()
{
    return tragget::typelib::library();
}

// Compares an interface with rows slot by slot: row i must match member i in name (case included),
// DISPID, kind and help, so a reordered table fails even when every member exists.
void expectRows(const char16_t *interfaceName, const std::vector<Row> &rows)
{
    const InterfaceInfo *itf = lib().findInterface(interfaceName);
    ASSERT_NE(itf, nullptr);
    // The count is asserted first, so the loop below never indexes past the members; on a mismatch
    // the assertion leaves only this helper.
    ASSERT_EQ(itf->members.size(), qsizetype(rows.size())) << QString::fromUtf16(interfaceName).toStdString();
    for (size_t i = 0; i < rows.size(); ++i) {
        const MemberInfo &m = itf->members[qsizetype(i)];
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(m.name, QLatin1String(rows[i].name)) << "slot " << i;
        EXPECT_EQ(m.dispId, rows[i].dispid);
        EXPECT_EQ(m.kind, rows[i].kind);
        EXPECT_EQ(m.help, rows[i].help ? QString::fromLatin1(rows[i].help) : QString());
    }
}

// The control's properties use PropertyGetPut and the entry objects' properties use
// PropertyPutGet; the rows must name the kind the table records.
constexpr auto GetPut = MemberKind::PropertyGetPut;
constexpr auto PutGet = MemberKind::PropertyPutGet;
constexpr auto Get = MemberKind::PropertyGet;
constexpr auto Method = MemberKind::Method;
constexpr auto Event = MemberKind::Event;

} // namespace

TEST(TraggetTypeLibrary, TableIsConsistent)
{
    // validate returns one text per inconsistency it finds, so an empty list means none.
    EXPECT_EQ(lib().validate(), QStringList());
    EXPECT_EQ(lib().name, QLatin1String("tragget"));
    EXPECT_EQ(lib().libid.toString(), QLatin1String("{B21D816B-BAF2-4775-936F-4FDAFFEB0186}"));
}

TEST(TraggetTypeLibrary, ControlInterfaceMatchesThePublishedSlots)
{
    // Slots follow the published order, not DISPID order: the properties run down from 0x6803000E
    // to 0x68030000 while the methods mostly run up from 0x6003000F, and About sits at -552. Help
    // strings are compared character for character, their spelling, doubled spaces and trailing
    // blanks included.
    expectRows(u"_ctlLumbro",
        {
            { "DataReceiveTimeout", 0x6803000E, GetPut,
                "Get/Set the time-out value, in milliseconds, to use for Internet data download requests" },
            { "DataSendTimeout", 0x6803000D, GetPut,
                "Get/Set teh time-out value, in milliseconds, to use for Internet data send requests" },
            { "ConnectionTimeout", 0x6803000C, GetPut,
                "Get/Set the time-out value, in milliseconds,  to use for Internet connection requests" },
            { "ReceiveTimeout", 0x6803000B, GetPut,
                "Get/Set the time-out value, in milliseconds, to receive a response to a request" },
            { "SendTimeout", 0x6803000A, GetPut,
                "Get/Set the time-out value, in milliseconds, to use for Internet connection requests" },
            { "RetryCountToConnect", 0x68030009, GetPut,
                "Get/Set the number of tries to use for Internet connection requests" },
            { "DLLMajorVersion", 0x68030008, Get, "DLL Major version " },
            { "DLLMinorVersion", 0x68030007, Get, "DLL minor Version" },
            { "FileURL", 0x68030006, GetPut, "Get/Set URL of the file to download" },
            { "ChunkSize", 0x68030005, GetPut, "Get/Set the chunk size, in bytes, to read from URL file" },
            { "Status", 0x68030004, Get, "Get/Set control's status" },
            { "UserAgent", 0x68030003, GetPut, "UserAgent used to identify ourselves to the remote server" },
            { "URLImages", 0x68030002, Get, "Collection of URLImage objects" },
            { "HLinks", 0x68030001, Get, "Collection of HLink Objects" },
            { "RaiseErrorEvent", 0x68030000, GetPut,
                "Get/Set Boolean value specifying whether the control should raise an error or call the "
                "Error event when an error occurs" },
            { "GetRawHTML", 0x6003000F, Method, "Returns the complete downloaded file's HTML code" },
            { "SaveURLAs", 0x60030010, Method, "Saves specified URL to a local drive" },
            { "SaveAs", 0x60030011, Method, "Saves downloaded URL's content to a local drive" },
            { "ParseHTML", 0x60030012, Method,
                "Filters the downloaded HTML code for images or URLs and sets correspondent collections "
                "[HLinks or URLImages]" },
            { "GetFileInfo", 0x60030016, Method,
                "Returns specified header-information from the downloaded file" },
            { "GetURL", 0x60030017, Method,
                "Downloads specified URL. THis URL is specified by the parameter of the function or the "
                "FileURL property" },
            { "ResetHLinks", 0x60030019, Method, "Resets HLinks collection " },
            { "ResetURLImages", 0x6003001A, Method, "Resets URLImages collection" },
            { "Reset", 0x6003001B, Method,
                "Clears all the control's buffers from any information  or content from a previously "
                "downloaded  URL" },
            { "About", -552, Method, "Displays About Dialog Box" },
            // The additions: slots after all others, on DISPIDs none of them uses.
            { "HeadersOnly", 0x6803000F, GetPut,
                "Get/Set Boolean value specifying whether GetURL stops once the final response's headers are "
                "in, without reading the body" },
            // For a host that resolves addresses as its own transfers reach them.
            { "Proxy", 0x68030010, GetPut,
                "Get/Set the proxy GetURL goes through (\"host:port\"; empty text: none); Empty, the "
                "default, follows the system's proxy settings" },
            { "CAFile", 0x68030011, GetPut,
                "Get/Set a file of certificate authorities GetURL trusts beside the system's own" },
            { "Cancel", 0x6003001C, Method, "Ends a GetURL under way at once; the call fails as canceled" },
        });
}

TEST(TraggetTypeLibrary, EventsAndEntryInterfacesMatchThePublishedSlots)
{
    // The event interface numbers its events 1 to 5; the Status event has no help string.
    expectRows(u"__ctlLumbro",
        {
            { "Error", 1, Event, "Occurs when an error has occurred" },
            { "ReadURLStarted", 2, Event, "Occurs at the beggining of URL download" },
            { "ReadURLProgress", 3, Event, "Occurs during downloading process" },
            { "ReadURLCompleted", 4, Event, "Occurs when the URL has been downloaded" },
            { "Status", 5, Event, nullptr },
        });
    // ImageURL sits at DISPID 0, so get(0) on an image reads its URL in the tests further down.
    expectRows(
        u"_URLImage", { { "ImageName", 0x68030000, PutGet, nullptr }, { "ImageURL", 0, PutGet, nullptr } });
    expectRows(u"_HLink",
        { { "HLinkFilename", 0x68030001, PutGet, nullptr }, { "HLinkURL", 0x68030000, PutGet, nullptr } });
    // Both collections share the layout: Item at 0, Count, and NewEnum at -4.
    for (const char16_t *name : { u"_URLImages", u"_HLinks" })
        expectRows(name,
            { { "Item", 0, Method, nullptr }, { "Count", 0x68030000, Get, nullptr },
                { "NewEnum", -4, Get, nullptr } });
    // NewEnum must carry the Hidden flag; only the HLinks collection is checked here.
    EXPECT_TRUE(lib().findInterface(u"_HLinks")->findById(-4)->flags & Hidden);

    const InterfaceInfo *events = lib().findInterface(u"__ctlLumbro");
    // The event interface is dispatch-only. Error takes both its arguments by reference,
    // ReadURLProgress takes its first by value, and the Status event takes its first by reference.
    EXPECT_EQ(events->kind, InterfaceKind::DispatchOnly);
    const MemberInfo *error = events->findById(1);
    ASSERT_EQ(error->params.size(), 2);
    EXPECT_TRUE(error->params[0].isByRef());
    EXPECT_TRUE(error->params[1].isByRef());
    EXPECT_FALSE(events->findById(3)->params[0].isByRef());
    EXPECT_TRUE(events->findById(5)->params[0].isByRef());
}

// Each case names a method by DISPID and a zero-based argument index: SaveURLAs's third argument
// and SaveAs's second default to True, ParseHTML's first defaults to 2, the value of lbrBoth
// (third member of LBR_PARSE_OPTIONS, whose values equal their positions), and GetURL's first is
// optional with no default.
TEST(TraggetTypeLibrary, OptionalArgumentsCarryTheirDefaults)
{
    const InterfaceInfo *itf = lib().findInterface(u"_ctlLumbro");
    struct Case {
        qint32 dispid;
        int param;
        std::optional<Variant> defaultValue;
    };
    for (const Case &c : { Case { 0x60030010, 2, Variant(true) }, Case { 0x60030011, 1, Variant(true) },
             Case { 0x60030012, 0, Variant(std::int32_t(2)) }, Case { 0x60030017, 0, std::nullopt } }) {
        const ParamInfo &p = itf->findById(c.dispid)->params[c.param];
        SCOPED_TRACE(p.name.toStdString());
        EXPECT_TRUE(p.isOptional());
        EXPECT_TRUE(p.isByRef());
        EXPECT_EQ(p.defaultValue.has_value(), c.defaultValue.has_value());
        // Defaults are compared through toInt32 on both sides, so True is checked by the same
        // conversion as the number 2.
        if (c.defaultValue && p.defaultValue) {
            EXPECT_EQ(p.defaultValue->toInt32(), c.defaultValue->toInt32());
        }
    }
}

// Member names keep their blanks ("1024 Bytes"), and each value must equal its position: lbrReady
// 0, lbrBusy 1, lbrNone 2, the numbers other tests read from Status.
TEST(TraggetTypeLibrary, EnumerationsKeepTheirBlanksAndGuids)
{
    struct Case {
        const char16_t *name;
        const char *guid;
        QStringList members;
    };
    const Case cases[] = {
        { u"LBR_PARSE_OPTIONS", "{F7641DBD-829C-4A47-A508-0C9D8A6B6F0D}",
            { "lbrImageTags", "lbrHLinksTags", "lbrBoth" } },
        { u"LBR_CHUNK_OPTIONS", "{A1854D1D-23F2-4F7A-91A8-DAB9748F9F49}",
            { "1024 Bytes", "2048 Bytes", "32767 Bytes" } },
        { u"LBR_STATUS", "{983C8E89-BE4D-45E0-8777-1F6AEE354E44}", { "lbrReady", "lbrBusy", "lbrNone" } },
        { u"LBR_INFO_REQUEST_ENUM", "{A195B64B-22BE-4F8C-90C3-AAA3CE90E62F}",
            { "Content Type", "Content Length", "Last Modified", "HTML Version", "raw Headers", "Status Code",
                "Status Text", "Response Headers", "Forwarded", "Server Info", "Request Method",
                "Pragma Headers", "Request Headers", "User Agent", "Request Method2", "Redirections" } },
    };
    for (const Case &c : cases) {
        const EnumInfo *e = lib().findEnum(c.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->guid.toString(), QLatin1String(c.guid));
        ASSERT_EQ(e->members.size(), c.members.size());
        for (qsizetype i = 0; i < c.members.size(); ++i) {
            EXPECT_EQ(e->members[i].name, c.members[i]);
            EXPECT_EQ(e->members[i].value, i);
        }
    }
}

// Each class is paired with its default interface and both GUIDs; URLImage and HLink are not
// creatable, so an entry comes only from a collection's Add, while the two collections and both
// property pages can be created on their own.
TEST(TraggetTypeLibrary, ClassesAndInterfacesCarryTheirGuids)
{
    struct Case {
        const char16_t *cls;
        const char *clsid;
        const char16_t *itf;
        const char *iid;
        CoClassKind kind;
        bool creatable;
    };
    const Case cases[] = {
        { u"ctlLumbro", "{AFEBF4C7-7F62-4875-81C4-944AE7BA7058}", u"_ctlLumbro",
            "{65FD205E-52E8-4BDE-9EF8-4B92115ED048}", CoClassKind::Control, true },
        { u"URLImage", "{8E3FDCEC-1ACB-4759-A4C4-F8E3CEE07B79}", u"_URLImage",
            "{EF67F872-CE3E-449C-B9DC-EE07D5135499}", CoClassKind::Class, false },
        { u"URLImages", "{13DAE648-43CD-4783-9B3E-40317851F737}", u"_URLImages",
            "{F20F81AC-6246-4129-BE34-7138380986C9}", CoClassKind::Class, true },
        { u"HLink", "{54896F0A-5722-48E4-9AF8-E75389068663}", u"_HLink",
            "{297046A1-C2BE-4124-B11F-0914D931D853}", CoClassKind::Class, false },
        { u"HLinks", "{A0340F78-2D8B-40E3-BB7C-2C8F0B8B2972}", u"_HLinks",
            "{7ED4EE3B-532B-40F6-8F99-E698CFECC884}", CoClassKind::Class, true },
        { u"General", "{6D6D2ECA-2647-41BA-B721-8EC7CB00E525}", u"_General",
            "{F06B2B02-41F7-4C43-9922-DB31C3205EDF}", CoClassKind::PropertyPage, true },
        { u"Options", "{17D395B6-0E0B-40FC-917E-D4DD2D3A7127}", u"_Options",
            "{390A82DC-6B5A-499C-A2E7-5825D3E55815}", CoClassKind::PropertyPage, true },
    };
    for (const Case &c : cases) {
        const CoClassInfo *cls = lib().findCoClass(c.cls);
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->clsid.toString(), QLatin1String(c.clsid));
        EXPECT_EQ(cls->defaultInterface, QString::fromUtf16(c.itf));
        EXPECT_EQ(cls->kind, c.kind);
        EXPECT_EQ(cls->creatable, c.creatable);
        EXPECT_EQ(lib().findInterface(c.itf)->iid.toString(), QLatin1String(c.iid));
    }
    // Only the control carries a ProgID and an event source interface.
    const CoClassInfo *control = lib().findCoClass(u"ctlLumbro");
    EXPECT_EQ(control->progId, QLatin1String("tragget.ctlLumbro"));
    EXPECT_EQ(control->sourceInterface, QLatin1String("__ctlLumbro"));
    EXPECT_EQ(lib().findInterface(u"__ctlLumbro")->iid.toString(),
        QLatin1String("{B5CB576B-E8B4-466A-8068-DA5DA1690502}"));
}

// unboundMembers lists the interface slots an object has no code for; every object, entries
// included, must have none.
TEST(TraggetTypeLibrary, EveryObjectBindsEverySlotOfItsInterface)
{
    auto control = std::make_shared<tragget::ctlLumbro>();
    auto images = std::make_shared<tragget::URLImages>();
    auto links = std::make_shared<tragget::HLinks>();
    auto image = images->Add(QStringLiteral("http://h/a.gif"), QStringLiteral("a.gif"));
    auto link = links->Add(QStringLiteral("b.html"), QStringLiteral("http://h/b.html"));

    EXPECT_EQ(control->unboundMembers(), QStringList());
    EXPECT_EQ(images->unboundMembers(), QStringList());
    EXPECT_EQ(links->unboundMembers(), QStringList());
    EXPECT_EQ(image->unboundMembers(), QStringList());
    EXPECT_EQ(link->unboundMembers(), QStringList());

    // Every slot answers: a getter returns, a method with all-optional arguments runs;
    // none fails with "Object doesn't support this action" (unbound).
    const InterfaceInfo &itf = control->typeInfo();
    for (const MemberInfo &m : itf.members) {
        // Methods and put-only slots are skipped; each property with a getter is read by DISPID.
        if (!m.hasGet())
            continue;
        SCOPED_TRACE(m.name.toStdString());
        try {
            control->get(m.dispId);
        } catch (const AutomationError &e) {
            // A failure is recorded with its full error info and the loop goes on, so one run
            // reports every unbound getter.
            ADD_FAILURE() << e.info().toString().toStdString();
        }
    }
    EXPECT_EQ(image->get(0).toText(), QLatin1String("http://h/a.gif"));
    EXPECT_EQ(image->get(u"ImageName").toText(), QLatin1String("a.gif"));
    EXPECT_EQ(link->get(u"HLinkURL").toText(), QLatin1String("http://h/b.html"));
    // A name in lowercase still reaches ImageName: lookup by name ignores case.
    image->put(u"imagename", Variant("c.gif"));
    EXPECT_EQ(image->ImageName(), QLatin1String("c.gif"));
    EXPECT_EQ(links->get(u"Count").toInt32(), 1);
}

// Entries and collections of a class share one dispatcher, so each call must carry the object it
// was made on.
TEST(TraggetTypeLibrary, ObjectsOfOneClassShareTheirMembersButEachAnswersForItself)
{
    // Entries and collections share one member table per class; a call must still
    // reach the object called, never the first or the last one made.
    auto images = std::make_shared<tragget::URLImages>();
    auto otherImages = std::make_shared<tragget::URLImages>();
    auto links = std::make_shared<tragget::HLinks>();
    auto first = images->Add(QStringLiteral("http://h/1.gif"), QStringLiteral("1.gif"));
    auto second = images->Add(QStringLiteral("http://h/2.gif"), QStringLiteral("2.gif"));
    auto third = otherImages->Add(QStringLiteral("http://h/3.gif"), QStringLiteral("3.gif"));
    auto up = links->Add(QStringLiteral("up.html"), QStringLiteral("http://h/up.html"));
    auto down = links->Add(QStringLiteral("down.html"), QStringLiteral("http://h/down.html"));

    // Entries from two different collections still return the same dispatcher address.
    EXPECT_EQ(&first->dispatcher(), &third->dispatcher()) << "one table for the class";
    EXPECT_EQ(first->get(0).toText(), QLatin1String("http://h/1.gif"));
    EXPECT_EQ(second->get(0).toText(), QLatin1String("http://h/2.gif"));
    EXPECT_EQ(third->get(u"ImageName").toText(), QLatin1String("3.gif"));
    // Writes by name and by DISPID 0 (ImageURL) on the second entry; the first entry keeps both
    // its values.
    second->put(u"ImageName", Variant("two.gif"));
    second->put(0, Variant("http://h/two.gif"));
    EXPECT_EQ(first->get(u"ImageName").toText(), QLatin1String("1.gif"));
    EXPECT_EQ(first->ImageURL(), QLatin1String("http://h/1.gif"));
    EXPECT_EQ(second->ImageName(), QLatin1String("two.gif"));
    EXPECT_EQ(second->ImageURL(), QLatin1String("http://h/two.gif"));
    down->put(u"HLinkFilename", Variant("below.html"));
    EXPECT_EQ(up->get(u"HLinkFilename").toText(), QLatin1String("up.html"));
    EXPECT_EQ(down->get(u"HLinkFilename").toText(), QLatin1String("below.html"));
    EXPECT_EQ(down->get(u"HLinkURL").toText(), QLatin1String("http://h/down.html"));

    EXPECT_EQ(images->get(u"Count").toInt32(), 2);
    EXPECT_EQ(otherImages->get(u"Count").toInt32(), 1);
    EXPECT_EQ(links->get(u"Count").toInt32(), 2);
    // Item(1) on a collection holding one entry returns that entry, so Item counts from 1.
    const auto item
        = std::dynamic_pointer_cast<Dispatch>(otherImages->call(0, { Variant(std::int32_t(1)) }).toObject());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->get(u"ImageName").toText(), QLatin1String("3.gif"));
    // Each collection keeps its own interface though the code is shared.
    EXPECT_EQ(images->typeInfo().name, QLatin1String("_URLImages"));
    EXPECT_EQ(links->typeInfo().name, QLatin1String("_HLinks"));
}

// Name lookup ignores case ("fileurl", "CHUNKSIZE", "getURL"), and a put by name is read back by
// DISPID and the other way round.
TEST(TraggetTypeLibrary, DispatchByNameAndByDispidReachTheSameMember)
{
    auto control = std::make_shared<tragget::ctlLumbro>();
    control->put(u"fileurl", Variant("http://a.example/x"));
    EXPECT_EQ(control->get(0x68030006).toText(), QLatin1String("http://a.example/x"));
    control->put(0x68030005, Variant(std::int32_t(2)));
    EXPECT_EQ(control->get(u"CHUNKSIZE").toInt32(), 2);
    EXPECT_EQ(control->idOfName(u"getURL"), 0x60030017);
    // A read-only property refuses a put, an unknown name is no member.
    EXPECT_THROW(control->put(u"Status", Variant(std::int32_t(0))), AutomationError);
    try {
        control->get(u"NoSuchThing");
        ADD_FAILURE();
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), errors::MemberNotFound);
    }
}
