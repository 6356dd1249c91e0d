/*
 * Supplies the build's update identity and the settings the update jobs start from. The release
 * code and document address come from compile-time macros with built-in fallbacks.
 * UpdateSettingsFromOptions fills in the rest from the running program and its options.
 * DefaultInstallerFolder picks where installers are written.
 */
#include "core/update/UpdateSettings.h"

#include "core/config/Options.h"
#include "core/i18n/Messages.h"
#include "core/platform/ProcessInfo.h"
#include "core/platform/Version.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#ifndef SKIFFMARK_RELEASE_CODE
// Used only when the build defines no release code of its own.
#define SKIFFMARK_RELEASE_CODE "R002"
#endif
#ifndef SKIFFMARK_UPDATE_DOCUMENT
// Used only when the build defines no document address of its own.
#define SKIFFMARK_UPDATE_DOCUMENT "https://www.orvendel.example/update/linux/Skiffmark.xml"
#endif

namespace skiffmark {

std::string ThisReleaseCode()
{
    return SKIFFMARK_RELEASE_CODE;
}

std::string DefaultUpdateDocumentAddress()
{
    return SKIFFMARK_UPDATE_DOCUMENT;
}

std::string UpdateUserAgent()
{
    return std::string(kProductName) + " Online Updater version " + VersionWithBuild();
}

TUpdateSettings UpdateSettingsFromOptions(const TOptions &options)
{
    TUpdateSettings settings;
    settings.documentAddress = DefaultUpdateDocumentAddress();
    settings.displayName = DisplayName();
    settings.releaseCode = ThisReleaseCode();
    settings.language = CurrentLanguage();
    settings.proxy = TSiteWalkerProxyOptions::Create(options);
    settings.userAgent = UpdateUserAgent();
    return settings;
}

std::string DefaultInstallerFolder()
{
    const std::string programFolder = ProgramFolder();
    // The program's folder is chosen whenever the process may write to it.
    if (access(programFolder.c_str(), W_OK) == 0)
        return programFolder;
    std::string base;
    // Otherwise falls back to XDG_DATA_HOME, then HOME/.local/share, then the current folder; a
    // variable that is set but empty counts as unset.
    if (const char *data = std::getenv("XDG_DATA_HOME"); data && *data)
        base = data;
    else if (const char *home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = ".";
    const std::string folder = base + "/Orvendel/Skiffmark/";
    std::error_code error;
    // Errors from creating the folder or restricting it to its owner are ignored, and the path is
    // returned either way.
    std::filesystem::create_directories(folder, error);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 error);
    return folder;
}

std::string InstallerFileName(const std::string &releaseId)
{
    return "skiffmark-update-" + releaseId + ".run";
}

}  // namespace skiffmark
