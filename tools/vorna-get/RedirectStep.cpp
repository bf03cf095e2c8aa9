#include "RedirectStep.h"

#include "DownloadController.h"
#include "LumbroUrlCleaner.h"

#include <QCommandLineParser>

QCommandLineOption RedirectStep::noCleanOption()
{
    return QCommandLineOption(QStringLiteral("no-clean"),
        QStringLiteral(
            "Request the URL as given: do not ask the tragget control where its redirections lead."));
}

RedirectStep::RedirectStep(const QCommandLineParser &parser, DownloadController &controller)
{
    if (parser.isSet(noCleanOption()))
        return;
    m_cleaner = std::make_unique<LumbroUrlCleaner>();
    // Without the control library the URL is requested as given, as the window does.
    if (m_cleaner->isAvailable())
        controller.setUrlCleaner(m_cleaner.get());
}

RedirectStep::~RedirectStep() = default;
