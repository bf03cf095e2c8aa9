#pragma once

#include "Checksum.h"

#include <QString>

#include <atomic>
#include <optional>

// The sum a user gives for a finished file, read from what they pasted or from a sums file
// (".sha256", "SHA256SUMS"), and the check of the file against it. Pure logic without a
// window: the Downloads window's "Verify Checksum…" calls it, off its own thread for a big
// file, since the check reads the whole file once.
namespace checksumtext {

// The sum for the file called fileName (a name, no folder) in text, which holds one of:
//   a bare hex digest;  "sha256=HEX" or "sha256:HEX";
//   lines of sha256sum and its kin, "HEX  name" or "HEX *name";
//   BSD-style lines, "SHA256 (name) = HEX".
// The algorithm is named by the text or told by the digest's length (MD5 32 hex digits,
// SHA-1 40, SHA-256 64, SHA-512 128). Of several lines the one that names fileName counts;
// no value, with why said, when none does or the text holds no sum.
std::optional<Checksum> sumFor(const QString &text, const QString &fileName, QString *why);
// As sumFor, with the text of the sums file at sumsPath.
std::optional<Checksum> sumFromFile(const QString &sumsPath, const QString &fileName, QString *why);

struct Verdict {
    enum class Kind { Match, Mismatch, Unreadable, Cancelled };
    Kind kind = Kind::Unreadable;
    QByteArray actual; // the file's digest (raw), for Match and Mismatch
    QString message; // for the user: both sums on a mismatch, the reason when unreadable
};
// Reads the file at path once and compares its digest with expected; gives up, Cancelled,
// as soon as cancelled is set (from another thread).
Verdict verifyFile(
    const QString &path, const Checksum &expected, const std::atomic_bool *cancelled = nullptr);

} // namespace checksumtext
