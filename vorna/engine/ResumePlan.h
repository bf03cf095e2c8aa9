#pragma once

#include <QtGlobal>

// Where a resumed download asks the server to start, and which of the bytes that come
// back are compared with the partial file instead of written.
//
// The rollback re-fetches the last bytes of the partial file (a damaged tail is written
// again). Verification asks for a span before that point as well: those bytes must equal
// what the file holds, or the file on the server is no longer the one the partial file
// came from.
struct ResumePlan {
    // The span compared before anything is written, or all the file has when it is shorter.
    static constexpr qint64 kVerifySpan = 64 * 1024;

    qint64 requestFrom = 0; // the offset asked from the server (Range start, REST)
    qint64 writeFrom = 0; // the first offset written; [requestFrom, writeFrom) is compared

    qint64 verifyLength() const { return writeFrom - requestFrom; }

    // For a partial file of length bytes: rollbackAmount applies when it is above 0 and
    // below the length. A part that begins at from (a piece of a file fetched over several
    // connections, done up to length) has neither reach below from.
    static ResumePlan make(qint64 length, qint64 rollbackAmount, bool verify, qint64 from = 0);
};
