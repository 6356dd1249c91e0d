/*
 * Maps a walk status code to its catalogue message number, and that message to its text in the
 * current language.
 */
#include "core/crawl/SiteStatus.h"

#include "core/i18n/Messages.h"

#include <iterator>

namespace skiffmark {

int SiteStatusMessage(int status)
{
    static constexpr int kMessages[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008,
                                        1009, 1015, 1016, 1017, 1018, 1018, 1010, 1019};
    // Codes outside the table share the message of kStatusUnknown.
    if (status < 0 || status >= static_cast<int>(std::size(kMessages)))
        return 1010;
    return kMessages[status];
}

std::string SiteStatusText(int status)
{
    return MessageText(SiteStatusMessage(status));
}

}  // namespace skiffmark
