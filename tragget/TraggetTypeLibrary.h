#pragma once

#include <automation/TypeLibrary.h>

// The type library "tragget": every type, interface, member, DISPID, kind, argument and
// help string of the control library, held once. Dispatch, registration, the host's
// printed type information and the tests all read this table.
namespace tragget::typelib {

const platform::automation::TypeLibrary &library();

// DISPIDs the library's own code needs by name.
namespace dispid {
constexpr qint32 DataReceiveTimeout = 0x6803000E;
constexpr qint32 DataSendTimeout = 0x6803000D;
constexpr qint32 ConnectionTimeout = 0x6803000C;
constexpr qint32 ReceiveTimeout = 0x6803000B;
constexpr qint32 SendTimeout = 0x6803000A;
constexpr qint32 RetryCountToConnect = 0x68030009;
constexpr qint32 DLLMajorVersion = 0x68030008;
constexpr qint32 DLLMinorVersion = 0x68030007;
constexpr qint32 FileURL = 0x68030006;
constexpr qint32 ChunkSize = 0x68030005;
constexpr qint32 Status = 0x68030004;
constexpr qint32 UserAgent = 0x68030003;
constexpr qint32 URLImages = 0x68030002;
constexpr qint32 HLinks = 0x68030001;
constexpr qint32 RaiseErrorEvent = 0x68030000;
// Stops GetURL once the final response's headers are in; no earlier member uses it.
constexpr qint32 HeadersOnly = 0x6803000F;
constexpr qint32 Proxy = 0x68030010;
constexpr qint32 CAFile = 0x68030011;
constexpr qint32 Cancel = 0x6003001C;
constexpr qint32 GetRawHTML = 0x6003000F;
constexpr qint32 SaveURLAs = 0x60030010;
constexpr qint32 SaveAs = 0x60030011;
constexpr qint32 ParseHTML = 0x60030012;
constexpr qint32 GetFileInfo = 0x60030016;
constexpr qint32 GetURL = 0x60030017;
constexpr qint32 ResetHLinks = 0x60030019;
constexpr qint32 ResetURLImages = 0x6003001A;
constexpr qint32 Reset = 0x6003001B;
constexpr qint32 About = -552;

constexpr qint32 EventError = 1;
constexpr qint32 EventReadURLStarted = 2;
constexpr qint32 EventReadURLProgress = 3;
constexpr qint32 EventReadURLCompleted = 4;
constexpr qint32 EventStatus = 5;

constexpr qint32 Value = 0; // the default member
constexpr qint32 NewEnum = -4;
constexpr qint32 Count = 0x68030000;
constexpr qint32 ImageName = 0x68030000;
constexpr qint32 HLinkFilename = 0x68030001;
constexpr qint32 HLinkURL = 0x68030000;
} // namespace dispid

} // namespace tragget::typelib
