/*
 * Turns the add dialog's raw text into an AddRequest, checking each part before any of it is used.
 * Addresses are split into lines, and each must parse. A checksum is accepted only with a single
 * address, and is read against the name that address gives the file. The speed limit, connection
 * count, header lines, referer and cookies file are then checked in that order. The first part
 * that fails sets *why and returns no request, so nothing is added from a half-right form.
 */
#include "AddForm.h"

#include "ChecksumText.h"
#include "CookiesFile.h"
#include "DownloadUrl.h"
#include "LocalNames.h"
#include "RequestField.h"
#include "Settings.h"

#include <QFileInfo>

namespace {

// Sets the user's reason and returns the empty result, so each failing check is a single return.
std::optional<AddRequest> refuse(QString *why, const QString &reason)
{
    *why = reason;
    return std::nullopt;
}

} // namespace

QStringList addressLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Lines are trimmed first, so an indented "#" still marks a comment and no surrounding
        // spaces reach the address parser.
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#')))
            lines.append(trimmed);
    }
    return lines;
}

std::optional<AddRequest> readAddForm(const AddForm &form, QString *why)
{
    AddRequest request;
    request.addresses = addressLines(form.addresses);
    if (request.addresses.isEmpty())
        return refuse(why, QStringLiteral("There is no address to add."));
    // Every address must parse before the other fields are looked at; the first bad one is named
    // together with its parser's error.
    for (const QString &line : std::as_const(request.addresses)) {
        if (const DownloadUrl url = DownloadUrl::parse(line); !url.isValid())
            return refuse(why, QStringLiteral("%1: %2").arg(line, url.error()));
    }

    if (const QString sum = form.checksum.trimmed(); !sum.isEmpty()) {
        // One file has one sum.
        if (request.addresses.size() > 1)
            return refuse(
                why, QStringLiteral("A checksum belongs to one file: add the addresses one by one."));
        // The name comes from the first and only address, which is known to parse by now.
        const QString name = localnames::forUrl(DownloadUrl::parse(request.addresses.first()));
        QString reason;
        request.options.expectedChecksum = checksumtext::sumFor(sum, name, &reason);
        if (!request.options.expectedChecksum)
            return refuse(why, QStringLiteral("Checksum: ") + reason);
    }

    // A negative figure is refused, not taken as zero.
    if (form.rateLimitKiB < 0)
        return refuse(why, QStringLiteral("The speed limit is KiB a second, 0 for none."));
    // The value is widened to 64 bits before multiplying, so a large KiB figure cannot overflow
    // int; 512 KiB gives 524288 bytes a second, and 0 stays 0 (no limit).
    request.options.rateLimit = qint64(form.rateLimitKiB) * 1024;
    if (form.connections < 0 || form.connections > settings::kMostConnections)
        return refuse(why,
            QStringLiteral("A download uses 1 to %1 connections, or 0 for the program's setting.")
                .arg(settings::kMostConnections));
    request.options.connections = form.connections;

    // Each non-blank line is one header field, and one line that does not parse refuses the whole
    // form.
    for (const QString &line : form.headers.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        QString reason;
        const std::optional<RequestField> field = requestfield::parse(line.trimmed(), &reason);
        if (!field)
            return refuse(why, reason);
        request.options.fields.append(*field);
    }
    // The referer goes after the typed headers, as one more field.
    if (const QString referer = form.referer.trimmed(); !referer.isEmpty()) {
        QString reason;
        const std::optional<RequestField> field
            = requestfield::referer(QStringLiteral("The referer"), referer, &reason);
        if (!field)
            return refuse(why, reason);
        request.options.fields.append(*field);
    }

    if (const QString cookies = form.cookiesFile.trimmed(); !cookies.isEmpty()) {
        // Read now, so a file that cannot be read is said here; each start reads it again.
        CookiesFile file;
        // The file is loaded only to test it. The request keeps the absolute path, so a later
        // start finds the file whatever the working folder is then.
        if (!file.load(cookies))
            return refuse(why, file.errorText());
        request.options.cookiesFile = QFileInfo(cookies).absoluteFilePath();
    }
    return request;
}
