// What the update jobs work with: the document's address, this build's
// identity, the network settings of the options, where the installer goes,
// and the limits that keep a hostile server from filling memory.
#pragma once

#include "core/crawl/HttpClient.h"
#include "core/crawl/SiteWalkerProxyOptions.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace skiffmark {

class TOptions;

// The installer is the download address + one of these: the first installs
// and starts the program again, the second installs without a restart.
inline constexpr const char *kInstallSuffix = ".run";
inline constexpr const char *kDownloadOnlySuffix = "_NR.run";

struct TUpdateSettings {
    std::string documentAddress;  // https only
    std::string displayName;      // the product line the document is searched for
    std::string releaseCode;      // this build's place in the release sequence
    int language = 0;             // 1: French release names
    std::string caFile;           // certificates trusted instead of the system's; empty: the system's
    std::string installerFolder;  // empty: DefaultInstallerFolder()
    TSiteWalkerProxyOptions proxy;
    std::string userAgent;
    int readTimeoutMs = 10000;
    std::size_t maxDocumentBytes = 1u << 20;
    std::size_t maxInstallerBytes = 256u << 20;
    // The jobs' pauses; null: real waits that a cancel cuts short. Tests
    // make them instant.
    std::function<void(std::chrono::milliseconds)> pause;
    // Makes the HTTP agent; null: the libcurl client of the walkers.
    THttpAgentFactory agentFactory;
};

// "R002": this build's release code.
std::string ThisReleaseCode();
// The maker's update document for this platform.
std::string DefaultUpdateDocumentAddress();
// Internal name, product label, " version " and the version with build.
std::string UpdateUserAgent();

// This build's settings, with the language and proxy of the options.
TUpdateSettings UpdateSettingsFromOptions(const TOptions &options);

// The program's folder when it can be written, otherwise the user's data
// folder (made when missing); with a trailing slash.
std::string DefaultInstallerFolder();

// "skiffmark-update-R003.run"; the id must be a valid release id.
std::string InstallerFileName(const std::string &releaseId);

}  // namespace skiffmark
