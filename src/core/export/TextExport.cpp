/*
 * Plain text export helpers: an extension test for file names, and a writer that streams lines
 * through an atomic file writer and maps its commit to an export code plus errno.
 */
#include "core/export/TextExport.h"

#include "core/platform/AtomicFile.h"
#include "core/text/StringUtil.h"

namespace skiffmark {

std::string WithExtension(const std::string &path, const std::string &extension)
{
    // A substring test, not a suffix test: "a.txt.bak" with ".txt" is returned as is.
    if (ToLowerAscii(path).find(ToLowerAscii(extension)) != std::string::npos)
        return path;
    return path + extension;
}

TExportResult WriteTextExport(const std::string &path, std::size_t count,
                              const std::function<std::string_view(std::size_t)> &lineAt)
{
    TAtomicFileWriter writer(path);
    for (std::size_t i = 0; i < count && writer.Opened(); ++i) {
        writer.Write(lineAt(i));
        writer.Write("\r\n");
    }
    const bool written = writer.Commit() == TFileWriteResult::Ok;
    return {written ? kExportOk : kExportCannotWrite, writer.ErrorNumber()};
}

}  // namespace skiffmark
