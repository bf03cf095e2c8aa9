#pragma once

namespace platform::automation {
class ServerModule;
}

namespace tragget {

// The server behind the library's entry points: the type library and a factory for each
// creatable class.
platform::automation::ServerModule &traggetModule();

} // namespace tragget
