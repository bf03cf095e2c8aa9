#pragma once

#include "Unknown.h"

#include <memory>

namespace platform::automation {

// Makes the instances of one class; a server library hands one out through
// DllGetClassObject. Creation failures throw AutomationError.
class ClassFactory {
public:
    virtual ~ClassFactory() = default;
    virtual std::shared_ptr<Unknown> createInstance() = 0;
    // A host that will create many instances keeps the library in memory with a lock.
    virtual void lockServer(bool lock) = 0;
};

} // namespace platform::automation
