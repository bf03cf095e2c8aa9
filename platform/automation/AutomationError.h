#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace platform::automation {

// Numbers of the standard failures, as an Automation client reads them back.
namespace errors {
constexpr std::int32_t InvalidProcedureCall = 5; // "Invalid procedure call or argument"
constexpr std::int32_t Overflow = 6; // "Overflow"
constexpr std::int32_t SubscriptOutOfRange = 9; // "Subscript out of range"
constexpr std::int32_t TypeMismatch = 13; // "Type mismatch"
constexpr std::int32_t FileNotFound = 53; // "File not found"
constexpr std::int32_t PathFileAccessError = 75; // "Path/File access error"
constexpr std::int32_t PropertyReadOnly = 383; // "Property is read-only"
constexpr std::int32_t PropertyWriteOnly = 394; // "Property is write-only"
constexpr std::int32_t CannotCreateObject = 429; // "ActiveX component can't create object"
constexpr std::int32_t InterfaceNotSupported
    = 430; // "Class does not support Automation or does not support expected interface"
constexpr std::int32_t MemberNotFound = 438; // "Object doesn't support this property or method"
constexpr std::int32_t AutomationFailure = 440; // "Automation error"
constexpr std::int32_t ActionNotSupported = 445; // "Object doesn't support this action"
constexpr std::int32_t ArgumentNotOptional = 449; // "Argument not optional"
constexpr std::int32_t WrongArgumentCount = 450; // "Wrong number of arguments or invalid property assignment"

// The standard description of one of the numbers above; empty for any other number.
QString standardDescription(std::int32_t number);
} // namespace errors

// What an Automation failure carries to the caller: its number (an HRESULT-style value
// such as 0x800403E9 is kept as the signed 32-bit number -2147220503), the source
// ("tragget:ChunkSize") and the description.
struct ErrorInfo {
    std::int32_t number = 0;
    QString source {};
    QString description {};

    // "Error <number> (<source>): <description>", for logs and command-line hosts.
    QString toString() const;
    friend bool operator==(const ErrorInfo &, const ErrorInfo &) = default;
};

// The exception that carries an Automation failure through invoke() to the caller.
class AutomationError : public std::runtime_error {
public:
    explicit AutomationError(ErrorInfo info);
    AutomationError(std::int32_t number, QString source, QString description);
    // A standard failure (see errors::) with its standard description.
    static AutomationError standard(std::int32_t number, QString source = {});

    const ErrorInfo &info() const { return m_info; }
    std::int32_t number() const { return m_info.number; }
    const QString &source() const { return m_info.source; }
    const QString &description() const { return m_info.description; }

private:
    ErrorInfo m_info;
};

} // namespace platform::automation
