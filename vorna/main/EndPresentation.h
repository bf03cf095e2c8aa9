#pragma once

#include "DownloadPrompts.h"
#include "TransferOutcome.h"

#include <QString>

// How a front end shows the end of a transfer that did not complete: the message box's
// title and icon, chosen from how and why it ended.
struct EndPresentation {
    QString title;
    DownloadPrompts::Icon icon = DownloadPrompts::Icon::Error;
};

EndPresentation presentationOf(const TransferEnd &end);
