// Any bytes as a session file: reading, the signature check and loading the
// description, the general settings and the sites into a fresh option store.
#include "FuzzEnvironment.h"

#include "core/config/Options.h"
#include "core/platform/Hive.h"
#include "core/platform/SecretStore.h"
#include "core/session/ZOLXManager.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace skiffmark;

// The distinct sites a reader hands over, in order: identical blocks are one site.
std::vector<TSessionSite> ReadSessionFile(const std::string &path, TOptions &options, int &code)
{
    TZOLXFileManager reader;
    code = reader.ReadFile(path);
    std::vector<TSessionSite> sites;
    if (code != kZOLXOk)
        return sites;
    reader.LoadSession(true, options, [&](const std::string &url, const TSiteWalkerCapabilities &settings, int, bool) {
        for (const auto &site : sites) {
            if (site.url == url && site.settings == settings)
                return;
        }
        sites.push_back({url, settings});
    });
    code = reader.ErrorCode();
    return sites;
}

bool SameSites(const std::vector<TSessionSite> &left, const std::vector<TSessionSite> &right)
{
    if (left.size() != right.size())
        return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i].url != right[i].url || !(left[i].settings == right[i].settings))
            return false;
    }
    return true;
}

bool WriteBytes(const std::string &path, const std::uint8_t *data, std::size_t size)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

// What was read, written back and read again, gives the same sites.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::SharedOptions();  // catalogues and language
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("skiffmark-fuzz-" + std::to_string(getpid()) + ".zolx")).string();
    if (!WriteBytes(path, data, size))
        return 0;
    auto hive = THive::OpenInMemory();
    TMemorySecretStore secrets;
    TOptions options(*hive, secrets, TOptionEnvironment());
    int code = kZOLXOk;
    const std::vector<TSessionSite> sites = ReadSessionFile(path, options, code);
    if (code == kZOLXOk || code == kZOLXRepaired) {
        TZOLXFileManager writer;
        if (writer.SaveToFile(path, sites, true, options) != kZOLXOk)
            fuzz::Fail("a session read could not be written back");
        int again = kZOLXOk;
        const std::vector<TSessionSite> reread = ReadSessionFile(path, options, again);
        // Values are written as they were read, so a repaired file may read as repaired again.
        if (!SameSites(reread, sites) || (again != kZOLXOk && again != code)) {
            std::fprintf(stderr, "read %zu sites, then %zu (code %d)\n", sites.size(), reread.size(), again);
            for (std::size_t i = 0; i < std::min(sites.size(), reread.size()); ++i)
                std::fprintf(stderr, "  [%s] [%s]%s\n", sites[i].url.c_str(), reread[i].url.c_str(),
                             sites[i].settings == reread[i].settings ? "" : " settings differ");
            fuzz::Fail("a session written back reads differently");
        }
    }
    std::remove(path.c_str());
    return 0;
}
