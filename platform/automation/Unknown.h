#pragma once

namespace platform::automation {

// The root of every object the layer hands around (controls, collections, enumerators,
// property pages). Objects are shared by std::shared_ptr, which does COM's reference
// counting; a holder asks for a narrower interface with std::dynamic_pointer_cast.
class Unknown {
public:
    virtual ~Unknown() = default;
};

} // namespace platform::automation
