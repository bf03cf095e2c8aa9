#pragma once

#include "automation/TypeLibrary.h"

// A small library in the shape of a control's: a control with properties of every
// type, methods with optional and by-reference parameters, events, an enum whose member
// names hold blanks, and a property page.
namespace testlib {

namespace ids {
using platform::automation::DispId;
constexpr DispId Title = 0; // the default member
constexpr DispId Count = 0x68030000;
constexpr DispId Small = 0x68030001;
constexpr DispId Flag = 0x68030002;
constexpr DispId Mode = 0x68030003;
constexpr DispId Version = 0x68030004;
constexpr DispId Secret = 0x68030005;
constexpr DispId RunMode = 0x68030006;
constexpr DispId Join = 0x60030000;
constexpr DispId Swap = 0x60030001;
constexpr DispId Fetch = 0x60030002;
constexpr DispId Fail = 0x60030003;
constexpr DispId NewEnum = -4;

constexpr DispId ChangedEvent = 1;
constexpr DispId ProgressEvent = 2;
constexpr DispId ErrorEvent = 3;
constexpr DispId DoneEvent = 4;
} // namespace ids

const platform::automation::TypeLibrary &library();

platform::automation::Guid widgetClsid();
platform::automation::Guid pageClsid();

} // namespace testlib
