#pragma once

#include <QtGlobal>

namespace tragget {

// The control's enumerations; their values are fixed by the type library.
enum LbrStatus : qint32 { lbrReady = 0, lbrBusy = 1, lbrNone = 2 };

enum LbrChunkOptions : qint32 { lbr1024Bytes = 0, lbr2048Bytes = 1, lbr32767Bytes = 2 };

enum LbrParseOptions : qint32 { lbrImageTags = 0, lbrHLinksTags = 1, lbrBoth = 2 };

enum LbrInfoRequest : qint32 {
    lbrContentType = 0,
    lbrContentLength = 1,
    lbrLastModified = 2,
    lbrHtmlVersion = 3,
    lbrRawHeaders = 4,
    lbrStatusCode = 5,
    lbrStatusText = 6,
    lbrResponseHeaders = 7,
    lbrForwarded = 8,
    lbrServerInfo = 9,
    lbrRequestMethod = 10,
    lbrPragmaHeaders = 11,
    lbrRequestHeaders = 12,
    lbrUserAgent = 13,
    lbrRequestMethod2 = 14,
    // The redirections followed to the final response: for each, its status line and its
    // Location field, each line ended by CR LF; empty when the first answer was final.
    lbrRedirections = 15,
};
constexpr int kInfoRequestCount = 16;

// VARIANT_BOOL as the control stores it: any non-zero value counts as True for most
// callers, only -1 for SaveURLAs.
using VariantBool = qint16;
constexpr VariantBool kVariantTrue = -1;
constexpr VariantBool kVariantFalse = 0;

} // namespace tragget
