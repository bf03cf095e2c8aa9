#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The file name a server proposes in "Content-Disposition" (RFC 6266): "filename*" in the
// form of RFC 8187 (UTF-8 or ISO-8859-1, percent-encoded) wins over "filename", which may
// be a token or a quoted string. The name is returned as the server wrote it, paths and
// all: making it fit for a local folder is the caller's business.
namespace http {

// From the field's value ("attachment; filename=..."); no value when it names no file.
std::optional<QString> DispositionFileName(QByteArrayView fieldValue);

// From a whole response header: the first Content-Disposition field that names a file.
std::optional<QString> DispositionFileNameOf(QByteArrayView header);

} // namespace http
