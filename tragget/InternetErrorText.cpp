/*
 * Maps the numeric internet error codes the control reports to their message texts. Codes from
 * 12001 to 12036 each have a case except 12032 and 12035, and those two and every code outside the
 * range fall to the default text, so the function never returns an empty string. Each case returns
 * a fixed literal, and the function keeps no state between calls.
 */
#include "InternetErrorText.h"

namespace tragget {

QString InternetErrorText(qint32 code)
{
    // Some texts end in a blank; callers and users see them as they stand.
    switch (code) {
    // Unlike most texts, this one ends without a full stop; 12033 and 12034 below are the same,
    // and callers see them as they stand.
    case 12001:
        return QStringLiteral("No more handles could be generated at this time");
    case 12002:
        return QStringLiteral("The request has timed out.");
    case 12003:
        return QStringLiteral("An extended error was returned from the server.");
    case 12004:
        return QStringLiteral("An internal error has occurred.");
    case 12005:
        return QStringLiteral("The URL is invalid.");
    case 12006:
        return QStringLiteral("The URL scheme could not be recognized, or is not supported.");
    case 12007:
        return QStringLiteral("The server name could not be resolved.");
    case 12008:
        return QStringLiteral("The requested protocol could not be located.");
    case 12009:
        // Names of other calls appear here only as words of the message text.
        return QStringLiteral(
            "A request to InternetQueryOption or InternetSetOption specified an invalid option value.");
    case 12010:
        return QStringLiteral(
            "The length of an option supplied to InternetQueryOption or InternetSetOption is "
            "incorrect for the type of option specified.");
    case 12011:
        // The trailing blank, like those of 12014, 12016, 12021, 12022 and 12023, is part of the
        // returned text.
        return QStringLiteral("The request option can not be set, only queried. ");
    case 12012:
        return QStringLiteral("The Win32 Internet support is being shutdown or unloaded.");
    case 12013:
        return QStringLiteral(
            "The request to connect and login to an FTP server could not be completed because the "
            "supplied user name is incorrect.");
    case 12014:
        return QStringLiteral(
            "The request to connect and login to an FTP server could not be completed because the "
            "supplied password is incorrect. ");
    case 12015:
        return QStringLiteral("The request to connect to and login to an FTP server failed.");
    case 12016:
        return QStringLiteral("The requested operation is invalid. ");
    case 12017:
        return QStringLiteral(
            "The operation was canceled, usually because the handle on which the request was "
            "operating was closed before the operation completed.");
    case 12018:
        return QStringLiteral("The type of handle supplied is incorrect for this operation.");
    case 12019:
        return QStringLiteral(
            "The requested operation can not be carried out because the handle supplied is not in "
            "the correct state.");
    case 12020:
        return QStringLiteral("The request can not be made via a proxy.");
    // 12021 and 12022 fall through to one shared case and return the same message.
    case 12021:
    case 12022:
        return QStringLiteral("A required registry value could not be located. ");
    case 12023:
        return QStringLiteral("Direct network access cannot be made at this time. ");
    case 12024:
        return QStringLiteral(
            "An asynchronous request could not be made because a zero context value was supplied.");
    case 12025:
        return QStringLiteral(
            "An asynchronous request could not be made because a callback function has not been set.");
    case 12026:
        return QStringLiteral(
            "The required operation could not be completed because one or more requests are pending.");
    case 12027:
        return QStringLiteral("The format of the request is invalid.");
    case 12028:
        return QStringLiteral("The requested item could not be located.");
    case 12029:
        return QStringLiteral("The attempt to connect to the server failed.");
    case 12030:
        return QStringLiteral("The connection with the server has been terminated.");
    case 12031:
        return QStringLiteral("The connection with the server has been reset.");
    // 12032 has no case of its own, so it falls to the default text, as 12035 does.
    case 12033:
        return QStringLiteral("The request to the proxy was invalid");
    case 12034:
        return QStringLiteral("A user interface or other blocking operation has been requested");
    case 12036:
        return QStringLiteral("The request failed because the handle already exists.");
    // Covers 12032, 12035 and every number outside the listed cases, so callers always get some
    // text.
    default:
        return QStringLiteral("Error details not available.");
    }
}

} // namespace tragget
