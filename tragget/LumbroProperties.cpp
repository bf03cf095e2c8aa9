/*
 * Loads and saves the control's persisted properties through a PropertyBag. load takes each value
 * from the bag, falling back to a fixed default when the value is absent or will not convert. save
 * omits most values that equal those defaults, so the next load brings them back from the same
 * defaults and a saved bag holds only what was changed.
 */
#include "LumbroProperties.h"

#include <automation/AutomationError.h>
#include <automation/PropertyBag.h>

namespace tragget {

using platform::automation::AutomationError;
using platform::automation::PropertyBag;
using platform::automation::Variant;

const QString LumbroProperties::kDefaultUserAgent = QStringLiteral("VORNA UserAgent");
const QString LumbroProperties::kDefaultFileURL = QStringLiteral("http://www.example.com/");

namespace {

// A value that the bag lacks, or that throws an AutomationError while converting, yields the
// fallback; other exceptions still propagate.
template <typename T, typename Convert>
T readValue(const PropertyBag &bag, const char *name, T fallback, Convert convert)
{
    const std::optional<Variant> value = bag.read(QLatin1String(name));
    if (!value)
        return fallback;
    try {
        return convert(*value);
    } catch (const AutomationError &) {
        return fallback;
    }
}

} // namespace

void LumbroProperties::load(const PropertyBag &bag)
{
    const auto text = [](const Variant &v) { return v.toText(); };
    const auto long32 = [](const Variant &v) { return v.toInt32(); };
    // For example, a UserAgent stored as a number is read as its text form, while one missing from
    // the bag gives kDefaultUserAgent.
    userAgent = readValue(bag, "UserAgent", kDefaultUserAgent, text);
    fileURL = readValue(bag, "FileURL", kDefaultFileURL, text);
    raiseErrorEvent = readValue(bag, "RaiseErrorEvent", kVariantFalse,
        [](const Variant &v) { return VariantBool(v.toVariantBool()); });
    chunkSize = readValue(bag, "ChunkSize", qint32(lbr2048Bytes), long32);
    dataReceiveTimeout = readValue(bag, "DataReceiveTimeout", qint32(4000), long32);
    dataSendTimeout = readValue(bag, "DataSendTimeout", qint32(4000), long32);
    connectionTimeout = readValue(bag, "ConnectionTimeout", qint32(2000), long32);
    receiveTimeout = readValue(bag, "ReceiveTimeout", qint32(4000), long32);
    sendTimeout = readValue(bag, "SendTimeout", qint32(4000), long32);
    retryCountToConnect = readValue(bag, "RetryCountToConnect", qint32(1), long32);
}

void LumbroProperties::save(PropertyBag &bag) const
{
    // Writes a number only when it differs from the value passed as omitted, which for these
    // properties is the default load uses.
    const auto writeLong = [&bag](const char *name, qint32 value, qint32 omitted) {
        if (value != omitted)
            bag.write(QLatin1String(name), Variant(value));
    };
    // An empty text differs from the default and is saved, so load restores it as empty rather
    // than as the default.
    if (userAgent != kDefaultUserAgent)
        bag.write(QStringLiteral("UserAgent"), Variant(userAgent));
    if (fileURL != kDefaultFileURL)
        bag.write(QStringLiteral("FileURL"), Variant(fileURL));
    // Written in every case, even when False, which is also load's default.
    bag.write(QStringLiteral("RaiseErrorEvent"), Variant::fromVariantBool(raiseErrorEvent));
    // Compared with 2048, which no valid value equals: always written.
    writeLong("ChunkSize", chunkSize, 2048);
    writeLong("DataReceiveTimeout", dataReceiveTimeout, 4000);
    writeLong("DataSendTimeout", dataSendTimeout, 4000);
    // 2000 here matches load's ConnectionTimeout default: a saved 2000 is left out, and the next
    // load returns 2000 from its fallback.
    writeLong("ConnectionTimeout", connectionTimeout, 2000);
    writeLong("ReceiveTimeout", receiveTimeout, 4000);
    writeLong("SendTimeout", sendTimeout, 4000);
    writeLong("RetryCountToConnect", retryCountToConnect, 1);
}

} // namespace tragget
