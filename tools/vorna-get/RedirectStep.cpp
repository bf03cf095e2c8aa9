#include "RedirectStep.h"

#include "DownloadController.h"
#include "LumbroUrlCleaner.h"

RedirectStep::RedirectStep(bool clean, DownloadController &controller, const SettingsStore &settings)
{
    if (!clean)
        return;
    m_cleaner = std::make_unique<LumbroUrlCleaner>(settings);
    // Without the control library the URL is requested as given, as the window does.
    if (m_cleaner->isAvailable())
        controller.setUrlCleaner(m_cleaner.get());
}

RedirectStep::~RedirectStep() = default;
