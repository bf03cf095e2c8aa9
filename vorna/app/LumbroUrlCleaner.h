#pragma once

#include "ProxyChoice.h"
#include "UrlCleaner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class SettingsStore;

namespace platform::automation {
class Control;
class SimpleControlSite;
} // namespace platform::automation

// "Clean URL" through the tragget control the window hosts: the control asks for the
// address (HEAD, or a GET dropped after its header where HEAD is refused) and reports
// the one it finally requested, so no body is fetched. The control is found through its
// registration, and registered from the application folder when it is not yet (or when
// the registered copy is one the program cannot use). It goes through the transfer's
// proxy and trusts what the transfer trusts; "HTTP Timeout" bounds each of its waits,
// connect retries included, so a silent server costs one time-out. The final answer's
// length comes back with the address, so "File Exists!" shows the server's size without
// a request of its own.
class LumbroUrlCleaner : public UrlCleaner {
public:
    explicit LumbroUrlCleaner(const SettingsStore &settings);
    ~LumbroUrlCleaner() override;

    // Loads the control on its first use. False when the control library could be
    // neither found nor registered; Clean URL then leaves the URL box as it is, and says
    // why (unavailableReason()).
    bool isAvailable();
    const QString &unavailableReason() const { return m_unavailableReason; }

    // As the transfer's: Download::setProxy and setProxyPassword.
    void setProxy(std::optional<ProxyChoice> proxy) { m_proxy = std::move(proxy); }
    void setProxyPassword(std::function<QString()> password) { m_proxyPassword = std::move(password); }

    Outcome clean(const QString &url) override;
    void cancel() override;

private:
    void applySettings();
    // What the control's last fetch learnt, by info level.
    QString fileInfo(std::int32_t level);
    // The length the final answer announced for the whole file, or none.
    std::optional<qint64> announcedSize();
    // The name the final answer gives the file, fit for a local folder, or empty.
    QString serverFileName();

    const SettingsStore &m_settings;
    std::unique_ptr<platform::automation::SimpleControlSite> m_site;
    std::shared_ptr<platform::automation::Control> m_lumbro;
    QString m_unavailableReason;
    bool m_cleaning = false;
    std::optional<ProxyChoice> m_proxy;
    std::function<QString()> m_proxyPassword;
};
