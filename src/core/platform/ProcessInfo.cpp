/*
 * Reads facts about the running process and the machine from Linux sources: sysconf, the
 * scheduler's affinity set, /proc/self/status, the /proc/self/exe link and the locale variables.
 * Each query falls back to a fixed value (1, -1, 0, "./" or false) when its source cannot be read.
 */
#include "core/platform/ProcessInfo.h"

#include <cstdlib>
#include <fstream>
#include <sched.h>
#include <string_view>
#include <unistd.h>

namespace skiffmark {

namespace {

std::uint32_t LowMask(int processors)
{
    // A count of zero or less gives mask 1, and 32 or more sets every bit, because shifting a
    // 32-bit 1 by 32 is undefined. For example, 4 processors give 0b1111.
    if (processors <= 0)
        return 1;
    if (processors >= 32)
        return 0xFFFFFFFFu;
    return (1u << processors) - 1u;
}

// Reads a "Name:   value kB" line of a status file; false when there is none.
bool StatusField(const std::string &statusFile, std::string_view field, std::uint64_t &value)
{
    std::ifstream status(statusFile);
    std::string line;
    while (std::getline(status, line)) {
        // The name must be followed directly by a colon, so a longer field name that starts the
        // same way does not match.
        if (line.compare(0, field.size(), field) == 0 && line.size() > field.size() && line[field.size()] == ':') {
            char *end = nullptr;
            value = std::strtoull(line.c_str() + field.size() + 1, &end, 10);
            // Fails when strtoull consumed nothing after the colon. It skips the spaces before the
            // number and stops at " kB".
            return end != line.c_str() + field.size() + 1;
        }
    }
    return false;
}

std::uint64_t StatusField(std::string_view field)
{
    std::uint64_t value = 0;
    return StatusField("/proc/self/status", field, value) ? value : 0;
}

}  // namespace

int ProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

TAffinityMasks ReadAffinityMasks()
{
    TAffinityMasks masks;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return masks;
    std::uint32_t process = 0;
    for (int cpu = 0; cpu < 32; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            process |= 1u << cpu;
    }
    // When only processors past 31 are allowed, the low-32 set is empty, so it is reported as 1
    // and never reads as zero.
    masks.process = process == 0 ? 1 : process;
    masks.system = LowMask(ProcessorCount());
    masks.read = true;
    return masks;
}

int ProcessThreadCount(const std::string &statusFile)
{
    std::uint64_t threads = 0;
    return StatusField(statusFile, "Threads", threads) ? static_cast<int>(threads) : -1;
}

std::uint64_t ProcessResidentBytes()
{
    // The status file gives kB, so 2048 becomes 2097152 bytes.
    return StatusField("VmRSS") * 1024;
}

std::uint64_t ProcessPeakResidentBytes()
{
    return StatusField("VmHWM") * 1024;
}

std::string ProgramFolder()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return "./";
    std::string path(buffer, static_cast<std::size_t>(length));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

bool UserPrefersFrench()
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(name);
        // Only the first variable that is set and non-empty decides, so LC_ALL=C wins over
        // LANG=fr_FR.
        if (value && *value)
            return std::string_view(value).substr(0, 2) == "fr";
    }
    return false;
}

}  // namespace skiffmark
