#pragma once

#include "ProxyChoice.h"
#include "UrlCleaner.h"

#include <memory>
#include <optional>

class LumbroUrlCleaner;
class SettingsStore;

// The step the window runs before every download, in the terminal: Clean URL through the
// tragget control asks for the address finally requested after redirections, the
// transfer goes to that address, and the event log (printed with -v) shows the chain
// followed. "--no-clean" leaves the step out and requests the URL as given. The control
// is loaded when the step first runs, not before.
class RedirectStep : public UrlCleaner {
public:
    // Without clean, the URL is requested as given.
    RedirectStep(bool clean, const SettingsStore &settings);
    ~RedirectStep() override;
    RedirectStep(const RedirectStep &) = delete;
    RedirectStep &operator=(const RedirectStep &) = delete;

    // The step runs: a download asks it before each start.
    bool isOn() const { return m_cleaner != nullptr; }
    // The run's proxy in place of the settings' (--proxy, --noproxy).
    void setProxy(const std::optional<ProxyChoice> &proxy);

    Outcome clean(const QString &url) override;
    void cancel() override;

private:
    std::unique_ptr<LumbroUrlCleaner> m_cleaner;
    bool m_saidUnavailable = false;
};
