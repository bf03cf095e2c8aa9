/*
 * Builds the AutomationError the control raises for a run-time number, preferring the automation
 * layer's standard text.
 */
#include "LumbroErrors.h"

namespace tragget::runtime {

platform::automation::AutomationError error(qint32 number, const QString &source)
{
    QString text = platform::automation::errors::standardDescription(number);
    // Only numbers without a standard text fall back: 61 and 76 get their own texts, and any other
    // number gets the generic one.
    if (text.isEmpty()) {
        switch (number) {
        case DiskFull:
            text = QStringLiteral("Disk full");
            break;
        case PathNotFound:
            text = QStringLiteral("Path not found");
            break;
        default:
            text = QStringLiteral("Application-defined or object-defined error");
            break;
        }
    }
    return platform::automation::AutomationError(number, source, text);
}

} // namespace tragget::runtime
