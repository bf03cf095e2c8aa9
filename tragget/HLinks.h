#pragma once

#include "EntryCollection.h"
#include "HLink.h"

namespace tragget {

// The hyperlinks ParseHTML found, in the order it found them.
class HLinks : public EntryCollection {
public:
    HLinks();
    // Library-internal: creates an entry with its two texts and appends it.
    std::shared_ptr<HLink> Add(const QString &filename, const QString &url, const QString &key = {});

private:
    static const platform::automation::Dispatcher &members();
};

} // namespace tragget
