#include "export/TextExport.h"

#include "platform/AtomicFile.h"
#include "text/StringUtil.h"

namespace skiffmark {

std::string TextLines(const std::vector<std::string> &lines)
{
    std::string text;
    for (const auto &line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string WithExtension(const std::string &path, const std::string &extension)
{
    if (ToLowerAscii(path).find(ToLowerAscii(extension)) != std::string::npos)
        return path;
    return path + extension;
}

int WriteTextExport(const std::string &path, const std::vector<std::string> &lines)
{
    return WriteFileAtomically(path, TextLines(lines)) == TFileWriteResult::Ok ? kExportOk : kExportCannotWrite;
}

} // namespace skiffmark
