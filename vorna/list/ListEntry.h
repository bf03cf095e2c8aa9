#pragma once

#include <QString>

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

    QString fileName() const;
    // The address as it may be shown: without a password.
    QString shownUrl() const;
};
