#include "RedirectStep.h"

#include "DownloadController.h"
#include "LumbroUrlCleaner.h"

#include <cstdio>

RedirectStep::RedirectStep(bool clean, DownloadController &controller, const SettingsStore &settings)
{
    if (!clean)
        return;
    m_cleaner = std::make_unique<LumbroUrlCleaner>(settings);
    // Without a usable control library the URL is requested as given, as the window does;
    // the event log (-v) says so with the download, and so does this line at once.
    if (!m_cleaner->isAvailable())
        std::fprintf(stderr,
            "vorna-get: the redirect step is skipped, the tragget control cannot be used: %s\n",
            m_cleaner->unavailableReason().toLocal8Bit().constData());
    controller.setUrlCleaner(m_cleaner.get());
}

RedirectStep::~RedirectStep() = default;
