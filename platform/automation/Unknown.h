#pragma once

#include <memory>

namespace platform::automation {

// The root of every object the layer hands around (controls, collections, enumerators,
// property pages). Objects are shared by std::shared_ptr, which does COM's reference
// counting; a holder asks for a narrower interface with std::dynamic_pointer_cast.
// An object reaches its own reference (weak_from_this) so that a call into it can hold
// it alive while a handler of the caller's drops the caller's last reference.
class Unknown : public std::enable_shared_from_this<Unknown> {
public:
    virtual ~Unknown() = default;
};

} // namespace platform::automation
