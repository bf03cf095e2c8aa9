// libtragget.so as a host meets it: registered into a fresh registry, created by ProgID
// or CLSID, driven by DISPID as the download window drives it.
#include "RoutedServer.h"
#include "common/TempConfigHome.h"

#include <automation/AutomationError.h>
#include <automation/Control.h>
#include <automation/ObjectCreation.h>
#include <automation/PropertyPage.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace platform::automation;

namespace {

const QString kLibrary = QStringLiteral(VORNA_BIN_DIR "/libtragget.so");
const QString kClsid = QStringLiteral("{AFEBF4C7-7F62-4875-81C4-944AE7BA7058}");

std::int32_t creationFailure(const QString &what)
{
    try {
        createObject(what);
    } catch (const AutomationError &e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(TraggetServer, RegistersAndCreatesTheControlByProgIdFromAFreshRegistry)
{
    TempConfigHome home;
    EXPECT_EQ(creationFailure(QStringLiteral("tragget.ctlLumbro")), errors::CannotCreateObject);

    const ServerLibrary server = ServerLibrary::load(kLibrary);
    ASSERT_EQ(server.registerServer(), 0);
    const std::optional<Guid> clsid = clsidFromProgId(QStringLiteral("tragget.ctlLumbro"));
    ASSERT_TRUE(clsid);
    EXPECT_EQ(clsid->toString(), kClsid);
    EXPECT_EQ(progIdFromClsid(*clsid), QLatin1String("tragget.ctlLumbro"));
    EXPECT_FALSE(inprocServerPath(*clsid).isEmpty());

    auto control = createObjectAs<Control>(QStringLiteral("tragget.ctlLumbro"));
    ASSERT_TRUE(control);
    EXPECT_EQ(control->typeInfo().name, QLatin1String("_ctlLumbro"));
    EXPECT_EQ(control->get(0x68030003).toText(), QLatin1String("VORNA UserAgent"));
    ASSERT_NE(control->widget(), nullptr);
    EXPECT_EQ(control->widget()->size(), QSize(62, 72));
    auto byClsid = createObjectAs<Control>(kClsid);
    EXPECT_NE(byClsid, control); // a new instance each time

    // Its pages and its creatable collections come through the same registration.
    for (const Guid &page : control->propertyPages())
        EXPECT_TRUE(createObjectAs<PropertyPage>(page));
    auto images = createObjectAs<Dispatch>(QStringLiteral("{13DAE648-43CD-4783-9B3E-40317851F737}"));
    EXPECT_EQ(images->get(u"Count").toInt32(), 0);
    EXPECT_EQ(creationFailure(QStringLiteral("{8E3FDCEC-1ACB-4759-A4C4-F8E3CEE07B79}")),
        errors::CannotCreateObject);

    ASSERT_EQ(server.unregisterServer(), 0);
    EXPECT_FALSE(clsidFromProgId(QStringLiteral("tragget.ctlLumbro")));
    EXPECT_EQ(creationFailure(QStringLiteral("tragget.ctlLumbro")), errors::CannotCreateObject);
}

// A host that only fetches needs no screen: without libtragget-ui.so beside it, the control
// still fetches, and what it cannot show fails with a reason that names the missing file.
TEST(TraggetServer, WithoutItsScreenLibraryTheControlFetchesAndSaysWhyItShowsNothing)
{
    TempConfigHome home;
    QTemporaryDir folder;
    const QString alone = folder.filePath(QStringLiteral("libtragget.so"));
    ASSERT_TRUE(QFile::copy(kLibrary, alone));
    ASSERT_EQ(ServerLibrary::load(alone).registerServer(), 0);
    ASSERT_EQ(inprocServerPath(*Guid::parse(kClsid)), QFileInfo(alone).canonicalFilePath());
    RoutedServer server;
    server.page("/file.bin", QByteArray(1000, 'z'), "application/octet-stream");

    auto control = createObjectAs<Control>(QStringLiteral("tragget.ctlLumbro"));
    control->put(0x68030006, Variant(server.url(QStringLiteral("/file.bin")))); // FileURL
    control->call(0x60030017); // GetURL
    EXPECT_EQ(control->get(0x68030004).toInt32(), 0); // Status: lbrReady
    EXPECT_EQ(control->call(0x60030016, { Variant(std::int32_t(1)) }).toText(), QLatin1String("1000"));

    const auto failure = [](const std::function<void()> &show) {
        try {
            show();
        } catch (const AutomationError &e) {
            return e.info();
        }
        return ErrorInfo {};
    };
    for (const ErrorInfo &info : { failure([&] { control->widget(); }), failure([&] { control->call(-552); }),
             failure([&] { createObjectAs<PropertyPage>(control->propertyPages().value(0)); }) }) {
        EXPECT_EQ(info.number, errors::CannotCreateObject);
        EXPECT_TRUE(info.description.contains(folder.filePath(QStringLiteral("libtragget-ui.so"))))
            << info.description.toStdString();
    }
}

TEST(TraggetServer, CleanUrlAsTheDownloadWindowDoesIt)
{
    TempConfigHome home;
    ASSERT_EQ(ServerLibrary::load(kLibrary).registerServer(), 0);
    RoutedServer server;
    server.route(
        "/short", "HTTP/1.1 302 Found", { "Location: /files/real%20name.zip", "Content-Length: 0" }, {});
    server.page("/files/real%20name.zip", QByteArray(100000, 'z'), "application/zip");

    auto control = createObjectAs<Control>(QStringLiteral("tragget.ctlLumbro"));
    SimpleControlSite site(true);
    control->setClientSite(&site);
    MemoryPropertyBag state; // the window's saved state: all time-outs 0
    for (const char *name : { "DataReceiveTimeout", "DataSendTimeout", "ConnectionTimeout", "ReceiveTimeout",
             "SendTimeout", "RetryCountToConnect" })
        state.write(QLatin1String(name), Variant(std::int32_t(0)));
    control->load(state);
    control->put(0x68030000, Variant(true)); // RaiseErrorEvent, at load
    control->put(0x6803000F, Variant(true)); // HeadersOnly: resolve the address, skip the body

    control->put(0x68030006, Variant(server.url(QStringLiteral("/short")))); // FileURL
    control->call(0x60030017); // GetURL
    ASSERT_EQ(control->get(0x68030004).toInt32(), 0); // Status: lbrReady
    EXPECT_EQ(control->get(0x68030006).toText(), server.url(QStringLiteral("/files/real%20name.zip")));

    // A failure goes to the Error event (nobody listens) and leaves lbrNone.
    control->put(0x68030006, Variant(QStringLiteral("http://127.0.0.1:1/x")));
    EXPECT_NO_THROW(control->call(0x60030017));
    EXPECT_EQ(control->get(0x68030004).toInt32(), 2);
}

// The library exports its entry points and the automation layer's stamp, nothing else:
// its copy of the layer, its classes and Qt's inline code stay inside it.
TEST(TraggetServer, ExportsOnlyItsEntryPoints)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"),
        { QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral("--format=posix"),
            kLibrary });
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().constData();
    QStringList names;
    for (const QByteArray &line : nm.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            names << QString::fromLatin1(line.split(' ').value(0));
    }
    names.sort();
    EXPECT_EQ(names,
        (QStringList { "DllCanUnloadNow", "DllGetClassObject", "DllInterfaceStamp", "DllRegisterServer",
            "DllUnregisterServer" }));
}
