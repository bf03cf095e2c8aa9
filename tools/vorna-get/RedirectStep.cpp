#include "RedirectStep.h"

#include "LumbroUrlCleaner.h"

#include <cstdio>
#include <utility>

RedirectStep::RedirectStep(bool clean, const SettingsStore &settings)
{
    if (clean)
        m_cleaner = std::make_unique<LumbroUrlCleaner>(settings);
}

RedirectStep::~RedirectStep() = default;

UrlCleaner::Outcome RedirectStep::clean(const QString &url)
{
    Outcome outcome = m_cleaner->clean(url);
    // Without a usable control library the URL is requested as given, as the window does;
    // the event log (-v) says so with the download, and so does this line at once.
    if (outcome.kind == Outcome::Kind::Unavailable && !std::exchange(m_saidUnavailable, true))
        std::fprintf(stderr,
            "vorna-get: the redirect step is skipped, the tragget control cannot be used: %s\n",
            outcome.note.toLocal8Bit().constData());
    return outcome;
}

void RedirectStep::setProxy(const std::optional<ProxyChoice> &proxy)
{
    if (m_cleaner)
        m_cleaner->setProxy(proxy);
}

void RedirectStep::cancel()
{
    m_cleaner->cancel();
}
