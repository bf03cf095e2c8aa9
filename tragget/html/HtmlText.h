#pragma once

#include <QByteArrayView>
#include <QString>

// How a page's bytes become text, as a browser reads them: the encoding of the page, and
// the character references of an attribute value.
namespace tragget::html {

enum class PageEncoding { Utf8, Windows1252 };

// UTF-8 when the whole page is valid UTF-8, otherwise windows-1252 (what browsers take a
// page without a usable declaration to be; Latin-1 pages read the same way).
PageEncoding detectEncoding(QByteArrayView page);

QString decodeText(QByteArrayView bytes, PageEncoding encoding);

// Decodes the character references of an attribute value: "&#64;", "&#x40;" and the
// named ones ("&amp;", legacy names also without ";"), with HTML's rules for numbers out
// of range and for a legacy name without ";" before "=" or a letter or digit (kept as
// written, as in "?a=1&copy=2").
QString decodeAttributeReferences(const QString &value);

} // namespace tragget::html
