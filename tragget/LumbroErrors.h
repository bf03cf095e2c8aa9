#pragma once

#include <automation/AutomationError.h>

#include <QString>

namespace tragget {

// The library's own numbers are 0x80040000 + n.
constexpr qint32 libraryError(qint32 n)
{
    return qint32(0x80040000u + quint32(n));
}

constexpr qint32 kDestinationExists = 1000;
constexpr qint32 kIllegalPropertyValue = 1001;
constexpr qint32 kNotFoundPage = 53;

inline const QString kTextDestinationExists = QStringLiteral("Destination File Already Exists");
inline const QString kTextIllegalPropertyValue = QStringLiteral("Illegal property value");
// The text a server sends in the title of its not-found page.
inline constexpr char kNotFoundMarker[] = "<title>Error 404</title>";

// The platform's run-time failures the control raises, with their standard texts.
namespace runtime {
constexpr qint32 InvalidArgument = platform::automation::errors::InvalidProcedureCall; // 5
constexpr qint32 Overflow = platform::automation::errors::Overflow; // 6
constexpr qint32 SubscriptOutOfRange = platform::automation::errors::SubscriptOutOfRange; // 9
constexpr qint32 TypeMismatch = platform::automation::errors::TypeMismatch; // 13
constexpr qint32 DiskFull = 61;
constexpr qint32 PathFileAccess = platform::automation::errors::PathFileAccessError; // 75
constexpr qint32 PathNotFound = 76;

platform::automation::AutomationError error(qint32 number, const QString &source);
} // namespace runtime

} // namespace tragget
