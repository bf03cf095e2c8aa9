/*
 * Tests the test control library as an in-process server: registration through ServerLibrary,
 * creating its objects by ProgID or class identifier with createObject, the reasons creation gives
 * when it fails, and the library's exported entry points called directly. Each test runs inside a
 * TempConfigHome, and the second test first checks that autotest.Widget is not registered there.
 * Registry values are read under the name *. The library's own count of live widgets is read
 * through its TestWidgetLiveInstances export, to show that objects are made and freed inside it.
 */
#include "TestTypeLibrary.h"

#include "automation/AutomationError.h"
#include "automation/Control.h"
#include "automation/HResult.h"
#include "automation/ObjectCreation.h"
#include "automation/PropertyPage.h"
#include "common/TempConfigHome.h"
#include "registry/Registry.h"

#include <QFileInfo>
#include <QLibrary>

#include <gtest/gtest.h>

using namespace platform::automation;
using platform::registry::Access;
using platform::registry::RegistryKey;
using platform::registry::Root;

namespace {

// Made canonical so it compares equal to the path that registration writes under InprocServer32
// and TypeLib.
const QString kLibraryPath = QFileInfo(QStringLiteral(AUTOMATION_TEST_CONTROL_PATH)).canonicalFilePath();

std::optional<QString> classesRootValue(const QString &key)
{
    auto open = RegistryKey::open(Root::ClassesRoot, key, Access::ReadOnly);
    // Gives nullopt when the key cannot be opened, so a missing key and a missing value both
    // compare unequal to any text.
    return open ? open->queryValue(QStringLiteral("*")) : std::nullopt;
}

bool classesRootKeyExists(const QString &key)
{
    return RegistryKey::open(Root::ClassesRoot, key, Access::ReadOnly).has_value();
}

int liveWidgetsInLibrary()
{
    // QLibrary::resolve loads the library by path if needed. The result is -1 when the export is
    // not found.
    auto count = reinterpret_cast<int (*)()>(QLibrary::resolve(kLibraryPath, "TestWidgetLiveInstances"));
    return count ? count() : -1;
}

// Returns the ErrorInfo of a failed creation, or a default-constructed ErrorInfo when creation
// succeeds.
ErrorInfo creationFailure(const QString &what)
{
    try {
        createObject(what);
    } catch (const AutomationError &error) {
        return error.info();
    }
    return {};
}

} // namespace

TEST(ServerTest, RegistrationWritesTheClassesOfTheTable)
{
    TempConfigHome home;
    ServerLibrary library = ServerLibrary::load(kLibraryPath);
    ASSERT_EQ(library.registerServer(), hresult::Ok);

    const QString clsid = testlib::widgetClsid().toString();
    const QString libid = testlib::library().libid.toString();
    EXPECT_EQ(classesRootValue("autotest.Widget\\CLSID"), clsid);
    EXPECT_EQ(classesRootValue("autotest.Widget"), QStringLiteral("Widget"));
    EXPECT_EQ(classesRootValue("CLSID\\" + clsid), QStringLiteral("Widget"));
    EXPECT_EQ(classesRootValue("CLSID\\" + clsid + "\\InprocServer32"), kLibraryPath);
    EXPECT_EQ(classesRootValue("CLSID\\" + clsid + "\\ProgID"), QStringLiteral("autotest.Widget"));
    EXPECT_EQ(classesRootValue("CLSID\\" + clsid + "\\TypeLib"), libid);
    // Only the Control coclass gets a Control key; the page class is registered without one.
    EXPECT_TRUE(classesRootKeyExists("CLSID\\" + clsid + "\\Control"));
    EXPECT_FALSE(classesRootKeyExists("CLSID\\" + testlib::pageClsid().toString() + "\\Control"));
    // The type library entry sits under 1.0\0\linux beneath its libid and points at this library
    // file.
    EXPECT_EQ(classesRootValue("TypeLib\\" + libid + "\\1.0\\0\\linux"), kLibraryPath);
    EXPECT_EQ(classesRootValue("Interface\\" + testlib::library().interfaces[0].iid.toString()),
        QStringLiteral("_Widget"));

    // The registered keys convert ProgID to class identifier and back.
    EXPECT_EQ(clsidFromProgId("autotest.Widget"), testlib::widgetClsid());
    EXPECT_EQ(progIdFromClsid(testlib::widgetClsid()), QStringLiteral("autotest.Widget"));

    ASSERT_EQ(library.unregisterServer(), hresult::Ok);
    // Unregistering must remove each of these keys, not just the values under them.
    for (const QString &key : { QStringLiteral("autotest.Widget"), "CLSID\\" + clsid, "TypeLib\\" + libid,
             "Interface\\" + testlib::library().interfaces[0].iid.toString() })
        EXPECT_FALSE(classesRootKeyExists(key)) << key.toStdString();
}

TEST(ServerTest, AHostCreatesTheControlByProgIdFromAFreshRegistry)
{
    TempConfigHome home;
    EXPECT_EQ(creationFailure("autotest.Widget").number, errors::CannotCreateObject) << "not registered yet";
    ASSERT_EQ(ServerLibrary::load(kLibraryPath).registerServer(), hresult::Ok);

    const int before = liveWidgetsInLibrary();
    {
        // The ProgID lookup loads the library and creates the widget inside it, so the library's
        // own live count rises by one.
        auto control = createObjectAs<Control>(QStringLiteral("autotest.Widget"));
        EXPECT_EQ(liveWidgetsInLibrary(), before + 1) << "made inside the library";
        // A site whose user mode is false. Load copies it into RunMode, and the empty bag leaves
        // Count at its load default of 10.
        SimpleControlSite site(false);
        control->setClientSite(&site);
        control->load(MemoryPropertyBag());
        EXPECT_EQ(control->get(u"RunMode"), Variant(false));
        EXPECT_EQ(control->get(u"Count"), Variant(std::int32_t(10)));
        QList<DispId> events;
        control->events().advise(
            std::make_shared<FunctionEventSink>([&](DispId id, QList<Variant> &) { events << id; }));
        QList<Variant> url { Variant("x") };
        // The member name is matched without case. For a non-empty url, Fetch rewrites its
        // by-reference argument to fetched:x and raises Progress, Progress and Done, three events
        // in all.
        control->call(u"fetch", url);
        EXPECT_EQ(url[0], Variant("fetched:x"));
        EXPECT_EQ(events.size(), 3);
        EXPECT_EQ(formatTypeLibrary(control->typeLibrary()), formatTypeLibrary(testlib::library()));
        // While a created object lives, the library says it cannot unload. After the scope ends it
        // says it can.
        EXPECT_EQ(ServerLibrary::load(kLibraryPath).canUnloadNow(), hresult::False);

        // A class identifier in lower case also resolves, and each creation makes a new object.
        auto byClsid = createObjectAs<Control>(testlib::widgetClsid().toString().toLower());
        EXPECT_NE(byClsid, control);
        auto page = createObjectAs<PropertyPage>(control->propertyPages().first());
        EXPECT_EQ(page->caption(), QStringLiteral("General"));
    }
    EXPECT_EQ(liveWidgetsInLibrary(), before);
    EXPECT_EQ(ServerLibrary::load(kLibraryPath).canUnloadNow(), hresult::Ok);
}

TEST(ServerTest, CreationFailuresNameTheirReason)
{
    TempConfigHome home;
    ASSERT_EQ(ServerLibrary::load(kLibraryPath).registerServer(), hresult::Ok);

    // Three distinct reasons: an unknown ProgID, a string that is no class identifier, and a
    // well-formed identifier with no registration.
    EXPECT_TRUE(
        creationFailure("autotest.Nothing").description.contains("autotest.Nothing is not registered"));
    EXPECT_TRUE(creationFailure("{nonsense}").description.contains("no class identifier"));
    EXPECT_EQ(creationFailure("{00000000-0000-0000-0000-0000000000AA}").number, errors::CannotCreateObject);

    // A registration whose library has gone.
    auto key = RegistryKey::create(
        Root::ClassesRoot, "CLSID\\" + testlib::widgetClsid().toString() + "\\InprocServer32");
    ASSERT_TRUE(key);
    // Pointing InprocServer32 at a missing file makes creation fail with a description that names
    // that file.
    key->setValue("*", "/nonexistent/libgone.so");
    const ErrorInfo gone = creationFailure("autotest.Widget");
    EXPECT_EQ(gone.number, errors::CannotCreateObject);
    EXPECT_TRUE(gone.description.contains("/nonexistent/libgone.so")) << gone.description.toStdString();

    // The page is no control.
    ASSERT_EQ(ServerLibrary::load(kLibraryPath).registerServer(), hresult::Ok);
    try {
        // The page class exists but does not offer the Control interface, so asking for a Control
        // fails with InterfaceNotSupported.
        createObjectAs<Control>(testlib::pageClsid());
        ADD_FAILURE() << "a page passed for a control";
    } catch (const AutomationError &error) {
        EXPECT_EQ(error.number(), errors::InterfaceNotSupported);
    }

    // The entry points refuse what they do not offer.
    ServerLibrary library = ServerLibrary::load(kLibraryPath);
    auto getClassObject = reinterpret_cast<long (*)(const Guid *, const Guid *, void **)>(
        QLibrary::resolve(kLibraryPath, "DllGetClassObject"));
    // Starts non-null so the next check shows that the entry point clears its output on failure.
    void *object = reinterpret_cast<void *>(1);
    const Guid unknown = Guid::fromString(u"{00000000-0000-0000-0000-0000000000AA}");
    // An unknown class gives ClassNotAvailable, a known class asked for an unknown interface gives
    // NoInterface, and a null output pointer gives Pointer.
    EXPECT_EQ(getClassObject(&unknown, &IID_IClassFactory, &object), hresult::ClassNotAvailable);
    EXPECT_EQ(object, nullptr);
    const Guid widget = testlib::widgetClsid();
    EXPECT_EQ(getClassObject(&widget, &unknown, &object), hresult::NoInterface);
    EXPECT_EQ(getClassObject(&widget, &IID_IClassFactory, nullptr), hresult::Pointer);
}

// A library built from another version of the layer registers itself like any other, but
// a host refuses to create objects from it, and says why.
TEST(ServerTest, ALibraryOfAnotherLayerVersionIsRefusedAtCreation)
{
    TempConfigHome home;
    const QString stalePath
        = QFileInfo(QStringLiteral(AUTOMATION_TEST_STALE_CONTROL_PATH)).canonicalFilePath();
    // The stale library is loaded directly and registered through its own DllRegisterServer
    // export. That overwrites the widget's registration, so inprocServerPath names the stale file.
    QLibrary stale(stalePath);
    ASSERT_TRUE(stale.load()) << qPrintable(stale.errorString());
    const auto registerStale = reinterpret_cast<long (*)()>(stale.resolve("DllRegisterServer"));
    ASSERT_TRUE(registerStale);
    ASSERT_EQ(registerStale(), hresult::Ok);
    ASSERT_EQ(inprocServerPath(testlib::widgetClsid()), stalePath);

    // Creating by class identifier reaches the stale library and refuses it. The description names
    // its path and says it was built for another, older automation layer.
    const ErrorInfo failure = creationFailure(testlib::widgetClsid().toString());
    EXPECT_EQ(failure.number, errors::CannotCreateObject);
    EXPECT_TRUE(failure.description.contains(stalePath)) << qPrintable(failure.description);
    EXPECT_TRUE(failure.description.contains(QLatin1String("another version")))
        << qPrintable(failure.description);
    EXPECT_TRUE(failure.description.contains(QLatin1String("an older automation layer")))
        << qPrintable(failure.description);

    // The library of this build's layer is taken.
    ASSERT_EQ(ServerLibrary::load(kLibraryPath).registerServer(), hresult::Ok);
    // Registering this build's library again replaces the stale path, and creation succeeds.
    EXPECT_NO_THROW(createObject(testlib::widgetClsid().toString()));
}
