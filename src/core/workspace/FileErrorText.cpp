#include "core/workspace/FileErrorText.h"

#include "core/i18n/Messages.h"
#include "core/text/Format.h"

#include <cerrno>
#include <cstring>

namespace skiffmark {

std::string FileErrorText(int errorNumber)
{
    switch (errorNumber) {
    case 0: return MessageText(Msg::FileCauseUnknown);
    case ENOENT:
    case ENOTDIR: return MessageText(Msg::FileCauseNoFolder);
    case EACCES:
    case EPERM: return MessageText(Msg::FileCausePermissionDenied);
    case EROFS: return MessageText(Msg::FileCauseReadOnly);
    case ENOSPC:
    case EDQUOT: return MessageText(Msg::FileCauseDiskFull);
    case EISDIR: return MessageText(Msg::FileCauseIsFolder);
    case ELOOP: return MessageText(Msg::FileCauseLinkLoop);
    case EEXIST: return MessageText(Msg::FileNameTaken);
    default: return std::strerror(errorNumber);
    }
}

std::string FileNotWrittenText(const std::string &path, int errorNumber)
{
    return FormatText(MessageText(Msg::FileNotWritten), {path, FileErrorText(errorNumber)});
}

}  // namespace skiffmark
