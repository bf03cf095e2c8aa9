#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Finding the image and link addresses of a downloaded page: a plain text search for the
// tags and their attribute, each value resolved against the page's own address. Pure
// functions: no widgets, no network, no events.
namespace tragget::html {

// Failure numbers the scan reports (the control supplies the texts).
constexpr int InvalidArgumentError = 5; // a tag with no ">" after it
constexpr int IndexOutOfRangeError = 9; // a relative link against a FileURL of <= 7 characters

// Which tags a scan looks for: "<img " with " src", or "<a " with " href".
enum class TagKind { Image, Link };

// One address found: for an image, ImageURL and ImageName; for a link, HLinkURL and
// HLinkFilename. `name` is the part of `url` after its last "/" (all of it without "/").
struct ExtractedUrl {
    QString url;
    QString name;
    friend bool operator==(const ExtractedUrl &, const ExtractedUrl &) = default;
};

// Turns tab, line feed, vertical tab, form feed and carriage return into blanks, then
// replaces each pair of blanks by one in a single left-to-right pass (two become one,
// three or four become two). Keeps the length of every other run of text.
QByteArray CleanHTML(const QByteArray &text);
QString CleanHTML(const QString &text);

// The absolute address of `link` found on the page at `fileURL`, as a browser resolves
// it (backslashes count as slashes): a link with a scheme is taken as it is; others
// resolve against fileURL ("/x" from the host's root, a fileURL ending in "/" is a
// folder). The fragment is cut. Empty when the link climbs above the root or cannot be
// resolved; `failure` is IndexOutOfRangeError for a relative link when fileURL has no
// more than 7 characters.
struct Resolved {
    QString url;
    int failure = 0;
};
Resolved ResolveURL(const QString &link, const QString &fileURL);

// One scan of a page for one kind of tag, a step at a time, so that the control can add
// each entry and let the host process events between tags. Holds its own copies of the
// content and of fileURL, so a handler that changes them mid-scan does not disturb it.
//
//   TagUrlScanner scan(rawContent, fileURL, TagKind::Image);   // cleans and finds the first tag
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
    QByteArray m_text; // cleaned, letter case kept: values are taken from here
    QByteArray m_low; // the same with ASCII letters lowered: tags are searched here
    QString m_fileURL;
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
