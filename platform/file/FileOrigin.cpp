/*
 * Keeps a download's source address, its validators and its piece list in extended attributes of
 * the file, and reads them back for a resume. StoreOrigin clears the address first and writes it
 * last, and StoredValidators hands back validators only when the stored address equals the
 * requested one with user info removed, so the address gates every other value. An empty value
 * removes its attribute instead of storing empty text, and a stored value larger than the read
 * buffer reads as absent.
 */
#include "FileOrigin.h"

#include <QFile>
#include <QUrl>

#include <cerrno>
#include <sys/xattr.h>

namespace platform::file {
namespace {

constexpr char kUrl[] = "user.xdg.origin.url";
constexpr char kEtag[] = "user.vorna.etag";
constexpr char kLastModified[] = "user.vorna.last-modified";
constexpr char kLength[] = "user.vorna.length";
constexpr char kPieces[] = "user.vorna.pieces";

// Values come from servers: one far longer than any real validator is not kept.
constexpr ssize_t kMaxValueBytes = 4096;

QByteArray storedUrl(const QString &url)
{
    return QUrl(url).adjusted(QUrl::RemoveUserInfo).toString(QUrl::FullyEncoded).toUtf8();
}

bool setOrRemove(const QByteArray &path, const char *name, const QByteArray &value)
{
    // An empty value means unknown, so its attribute is removed rather than written empty.
    if (!value.isEmpty())
        return ::setxattr(path.constData(), name, value.constData(), size_t(value.size()), 0) == 0;
    // Removing an attribute that is not there (ENODATA) still counts as success.
    return ::removexattr(path.constData(), name) == 0 || errno == ENODATA;
}

std::optional<QByteArray> attribute(const QByteArray &path, const char *name)
{
    QByteArray value(kMaxValueBytes, Qt::Uninitialized);
    // getxattr fails with a negative result when the value is larger than the buffer, so an
    // oversized value reads as absent, like a missing one.
    const ssize_t size = ::getxattr(path.constData(), name, value.data(), size_t(value.size()));
    if (size < 0)
        return std::nullopt;
    // Shrinks the buffer to the bytes actually returned.
    value.truncate(size);
    return value;
}

} // namespace

bool StoreOrigin(const QString &path, const QString &url, const FileValidators &validators)
{
    const QByteArray name = QFile::encodeName(path);
    // A known length is stored as decimal text, so 1048576 becomes "1048576"; an unknown length
    // gives empty text, which removes the attribute.
    const QByteArray length = validators.length ? QByteArray::number(*validators.length) : QByteArray();
    if (validators.etag.size() > kMaxValueBytes || validators.lastModified.size() > kMaxValueBytes) {
        // Nothing half-stored: the validators of another version must not stay behind.
        setOrRemove(name, kUrl, {});
        return false;
    }
    // The address last: validators are used only beside it, so a write that stops half-way
    // leaves nothing that counts.
    return setOrRemove(name, kUrl, {}) && setOrRemove(name, kEtag, validators.etag)
        && setOrRemove(name, kLastModified, validators.lastModified) && setOrRemove(name, kLength, length)
        && setOrRemove(name, kUrl, storedUrl(url));
}

std::optional<FileValidators> StoredValidators(const QString &path, const QString &url)
{
    const QByteArray name = QFile::encodeName(path);
    // A file with no address attribute yields nullopt, which never equals a stored address, so it
    // gives no validators.
    if (attribute(name, kUrl) != storedUrl(url))
        return std::nullopt;
    FileValidators validators;
    validators.etag = attribute(name, kEtag).value_or(QByteArray());
    validators.lastModified = attribute(name, kLastModified).value_or(QByteArray());
    if (const std::optional<QByteArray> length = attribute(name, kLength)) {
        bool ok = false;
        const qint64 value = length->toLongLong(&ok);
        // Text that is not a number, or is negative, leaves the length unknown rather than failing
        // the whole read.
        if (ok && value >= 0)
            validators.length = value;
    }
    return validators;
}

bool StorePieces(const QString &path, const QByteArray &text)
{
    // Text over the cap is refused before any attribute is touched.
    return text.size() <= kMaxValueBytes && setOrRemove(QFile::encodeName(path), kPieces, text);
}

QByteArray StoredPieces(const QString &path)
{
    return attribute(QFile::encodeName(path), kPieces).value_or(QByteArray());
}

} // namespace platform::file
