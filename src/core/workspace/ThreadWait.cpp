/*
 * Keeps the GUI thread serving its pending calls while it waits for threads that call back on it.
 * The deadline is set once at the start; with no limit, it waits until running() is false.
 */
#include "core/workspace/ThreadWait.h"

namespace skiffmark {

void WaitForThreadsToEnd(TMessagePump &pump, const std::function<bool()> &running, std::chrono::milliseconds step,
                         std::optional<std::chrono::milliseconds> limit)
{
    const auto deadline = limit ? std::optional(std::chrono::steady_clock::now() + *limit) : std::nullopt;
    while (running() && (!deadline || std::chrono::steady_clock::now() < *deadline))
        pump.LetPendingRun(step);
}

}  // namespace skiffmark
