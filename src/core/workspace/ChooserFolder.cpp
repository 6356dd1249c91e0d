#include "workspace/ChooserFolder.h"

#include "config/Options.h"

#include <filesystem>

namespace skiffmark {

std::string FileChooserFolder(const TOptions &options)
{
    return options.String("FavoriteDir");
}

void RememberFolderOf(TOptions &options, const std::string &path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    options.SetParameter("FavoriteDir", folder);
}

} // namespace skiffmark
