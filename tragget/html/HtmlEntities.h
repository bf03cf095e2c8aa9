#pragma once

#include <cstddef>

namespace tragget::html {

// One named character reference: its name (with its ";", or without it for the legacy
// references that may stand without one) and the code points it stands for.
struct NamedReference {
    const char *name;
    const char32_t *value;
};

// Sorted by name in byte order, for a binary search.
extern const NamedReference kNamedReferences[];
extern const std::size_t kNamedReferenceCount;

} // namespace tragget::html
