#pragma once

#include "UrlCleaner.h"

#include <memory>

class SettingsStore;

namespace platform::automation {
class Control;
class SimpleControlSite;
} // namespace platform::automation

// "Clean URL" through the tragget control the window hosts: the control fetches the
// address and reports the one it finally requested. It stops after the final response's
// headers, so the file is not fetched twice. The control is found through its
// registration, and registered from the application folder when it is not yet (or when
// the registered copy is one the program cannot use). "HTTP Timeout" bounds its connect
// and its wait for the server, so a server that never answers cannot hang the window.
class LumbroUrlCleaner : public UrlCleaner {
public:
    explicit LumbroUrlCleaner(const SettingsStore &settings);
    ~LumbroUrlCleaner() override;

    // False when the control library could be neither found nor registered; Clean URL
    // then leaves the URL box as it is.
    bool isAvailable() const { return m_lumbro != nullptr; }

    std::optional<Result> clean(const QString &url) override;

private:
    const SettingsStore &m_settings;
    std::unique_ptr<platform::automation::SimpleControlSite> m_site;
    std::shared_ptr<platform::automation::Control> m_lumbro;
};
