#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Where a partial file came from, kept with the file itself in its extended attributes, so
// that a resume in a later run can ask the server whether it still serves the same file.
// The address goes into "user.xdg.origin.url", where other download tools put it too; the
// validators go into attributes of the program's own. A file system without extended
// attributes keeps nothing, and a resume then relies on comparing bytes alone.
namespace platform::file {

// What identifies one version of a remote file: a strong entity tag, its modification
// time as the server wrote it (Last-Modified, or an FTP MDTM stamp), and its length. Empty
// fields are unknown.
struct FileValidators {
    QByteArray etag {};
    QByteArray lastModified {};
    std::optional<qint64> length {};

    bool isEmpty() const { return etag.isEmpty() && lastModified.isEmpty() && !length; }
    bool operator==(const FileValidators &) const = default;
};

// Stores url (its user info left out: no password lands on disk) and validators with the
// file at path, replacing what was stored before. False when the file system keeps no
// extended attributes or refuses them.
bool StoreOrigin(const QString &path, const QString &url, const FileValidators &validators);

// The validators stored with the file at path, when they were stored for url; none when
// the file carries none, or carries another address's.
std::optional<FileValidators> StoredValidators(const QString &path, const QString &url);

// The pieces of a file that several connections fetch, as text, kept with it while it is
// partial, so a resume in a later run continues each where it stood; empty text removes
// them. False when the file keeps no extended attributes (a device, a plain file system)
// or the text is longer than one attribute holds.
bool StorePieces(const QString &path, const QByteArray &text);
// The pieces stored with the file at path; empty when it carries none.
QByteArray StoredPieces(const QString &path);

} // namespace platform::file
