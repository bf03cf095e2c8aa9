#include "HLinks.h"
#include "URLImages.h"

namespace tragget {

URLImages::URLImages()
    : EntryCollection(u"_URLImages")
{
}

std::shared_ptr<URLImage> URLImages::Add(
    const QString &imageURL, const QString &imageName, const QString &key)
{
    auto entry = std::make_shared<URLImage>();
    entry->setImageURL(imageURL);
    entry->setImageName(imageName);
    append(entry, key);
    return entry;
}

HLinks::HLinks()
    : EntryCollection(u"_HLinks")
{
}

std::shared_ptr<HLink> HLinks::Add(const QString &filename, const QString &url, const QString &key)
{
    auto entry = std::make_shared<HLink>();
    entry->setHLinkFilename(filename);
    entry->setHLinkURL(url);
    append(entry, key);
    return entry;
}

} // namespace tragget
