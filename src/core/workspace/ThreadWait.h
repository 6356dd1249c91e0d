// The wait of the GUI thread for threads that call back on it (walkers,
// update jobs): it serves their calls while it waits.
#pragma once

#include "core/platform/GuiLoop.h"

#include <chrono>
#include <functional>
#include <optional>

namespace skiffmark {

// Serves pump until running() is false, or until limit has passed (none: no
// limit), letting pending calls run for at most step at a time.
void WaitForThreadsToEnd(TMessagePump &pump, const std::function<bool()> &running, std::chrono::milliseconds step,
                         std::optional<std::chrono::milliseconds> limit = std::nullopt);

}  // namespace skiffmark
