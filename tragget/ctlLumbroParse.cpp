// ParseHTML: the image and link addresses of the downloaded page into the collections.
#include "ctlLumbro.h"

#include "HLinks.h"
#include "LumbroErrors.h"
#include "URLImages.h"
#include "html/HtmlExtraction.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace tragget {

using platform::automation::AutomationError;

// Runs one TagUrlScanner over m_rawContent for one kind of tag and adds each resolved entry to the
// image or link collection. A step with a non-zero failure ends the scan with an error: entries
// added before it stay, and the "completed" status is not raised.
void ctlLumbro::scanTags(bool images)
{
    html::TagUrlScanner scan(
        m_rawContent, m_props.fileURL, images ? html::TagKind::Image : html::TagKind::Link);
    raiseStatus(QStringLiteral("Parsing URL ") + m_props.fileURL);
    QElapsedTimer sinceServed;
    sinceServed.start();
    while (const std::optional<html::TagUrlScanner::Step> step = scan.next()) {
        if (step->failure != 0)
            throw runtime::error(step->failure, QStringLiteral("tragget:ParseHTML"));
        if (step->entry) {
            if (images)
                urlImages()->Add(step->entry->url, step->entry->name);
            else
                hLinks()->Add(step->entry->name, step->entry->url);
        }
        // Served between tags, at most once a millisecond (see fetch).
        if (sinceServed.nsecsElapsed() >= 1000000) {
            // Event handlers may run here, in the middle of the scan. The scanner keeps its own
            // QByteArray and resolver, so a handler that changes the control's content or address
            // does not shift the scan.
            QCoreApplication::processEvents();
            sinceServed.restart();
        }
    }
    raiseStatus(QStringLiteral("Parsing URL ") + m_props.fileURL + QStringLiteral(" completed"));
}

bool ctlLumbro::ParseHTML(qint32 parseOption)
{
    // Only a ready control parses. A busy one, for example during a call re-entered from a handler
    // mid-scan, returns false without raising anything.
    if (m_status != lbrReady)
        return false;
    // Holds a strong reference for the whole call, so the control outlives a handler that releases
    // it while events are processed.
    const auto keepAlive = weak_from_this().lock();
    try {
        if (parseOption < lbrImageTags || parseOption > lbrBoth)
            throw AutomationError(libraryError(kIllegalPropertyValue), QStringLiteral("tragget:ParseHTML"),
                kTextIllegalPropertyValue);
        m_status = lbrBusy;
        // With lbrBoth the image scan runs first; a failure there means the link scan never runs.
        if (parseOption == lbrImageTags || parseOption == lbrBoth)
            scanTags(true);
        if (parseOption == lbrHLinksTags || parseOption == lbrBoth)
            scanTags(false);
        m_status = lbrReady;
        return true;
    } catch (const AutomationError &error) {
        // Entries added before the failure stay.
        m_status = lbrReady;
        // Any value other than kVariantFalse chooses the Error event and a false result; otherwise
        // the error is rethrown with this method's source.
        if (m_props.raiseErrorEvent != kVariantFalse) {
            raiseErrorEvent(error.number(), error.description());
            return false;
        }
        throw AutomationError(error.number(), QStringLiteral("tragget:ParseHTML"), error.description());
    }
}

} // namespace tragget
