#include "workspace/FileErrorText.h"

#include "i18n/Messages.h"
#include "text/Format.h"

#include <cerrno>
#include <cstring>

namespace skiffmark {

std::string FileErrorText(int errorNumber)
{
    switch (errorNumber) {
    case 0:
        return MessageText(6107);
    case ENOENT:
    case ENOTDIR:
        return MessageText(6101);
    case EACCES:
    case EPERM:
        return MessageText(6102);
    case EROFS:
        return MessageText(6103);
    case ENOSPC:
    case EDQUOT:
        return MessageText(6104);
    case EISDIR:
        return MessageText(6105);
    case ELOOP:
        return MessageText(6106);
    case EEXIST:
        return MessageText(6211);
    default:
        return std::strerror(errorNumber);
    }
}

std::string FileNotWrittenText(const std::string &path, int errorNumber)
{
    return FormatText(MessageText(6100), {path, FileErrorText(errorNumber)});
}

} // namespace skiffmark
