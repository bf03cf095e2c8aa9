#pragma once

#include "Checksum.h"

#include <QByteArrayView>
#include <QList>

namespace http {

// The sums of the whole file that an answer states, so a download is checked without being
// asked: Repr-Digest (RFC 9530: "sha-256=:BASE64:", a structured dictionary) and Digest
// (RFC 3230: "SHA-256=BASE64"). Both describe the whole representation, a range answer's
// too. Algorithms this program does not compute, and values that are no digest of theirs,
// are passed over: a sum that cannot be read checks nothing, and refuses nothing.
QList<Checksum> ServerChecksums(QByteArrayView header);

} // namespace http
