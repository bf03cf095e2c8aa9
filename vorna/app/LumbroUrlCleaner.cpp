#include "LumbroUrlCleaner.h"

#include "Settings.h"
#include "SettingsStore.h"

#include "automation/AutomationError.h"
#include "automation/Control.h"
#include "automation/ControlSite.h"
#include "automation/ObjectCreation.h"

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
constexpr DispId kReceiveTimeout = 0x6803000B;
constexpr DispId kConnectionTimeout = 0x6803000C;
constexpr std::int32_t kLbrReady = 0;
constexpr std::int32_t kLbrRedirections = 15;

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
    , m_site(std::make_unique<SimpleControlSite>(true))
{
    try {
        m_lumbro = createLumbro();
        m_lumbro->setClientSite(m_site.get());
        m_lumbro->initNew();
        // Failures arrive as the control's Error event, which the window does not handle.
        m_lumbro->put(kRaiseErrorEvent, Variant(true));
        m_lumbro->put(kHeadersOnly, Variant(true));
    } catch (const AutomationError &) {
        m_lumbro.reset();
    }
}

LumbroUrlCleaner::~LumbroUrlCleaner() = default;

std::optional<UrlCleaner::Result> LumbroUrlCleaner::clean(const QString &url)
{
    if (!m_lumbro)
        return std::nullopt;
    const std::int32_t timeoutMs = m_settings.timeoutSeconds(settings::kHttpTimeout) * 1000;
    m_lumbro->put(kConnectionTimeout, Variant(timeoutMs));
    m_lumbro->put(kReceiveTimeout, Variant(timeoutMs));
    m_lumbro->put(kFileURL, Variant(url));
    m_lumbro->call(kGetURL);
    if (m_lumbro->get(kStatus).toInt32() != kLbrReady)
        return std::nullopt;
    return Result { m_lumbro->get(kFileURL).toText(),
        m_lumbro->call(kGetFileInfo, { Variant(kLbrRedirections) }).toText() };
}
