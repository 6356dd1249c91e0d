// Which addresses the workspace hands to the system's handler.
#pragma once

#include <string_view>

namespace skiffmark {

// Only web addresses and mail go to the system's handler.
bool MayOpenAddress(std::string_view address);

}  // namespace skiffmark
