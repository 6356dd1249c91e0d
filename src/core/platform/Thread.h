// Worker threads with a chosen stack size, the idle scheduling class and a
// processor mask, as walkers need them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace skiffmark {

struct TThreadOptions {
    std::size_t stackSize = 0;  // 0: the platform's default
    bool idlePriority = true;
    std::uint32_t affinityMask = 0;  // bit n: processor n; 0 or no usable bit: any processor
};

// Starts body on a new detached thread; false with the reason when the
// platform refuses (the caller's "threading error").
bool StartDetachedThread(std::function<void()> body, const TThreadOptions &options, std::string &error);

}  // namespace skiffmark
