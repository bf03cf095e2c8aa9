#pragma once

#include "LumbroEnums.h"

#include <QString>

namespace platform::automation {
class PropertyBag;
}

namespace tragget {

// The control's saved settings with their values at creation, and their loading and
// saving through the container's property bag.
struct LumbroProperties {
    static const QString kDefaultUserAgent;
    static const QString kDefaultFileURL;

    QString userAgent = kDefaultUserAgent;
    QString fileURL = kDefaultFileURL;
    VariantBool raiseErrorEvent = kVariantFalse;
    qint32 chunkSize = lbr2048Bytes;
    qint32 dataReceiveTimeout = 0;
    qint32 dataSendTimeout = 0;
    qint32 connectionTimeout = 0;
    qint32 receiveTimeout = 0;
    qint32 sendTimeout = 0;
    qint32 retryCountToConnect = 0; // held as 32-bit, exposed as 16-bit

    // Entries missing from the bag take the load defaults (4000, 2000, 1 ...), which
    // differ from the values at creation; so does an entry that does not convert, so
    // that one damaged line costs one setting and not the whole state. No setter checks.
    void load(const platform::automation::PropertyBag &bag);
    // Entries equal to their load default are left out, except the two always written.
    void save(platform::automation::PropertyBag &bag) const;
};

} // namespace tragget
