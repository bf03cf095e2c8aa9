#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace platform::automation {

// A globally unique identifier (CLSID, IID, LIBID, enum GUID). Laid out as the four
// fields of the classic GUID record, so a pointer to one crosses the C entry points of a
// server library unchanged.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    // Reads "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, hex digits in
    // either case, surrounding blanks ignored); nullopt for anything else.
    static std::optional<Guid> parse(QStringView text);
    // Like parse, for GUIDs written in the code: a malformed literal is a programming
    // error and throws std::invalid_argument.
    static Guid fromString(QStringView text);

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case, as the registry holds it.
    QString toString() const;
    bool isNull() const;

    friend bool operator==(const Guid &a, const Guid &b);
    friend bool operator!=(const Guid &a, const Guid &b) { return !(a == b); }
};

size_t qHash(const Guid &guid, size_t seed = 0) noexcept;

// The class-factory interface's own identifier, which a host passes to DllGetClassObject.
extern const Guid IID_IClassFactory;

} // namespace platform::automation
