#pragma once

#include "ListEntry.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the Downloads window's add dialog holds, as the user typed it.
struct AddForm {
    QString addresses; // one a line
    QString checksum; // ALGO=HEX, or a bare hex digest whose length names the algorithm
    int rateLimitKiB = 0; // KiB a second; 0 for none
    int connections = 0; // 0 for the program's setting
    QString headers; // "Name: value", one a line
    QString referer;
    QString cookiesFile; // a Netscape cookies.txt
};

// The form read: the addresses to add and what goes with each.
struct AddRequest {
    QStringList addresses;
    DownloadOptions options;
};

// The addresses of text, one a line: blank lines and "#" comments skipped.
QStringList addressLines(const QString &text);

// Reads the form whole: no value, and *why set for the user, when any part of it cannot
// be taken as it stands, so that nothing is added for a form half right.
std::optional<AddRequest> readAddForm(const AddForm &form, QString *why);
