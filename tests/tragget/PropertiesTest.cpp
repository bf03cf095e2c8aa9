// Properties, their validation, change notification, persistence and the window.
#include "LumbroView.h"
#include "URLImages.h"
#include "ctlLumbro.h"

#include <automation/AutomationError.h>
#include <automation/PropertyBag.h>
#include <common/PropertyChangeRecorder.h>

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform::automation;
using tragget::ctlLumbro;

namespace {

// Builds a control and gives it a site in run or design mode before load, so load can act on the
// mode. The two sites are static, so they outlive every control given one.
std::shared_ptr<ctlLumbro> loadedControl(const MemoryPropertyBag &bag, bool userMode)
{
    static SimpleControlSite designSite(false);
    static SimpleControlSite runSite(true);
    auto control = std::make_shared<ctlLumbro>();
    control->setClientSite(userMode ? &runSite : &designSite);
    control->load(bag);
    return control;
}

} // namespace

// These are creation values, unlike the load defaults in
// LoadingFillsMissingEntriesWithTheLoadDefaults: ChunkSize 1 is shared, but the timeouts are 0
// rather than 4000 or 2000, and Status is Ready rather than None.
TEST(LumbroProperties, NewInstanceHasItsCreationValues)
{
    ctlLumbro control;
    EXPECT_EQ(control.UserAgent(), QLatin1String("VORNA UserAgent"));
    EXPECT_EQ(control.FileURL(), QLatin1String("http://www.example.com/"));
    EXPECT_EQ(control.RaiseErrorEvent(), 0);
    EXPECT_EQ(control.ChunkSize(), 1);
    EXPECT_EQ(control.Status(), tragget::lbrReady);
    EXPECT_FALSE(control.HeadersOnly());
    // Read by name through the automation interface, so the lookup by name is exercised too.
    for (const char16_t *name :
        { u"DataReceiveTimeout", u"DataSendTimeout", u"ConnectionTimeout", u"ReceiveTimeout", u"SendTimeout",
            u"RetryCountToConnect", u"DLLMajorVersion", u"DLLMinorVersion" })
        EXPECT_EQ(control.get(name).toInt32(), 0) << QString::fromUtf16(name).toStdString();
}

TEST(LumbroProperties, ChunkSizeRefusesValuesOutsideItsEnumeration)
{
    ctlLumbro control;
    control.setRaiseErrorEvent(tragget::kVariantTrue); // refused whatever this says
    // The good values end on 1, so the check after each refusal sees that the last accepted value
    // was kept.
    for (std::int32_t good : { 0, 2, 1 }) {
        control.put(u"ChunkSize", Variant(good));
        EXPECT_EQ(control.ChunkSize(), good);
    }
    for (std::int32_t bad : { 3, -1, 2048 }) {
        try {
            control.put(u"ChunkSize", Variant(bad));
            ADD_FAILURE() << "accepted " << bad;
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), std::int32_t(0x800403E9));
            // 0x800403E9 read as a signed 32-bit number is -2147220503; both forms are checked.
            EXPECT_EQ(e.number(), -2147220503);
            EXPECT_EQ(e.source(), QLatin1String("tragget:ChunkSize"));
            EXPECT_EQ(e.description(), QLatin1String("Illegal property value"));
        }
        EXPECT_EQ(control.ChunkSize(), 1);
    }
}

TEST(LumbroProperties, TextsAndRetryCountKeepTheirOwnStoringRules)
{
    ctlLumbro control;
    // FileURL is stored with surrounding spaces and tabs removed.
    control.put(u"FileURL", Variant("  http://h/x.html \t"));
    EXPECT_EQ(control.get(u"FileURL").toText(), QLatin1String("http://h/x.html"));
    // UserAgent is stored with its spaces.
    control.put(u"UserAgent", Variant("  agent  "));
    EXPECT_EQ(control.get(u"UserAgent").toText(), QLatin1String("  agent  "));
    // -1 arrives as a 16-bit integer, is read back as -1 and saved as a 32-bit -1.
    control.put(u"RetryCountToConnect", Variant(std::int16_t(-1)));
    EXPECT_EQ(control.get(u"RetryCountToConnect").toInt32(), -1);
    MemoryPropertyBag bag;
    control.save(bag);
    EXPECT_EQ(bag.read(QStringLiteral("RetryCountToConnect"))->toInt32(), -1); // 0xFFFFFFFF as 32 bits
    // A raw VARIANT_BOOL other than -1 is kept as it came.
    control.put(u"RaiseErrorEvent", Variant::fromVariantBool(1));
    EXPECT_EQ(control.RaiseErrorEvent(), 1);
}

// Each accepted put sends one change notification with that property's id, in the order of the
// puts. The refused ChunkSize 7 sends none, so the count stays 10.
TEST(LumbroProperties, EveryPutNotifiesTheContainer)
{
    auto control = std::make_shared<ctlLumbro>();
    auto sink = std::make_shared<PropertyChangeRecorder>();
    control->propertyNotify().advise(sink);
    control->put(u"DataReceiveTimeout", Variant(std::int32_t(1)));
    control->put(u"DataSendTimeout", Variant(std::int32_t(1)));
    control->put(u"ConnectionTimeout", Variant(std::int32_t(1)));
    control->put(u"ReceiveTimeout", Variant(std::int32_t(1)));
    control->put(u"SendTimeout", Variant(std::int32_t(1)));
    control->put(u"RetryCountToConnect", Variant(std::int16_t(1)));
    control->put(u"FileURL", Variant("http://h/"));
    control->put(u"ChunkSize", Variant(std::int32_t(0)));
    control->put(u"UserAgent", Variant("a"));
    control->put(u"RaiseErrorEvent", Variant(true));
    EXPECT_EQ(sink->changed,
        (QList<DispId> { 0x6803000E, 0x6803000D, 0x6803000C, 0x6803000B, 0x6803000A, 0x68030009, 0x68030006,
            0x68030005, 0x68030003, 0x68030000 }));
    EXPECT_THROW(control->put(u"ChunkSize", Variant(std::int32_t(7))), AutomationError);
    EXPECT_EQ(sink->changed.size(), 10); // a refused value changed nothing
}

TEST(LumbroPersistence, NewInstanceSavedAtOnceWritesItsCreationValues)
{
    ctlLumbro control;
    MemoryPropertyBag bag;
    control.save(bag);
    QStringList names;
    for (const auto &entry : bag.entries())
        names << entry.first;
    // A fresh control writes these eight entries in this order and leaves out UserAgent and
    // FileURL. RaiseErrorEvent is stored as a boolean, the others as numbers.
    EXPECT_EQ(names,
        (QStringList { "RaiseErrorEvent", "ChunkSize", "DataReceiveTimeout", "DataSendTimeout",
            "ConnectionTimeout", "ReceiveTimeout", "SendTimeout", "RetryCountToConnect" }));
    EXPECT_EQ(bag.read(QStringLiteral("RaiseErrorEvent")), Variant(false));
    EXPECT_EQ(bag.read(QStringLiteral("ChunkSize"))->toInt32(), 1);
    // Starts at index 2, past RaiseErrorEvent and ChunkSize.
    for (int i = 2; i < names.size(); ++i)
        EXPECT_EQ(bag.read(names[i])->toInt32(), 0) << names[i].toStdString();
}

TEST(LumbroPersistence, LoadingFillsMissingEntriesWithTheLoadDefaults)
{
    MemoryPropertyBag bag;
    // Entry names are matched without regard to case, so chunksize is read as ChunkSize.
    bag.write(QStringLiteral("chunksize"), Variant(std::int32_t(2)));
    auto control = loadedControl(bag, false);
    EXPECT_EQ(control->ChunkSize(), 2);
    // Entries missing from the bag take the load defaults: 4000, with 2000 for ConnectionTimeout
    // and 1 retry.
    EXPECT_EQ(control->DataReceiveTimeout(), 4000);
    EXPECT_EQ(control->DataSendTimeout(), 4000);
    EXPECT_EQ(control->ConnectionTimeout(), 2000);
    EXPECT_EQ(control->ReceiveTimeout(), 4000);
    EXPECT_EQ(control->SendTimeout(), 4000);
    EXPECT_EQ(control->RetryCountToConnect(), 1);
    EXPECT_EQ(control->Status(), tragget::lbrNone);
    EXPECT_EQ(control->UserAgent(), QLatin1String("VORNA UserAgent"));
    // In design mode the client library's version is not read.
    EXPECT_EQ(control->DLLMajorVersion(), 0);
    EXPECT_EQ(control->DLLMinorVersion(), 0);

    // Saved again, the defaults are left out, the two always-written entries are not.
    MemoryPropertyBag saved;
    control->save(saved);
    QStringList names;
    for (const auto &entry : saved.entries())
        names << entry.first;
    // In NewInstanceSavedAtOnceWritesItsCreationValues a fresh control's timeouts of 0 differ from
    // these defaults and are written; here they equal them and are left out.
    EXPECT_EQ(names, (QStringList { "RaiseErrorEvent", "ChunkSize" }));
}

TEST(LumbroPersistence, RoundTripThroughAFileKeepsEverySetting)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.bag"));
    {
        ctlLumbro control;
        control.setUserAgent(QStringLiteral("Agent \"quoted\""));
        control.setFileURL(QStringLiteral("http://host:81/a b.html"));
        control.setRaiseErrorEvent(tragget::kVariantTrue);
        control.setChunkSize(0);
        control.setDataReceiveTimeout(11);
        control.setDataSendTimeout(12);
        control.setConnectionTimeout(13);
        control.setReceiveTimeout(14);
        control.setSendTimeout(15);
        control.setRetryCountToConnect(-3);
        control.setHeadersOnly(true);
        FilePropertyBag bag(path);
        control.save(bag);
        // control.save fills the bag in memory; the bag's own save writes it to the file.
        bag.save();
        EXPECT_FALSE(bag.contains(QStringLiteral("HeadersOnly"))); // a per-call choice, never saved
    }
    FilePropertyBag bag(path);
    // load reports whether the file could be read.
    ASSERT_TRUE(bag.load());
    auto control = loadedControl(bag, true);
    // Quotes in UserAgent and a space in FileURL survive the file.
    EXPECT_EQ(control->UserAgent(), QLatin1String("Agent \"quoted\""));
    EXPECT_EQ(control->FileURL(), QLatin1String("http://host:81/a b.html"));
    EXPECT_EQ(control->RaiseErrorEvent(), -1);
    EXPECT_EQ(control->ChunkSize(), 0);
    EXPECT_EQ(control->DataReceiveTimeout(), 11);
    EXPECT_EQ(control->DataSendTimeout(), 12);
    EXPECT_EQ(control->ConnectionTimeout(), 13);
    EXPECT_EQ(control->ReceiveTimeout(), 14);
    EXPECT_EQ(control->SendTimeout(), 15);
    // A negative retry count survives as well.
    EXPECT_EQ(control->RetryCountToConnect(), -3);
    EXPECT_FALSE(control->HeadersOnly());
    // In run mode the client library's version is read.
    EXPECT_GT(control->DLLMajorVersion(), 0);
}

TEST(LumbroPersistence, OutOfRangeRetryCountFromASavedStateOverflowsOnRead)
{
    MemoryPropertyBag bag;
    // 70000 is stored as it is and only fails, with Overflow, when read as RetryCountToConnect. A
    // text where a number belongs falls back to its load default.
    bag.write(QStringLiteral("RetryCountToConnect"), Variant(std::int32_t(70000)));
    bag.write(QStringLiteral("DataSendTimeout"), Variant("not a number"));
    auto control = loadedControl(bag, false);
    try {
        control->get(u"RetryCountToConnect");
        ADD_FAILURE();
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), errors::Overflow);
    }
    // A damaged entry costs that one setting only.
    EXPECT_EQ(control->DataSendTimeout(), 4000);
    MemoryPropertyBag saved;
    control->save(saved);
    // Saving writes 70000 back unchanged, so the value survives even though it cannot be read.
    EXPECT_EQ(saved.read(QStringLiteral("RetryCountToConnect"))->toInt32(), 70000);
}

TEST(LumbroControl, CollectionsAreCreatedOnceAndStartEmpty)
{
    ctlLumbro control;
    const Variant first = control.get(u"URLImages");
    const Variant second = control.get(u"URLImages");
    // Two reads give the same object, so the collection is created once and kept.
    EXPECT_EQ(first, second);
    auto images = std::dynamic_pointer_cast<Dispatch>(first.toObject());
    ASSERT_TRUE(images);
    EXPECT_EQ(images->get(u"Count").toInt32(), 0);
    EXPECT_EQ(control.get(u"HLinks"), control.get(u"HLinks"));
}

TEST(LumbroControl, WindowKeepsItsSizeWhateverTheHostAsks)
{
    ctlLumbro control;
    QWidget *view = control.widget();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), QSize(62, 72)); // 930 x 1080 twips at 15 twips a pixel
    // A resize from the host is undone, and the view stays 62 by 72.
    view->resize(500, 300);
    EXPECT_EQ(view->size(), QSize(62, 72));
    EXPECT_EQ(view->palette().color(QPalette::Window), QColor(0, 0, 128));
    QWidget *image = view->findChild<QWidget *>(QStringLiteral("Image1"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pos(), QPoint(4, 4));
    EXPECT_EQ(view, control.widget());

    // Dark blue inside, a raised edge around: light at the top left, dark at the bottom right.
    const QImage picture = view->grab().toImage();
    // (56, 66) lies inside the edge and shows the fill; on row 30, column 0 on the left is light
    // and column 61 on the right is dark.
    EXPECT_EQ(picture.pixelColor(56, 66), QColor(0, 0, 128));
    EXPECT_GT(picture.pixelColor(0, 30).lightness(), 150);
    EXPECT_LT(picture.pixelColor(61, 30).lightness(), 80);
    // Setting TRAGGET_SNAPSHOT to a path saves the captured picture there.
    if (!qEnvironmentVariableIsEmpty("TRAGGET_SNAPSHOT"))
        picture.save(qEnvironmentVariable("TRAGGET_SNAPSHOT"));
}

TEST(LumbroControl, PropertyPagesAreGeneralThenOptions)
{
    ctlLumbro control;
    const QList<Guid> pages = control.propertyPages();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].toString(), QLatin1String("{6D6D2ECA-2647-41BA-B721-8EC7CB00E525}"));
    EXPECT_EQ(pages[1].toString(), QLatin1String("{17D395B6-0E0B-40FC-917E-D4DD2D3A7127}"));
}
