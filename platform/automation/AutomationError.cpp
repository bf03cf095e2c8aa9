/*
 * Turns failure numbers and their source into exceptions. standardDescription maps each errors::
 * constant to its fixed text, and ErrorInfo::toString formats the number, source and description.
 * AutomationError stores that triple and uses the formatted text as its std::runtime_error
 * message. standard() joins the two, so a thrower gives only a number and a source.
 */
#include "AutomationError.h"

namespace platform::automation {

namespace errors {

QString standardDescription(std::int32_t number)
{
    // A number outside the listed constants falls through the switch and yields an empty
    // description, so standard() with such a number carries no text.
    switch (number) {
    case InvalidProcedureCall:
        return QStringLiteral("Invalid procedure call or argument");
    case Overflow:
        return QStringLiteral("Overflow");
    case SubscriptOutOfRange:
        return QStringLiteral("Subscript out of range");
    case TypeMismatch:
        return QStringLiteral("Type mismatch");
    case FileNotFound:
        return QStringLiteral("File not found");
    case PathFileAccessError:
        return QStringLiteral("Path/File access error");
    case PropertyReadOnly:
        return QStringLiteral("Property is read-only");
    case PropertyWriteOnly:
        return QStringLiteral("Property is write-only");
    case CannotCreateObject:
        return QStringLiteral("ActiveX component can't create object");
    case InterfaceNotSupported:
        return QStringLiteral("Class does not support Automation or does not support expected interface");
    case MemberNotFound:
        return QStringLiteral("Object doesn't support this property or method");
    case AutomationFailure:
        return QStringLiteral("Automation error");
    case ActionNotSupported:
        return QStringLiteral("Object doesn't support this action");
    case ArgumentNotOptional:
        return QStringLiteral("Argument not optional");
    case WrongArgumentCount:
        return QStringLiteral("Wrong number of arguments or invalid property assignment");
    }
    return {};
}

} // namespace errors

QString ErrorInfo::toString() const
{
    // arg(number) fills %1 first, then the two-string arg fills %2 and %3 in one pass, so a "%"
    // inside the source is not read as a marker. Number 13, source "X" and description "Type
    // mismatch" give "Error 13 (X): Type mismatch".
    return QStringLiteral("Error %1 (%2): %3").arg(number).arg(source, description);
}

// The base class is built before m_info, so the message is formatted from info before info is
// moved away.
AutomationError::AutomationError(ErrorInfo info)
    : std::runtime_error(info.toString().toStdString())
    , m_info(std::move(info))
{
}

AutomationError::AutomationError(std::int32_t number, QString source, QString description)
    : AutomationError(ErrorInfo { number, std::move(source), std::move(description) })
{
}

AutomationError AutomationError::standard(std::int32_t number, QString source)
{
    // standard(errors::TypeMismatch, "lib") carries number 13, source "lib" and description "Type
    // mismatch".
    return AutomationError(number, std::move(source), errors::standardDescription(number));
}

} // namespace platform::automation
