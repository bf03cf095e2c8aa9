#include "LumbroUrlCleaner.h"

#include "LocalFileName.h"
#include "ProxyChoice.h"
#include "Settings.h"
#include "SettingsStore.h"

#include "automation/AutomationError.h"
#include "automation/Control.h"
#include "automation/ControlSite.h"
#include "automation/ObjectCreation.h"
#include "http/ContentDisposition.h"

#include <QCoreApplication>

using namespace platform::automation;

namespace {

const QString kProgId = QStringLiteral("tragget.ctlLumbro");

// The members the window uses, by DISPID as the control's type library fixes them.
constexpr DispId kRaiseErrorEvent = 0x68030000;
constexpr DispId kFileURL = 0x68030006;
constexpr DispId kGetURL = 0x60030017;
constexpr DispId kStatus = 0x68030004;
constexpr DispId kHeadersOnly = 0x6803000F;
constexpr DispId kGetFileInfo = 0x60030016;
constexpr DispId kSendTimeout = 0x6803000A;
constexpr DispId kReceiveTimeout = 0x6803000B;
constexpr DispId kConnectionTimeout = 0x6803000C;
constexpr DispId kRetryCountToConnect = 0x68030009;
constexpr DispId kProxy = 0x68030010;
constexpr DispId kCAFile = 0x68030011;
constexpr DispId kCancel = 0x6003001C;
constexpr std::int32_t kLbrReady = 0;
constexpr std::int32_t kLbrContentLength = 1;
constexpr std::int32_t kLbrStatusCode = 5;
constexpr std::int32_t kLbrResponseHeaders = 7;
constexpr std::int32_t kLbrRedirections = 15;
// The internet layer's codes for a wait past its time-out and for a cancelled call.
constexpr std::int32_t kInternetTimeout = 12002;
constexpr std::int32_t kInternetCancelled = 12017;

std::shared_ptr<Control> createLumbro()
{
    try {
        return createObjectAs<Control>(kProgId);
    } catch (const AutomationError &) {
        // Not registered yet (a first run): the library ships beside the program.
        ServerLibrary::load(QCoreApplication::applicationDirPath() + QStringLiteral("/libtragget.so"))
            .registerServer();
        return createObjectAs<Control>(kProgId);
    }
}

} // namespace

LumbroUrlCleaner::LumbroUrlCleaner(const SettingsStore &settings)
    : m_settings(settings)
{
}

bool LumbroUrlCleaner::isAvailable()
{
    // Loading the library costs time and memory that a run without the step never needs.
    if (m_lumbro || !m_unavailableReason.isEmpty())
        return m_lumbro != nullptr;
    try {
        m_site = std::make_unique<SimpleControlSite>(true);
        m_lumbro = createLumbro();
        m_lumbro->setClientSite(m_site.get());
        m_lumbro->initNew();
        // Failures come back as errors of the call: a time-out and a cancel are told apart.
        m_lumbro->put(kRaiseErrorEvent, Variant(false));
        m_lumbro->put(kHeadersOnly, Variant(true));
        // One connect attempt: retries would multiply "HTTP Timeout" on a silent host.
        m_lumbro->put(kRetryCountToConnect, Variant(std::int16_t(0)));
    } catch (const AutomationError &error) {
        m_lumbro.reset();
        m_unavailableReason = error.description();
        if (m_unavailableReason.isEmpty())
            m_unavailableReason = QStringLiteral("the control could not be created");
    }
    return m_lumbro != nullptr;
}

LumbroUrlCleaner::~LumbroUrlCleaner() = default;

void LumbroUrlCleaner::applySettings()
{
    const std::int32_t timeoutMs = m_settings.timeoutSeconds(settings::kHttpTimeout) * 1000;
    m_lumbro->put(kConnectionTimeout, Variant(timeoutMs));
    m_lumbro->put(kSendTimeout, Variant(timeoutMs));
    m_lumbro->put(kReceiveTimeout, Variant(timeoutMs));
    // The transfer's proxy, for http:// and (through CONNECT) https:// alike, or its SOCKS5
    // proxy, with its login; without "Proxy Use" the transfer goes direct, and so does this.
    m_lumbro->put(kProxy, Variant(ProxyChoice::chosen(m_proxy, m_settings, m_proxyPassword).curlUrl()));
    m_lumbro->put(kCAFile, Variant(m_settings.caFile()));
}

UrlCleaner::Outcome LumbroUrlCleaner::clean(const QString &url)
{
    if (!isAvailable())
        return { Outcome::Kind::Unavailable, std::nullopt, m_unavailableReason };
    applySettings();
    m_lumbro->put(kFileURL, Variant(url));
    m_cleaning = true;
    try {
        m_lumbro->call(kGetURL);
    } catch (const AutomationError &error) {
        m_cleaning = false;
        switch (error.number()) {
        case kInternetTimeout:
            return { Outcome::Kind::TimedOut, std::nullopt, {} };
        case kInternetCancelled:
            return { Outcome::Kind::Cancelled, std::nullopt, {} };
        default:
            return { Outcome::Kind::Failed, std::nullopt, {} };
        }
    }
    m_cleaning = false;
    if (m_lumbro->get(kStatus).toInt32() != kLbrReady)
        return { Outcome::Kind::Failed, std::nullopt, {} };
    return { Outcome::Kind::Cleaned,
        Result {
            m_lumbro->get(kFileURL).toText(), fileInfo(kLbrRedirections), announcedSize(), serverFileName() },
        {} };
}

QString LumbroUrlCleaner::serverFileName()
{
    // The control gives the header back as the bytes came, one per character.
    const std::optional<QString> proposed
        = http::DispositionFileNameOf(fileInfo(kLbrResponseHeaders).toLatin1());
    return proposed ? localname::fromServer(*proposed) : QString();
}

std::optional<qint64> LumbroUrlCleaner::announcedSize()
{
    // A partial or any other answer announces the length of something else.
    if (fileInfo(kLbrStatusCode).trimmed() != QLatin1String("200"))
        return std::nullopt;
    bool isNumber = false;
    const qint64 length = fileInfo(kLbrContentLength).trimmed().toLongLong(&isNumber);
    if (!isNumber || length < 0)
        return std::nullopt;
    return length;
}

QString LumbroUrlCleaner::fileInfo(std::int32_t level)
{
    return m_lumbro->call(kGetFileInfo, { Variant(level) }).toText();
}

void LumbroUrlCleaner::cancel()
{
    if (m_lumbro && m_cleaning)
        m_lumbro->call(kCancel);
}
