/*
 * Result codes that the server entry points return, and a test for success.
 */
#pragma once

#include <cstdint>

namespace platform::automation::hresult {

// Result codes of the server entry points, with COM's values.
constexpr long Ok = 0;
constexpr long False = 1;
// The cast through int32 makes the high-bit codes negative, so succeeded() reports them as
// failures.
constexpr long NoInterface = static_cast<std::int32_t>(0x80004002);
constexpr long Pointer = static_cast<std::int32_t>(0x80004003);
constexpr long Fail = static_cast<std::int32_t>(0x80004005);
constexpr long ClassNotAvailable = static_cast<std::int32_t>(0x80040111);
constexpr long SelfRegClass = static_cast<std::int32_t>(0x80040201);
constexpr long SelfRegTypeLib = static_cast<std::int32_t>(0x80040200);

inline bool succeeded(long hr)
{
    // Any non-negative code counts as success, so False (1) succeeds too.
    return hr >= 0;
}

} // namespace platform::automation::hresult
