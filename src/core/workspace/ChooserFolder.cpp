/*
 * Keeps the choosers' start folder in FavoriteDir: the parent of the last chosen path, always
 * ending in a slash (an empty parent becomes "/").
 */
#include "core/workspace/ChooserFolder.h"

#include "core/config/Options.h"

#include <filesystem>

namespace skiffmark {

std::string FileChooserFolder(const TOptions &options)
{
    return options.String(Opt::FavoriteDir);
}

void RememberFolderOf(TOptions &options, const std::string &path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    options.SetParameter(Opt::FavoriteDir, folder);
}

}  // namespace skiffmark
