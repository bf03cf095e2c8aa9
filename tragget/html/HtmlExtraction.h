#pragma once

#include "AddressRules.h"
#include "HtmlText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// Finding the image and link addresses of a downloaded page: a plain text search for the
// tags and their attribute, each value resolved against the page's own address. Pure
// functions: no widgets, no network, no events.
namespace tragget::html {

// Failure numbers the scan reports (the control supplies the texts); the resolution of an
// address adds IndexOutOfRangeError (AddressRules.h).
constexpr int InvalidArgumentError = 5; // a tag with no ">" after it

// Which tags a scan looks for: "<img " with " src", or "<a " with " href".
enum class TagKind { Image, Link };

// One address found: for an image, ImageURL and ImageName; for a link, HLinkURL and
// HLinkFilename. `name` is the part of `url` after its last "/" (all of it without "/").
struct ExtractedUrl {
    QString url;
    QString name;
    friend bool operator==(const ExtractedUrl &, const ExtractedUrl &) = default;
};

// One scan of a page for one kind of tag, a step at a time, so that the control can add
// each entry and let the host process events between tags. Tags are found by a plain
// text search for "<img" or "<a" followed by a blank; the tag ends at the first ">";
// its attribute is read as HTML reads attributes, its value decoded as the page's text
// (UTF-8, or windows-1252 for a page that is no valid UTF-8) with its character
// references, and resolved against fileURL. A link's query and fragment are cut, an
// image's fragment. The scan holds its own reference to the content and a copy of
// fileURL, so a handler that changes them mid-scan does not disturb it, and each step
// reads only its own tag: the whole scan is linear in the page's size.
//
//   TagUrlScanner scan(rawContent, fileURL, TagKind::Image);   // finds the first tag
//   raise Status("Parsing URL " + fileURL);
//   while (auto step = scan.next()) {
//       if (step->failure) { ...fail with step->failure...; break; }
//       if (step->entry) add *step->entry;
//       process events;
//   }
//   raise Status("Parsing URL " + fileURL + " completed");     // only when no failure
class TagUrlScanner {
public:
    struct Step {
        std::optional<ExtractedUrl> entry; // empty: a tag without usable address
        int failure = 0; // non-zero: the scan stops with this number
    };

    TagUrlScanner(const QByteArray &content, const QString &fileURL, TagKind kind);

    // The next tag's result, or nullopt when no tag is left (or after a failure).
    std::optional<Step> next();

private:
    // 0-based position of the next tag at or after from, -1 when none.
    qsizetype findTag(qsizetype from) const;
    // The raw value of the tag's attribute between from and end (the ">"); nullopt when
    // the tag lacks it.
    std::optional<QByteArrayView> attributeValue(qsizetype from, qsizetype end) const;

    QByteArray m_content;
    PageEncoding m_encoding;
    UrlResolver m_resolver;
    TagKind m_kind;
    qsizetype m_pos = -1; // 0-based position of the current tag, -1 when none is left
};

// The whole scan at once (tests, benchmark): the entries in order, and the failure
// number that ended it (0 when it ran to its end).
struct ScanResult {
    QList<ExtractedUrl> entries;
    int failure = 0;
};
ScanResult ExtractTagURLs(const QByteArray &content, const QString &fileURL, TagKind kind);

} // namespace tragget::html
