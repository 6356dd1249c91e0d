#include "platform/ProcessInfo.h"

#include <cstdlib>
#include <fstream>
#include <sched.h>
#include <string_view>
#include <unistd.h>

namespace skiffmark {

namespace {

std::uint32_t LowMask(int processors)
{
    if (processors <= 0)
        return 1;
    if (processors >= 32)
        return 0xFFFFFFFFu;
    return (1u << processors) - 1u;
}

// Reads a "Name:   value kB" line of /proc/self/status.
std::uint64_t StatusField(std::string_view field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size(), field) == 0 && line.size() > field.size() && line[field.size()] == ':')
            return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return 0;
}

} // namespace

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
    masks.process = process == 0 ? 1 : process;
    masks.system = LowMask(ProcessorCount());
    masks.read = true;
    return masks;
}

int ProcessThreadCount()
{
    return static_cast<int>(StatusField("Threads"));
}

std::uint64_t ProcessResidentBytes()
{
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
        if (value && *value)
            return std::string_view(value).substr(0, 2) == "fr";
    }
    return false;
}

} // namespace skiffmark
