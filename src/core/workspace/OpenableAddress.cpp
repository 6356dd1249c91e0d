#include "workspace/OpenableAddress.h"

#include "text/StringUtil.h"

namespace skiffmark {

bool MayOpenAddress(std::string_view address)
{
    return StartsWithIgnoringCase(address, "http://") || StartsWithIgnoringCase(address, "https://") ||
           StartsWithIgnoringCase(address, "mailto:");
}

} // namespace skiffmark
