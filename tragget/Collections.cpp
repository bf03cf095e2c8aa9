/*
 * Gives the URLImage and HLink collections their own interface names on the shared EntryCollection
 * behaviour, and lets the library fill them. Add creates an entry, sets both texts, then appends
 * it under the key.
 */
#include "HLinks.h"
#include "URLImages.h"

namespace tragget {

using platform::automation::Dispatcher;

URLImages::URLImages()
    : EntryCollection(members())
{
}

const Dispatcher &URLImages::members()
{
    // One table per collection class, made once from collectionMembers on first construction.
    static const Dispatcher members = collectionMembers(u"_URLImages");
    return members;
}

std::shared_ptr<URLImage> URLImages::Add(
    const QString &imageURL, const QString &imageName, const QString &key)
{
    auto entry = std::make_shared<URLImage>();
    entry->setImageURL(imageURL);
    entry->setImageName(imageName);
    // With the default empty key the entry can be reached by position only, never by key.
    append(entry, key);
    // Returned so the caller can set more on the entry after it is already listed.
    return entry;
}

HLinks::HLinks()
    : EntryCollection(members())
{
}

const Dispatcher &HLinks::members()
{
    static const Dispatcher members = collectionMembers(u"_HLinks");
    return members;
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
