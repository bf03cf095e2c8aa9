#pragma once

#include "EntryCollection.h"
#include "URLImage.h"

namespace tragget {

// The images ParseHTML found, in the order it found them.
class URLImages : public EntryCollection {
public:
    URLImages();
    // Library-internal: creates an entry with its two texts and appends it.
    std::shared_ptr<URLImage> Add(const QString &imageURL, const QString &imageName, const QString &key = {});

private:
    static const platform::automation::Dispatcher &members();
};

} // namespace tragget
