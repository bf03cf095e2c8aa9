#pragma once

#include "Checksum.h"
#include "RequestField.h"

#include <QList>
#include <QString>

#include <optional>

// Where a download of the list stands.
enum class EntryState {
    Waiting, // in line for a free place among the running ones
    Running, // transferring, or waiting to resume by itself after a dropped connection
    Paused, // the part on disk stays; a resume continues it
    Stopped, // ended by the user; the part on disk stays and a start continues it
    Done, // the file on disk is the whole remote file
    Failed, // ended for the cause the entry keeps; the part on disk stays
};

// The word the list shows for a state; also how the database keeps it.
QString stateName(EntryState state);
// The state a stored word names; Waiting for a word the program does not know.
EntryState stateNamed(const QString &name);

// What the user asks of a download besides its address, when adding it to the list.
struct DownloadOptions {
    std::optional<Checksum> expectedChecksum; // the sum the finished file must have
    qint64 rateLimit = 0; // its own speed limit in bytes a second; 0 for none
    int connections = 0; // its own number of connections, 1 to 16; 0 for the program's setting
    QList<RequestField> fields; // the user's own request fields, a Referer among them
    QString cookiesFile; // a Netscape cookies.txt, read again at each start

    // The fields as they may be kept on disk: without those that carry credentials, which
    // live for this run only, as an address's password does.
    QList<RequestField> keptFields() const;
};

struct ListEntry;
// The state as the user reads it: "Running", "Failed: " and the cause, ...
QString stateText(const ListEntry &entry);

// One download of the list as it is kept across runs.
struct ListEntry {
    qint64 id = 0; // the database's; 0 before the entry is stored
    QString url; // as given; a password in it is left out when shown or stored
    QString targetFile; // full path of the local file
    EntryState state = EntryState::Waiting;
    QString cause; // why it failed, in words for the user
    qint64 totalSize = 0; // the remote file's size; 0 while unknown
    qint64 bytesReceived = 0; // what the file held at the last record
    // The download has written its target before: a start continues the file there
    // instead of choosing a free name.
    bool begun = false;

    DownloadOptions options;
    // Saved in a folder under the address's own name: a name the server gives takes its
    // place while no byte is written.
    bool serverMayName = false;

    QString fileName() const;
    // The address as it may be shown: without a password.
    QString shownUrl() const;
};
