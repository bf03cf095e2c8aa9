#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A header field a user adds to a download's requests: "--header", "--referer", a
// cookies file, the add dialog of the Downloads window. Each value is checked where it
// enters, so that no request ever carries a field the user did not write.
struct RequestField {
    QByteArray name;
    QByteArray value; // UTF-8, as the user wrote it

    bool operator==(const RequestField &) const = default;
};

namespace requestfield {

// Why text cannot stand in a request field, or empty text when it can. A CR or LF would
// end the field early and let the rest pass for a field or a request of its own; a NUL
// cuts the line short on many servers.
QString refusal(const QString &what, const QString &text);

// "Name: value" read as a field: a name of token characters (RFC 9110), blanks around the
// value dropped. No value, and *error set, when the line is no such field.
std::optional<RequestField> parse(const QString &line, QString *error);

// The fields the program writes itself for the file promise ("Range", "If-Range"): a
// user's field may not replace them, or a resume could write what it did not ask for.
bool isReserved(const QByteArray &name);

// The fields whose values are credentials (Authorization, Proxy-Authorization, Cookie):
// they are sent, but never written to disk.
bool carriesCredentials(const QByteArray &name);

// The Referer field for url, checked as every value is; no value, and *error set (naming
// the value as what), when url cannot stand in a field.
std::optional<RequestField> referer(const QString &what, const QString &url, QString *error);

// The value of name among fields (names compared without case), or none.
std::optional<QByteArray> valueOf(const QList<RequestField> &fields, const QByteArray &name);

} // namespace requestfield
