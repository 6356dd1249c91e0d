#include "core/workspace/OpenableAddress.h"

#include "core/text/StringUtil.h"

namespace skiffmark {

bool MayOpenAddress(std::string_view address)
{
    return StartsWithIgnoringCase(address, "http://") || StartsWithIgnoringCase(address, "https://") ||
           StartsWithIgnoringCase(address, "mailto:");
}

}  // namespace skiffmark
