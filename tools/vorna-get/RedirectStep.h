#pragma once

#include <memory>

class DownloadController;
class LumbroUrlCleaner;
class SettingsStore;

// The step the window runs before every download, in the terminal: Clean URL through the
// tragget control asks for the address finally requested after redirections, the
// transfer goes to that address, and the event log (printed with -v) shows the chain
// followed. "--no-clean" leaves the step out and requests the URL as given.
class RedirectStep {
public:
    // Without clean, the URL is requested as given.
    RedirectStep(bool clean, DownloadController &controller, const SettingsStore &settings);
    ~RedirectStep();
    RedirectStep(const RedirectStep &) = delete;
    RedirectStep &operator=(const RedirectStep &) = delete;

private:
    std::unique_ptr<LumbroUrlCleaner> m_cleaner;
};
