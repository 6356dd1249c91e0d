// What the system needs to know about the running process and the machine.
#pragma once

#include <cstdint>
#include <string>

namespace skiffmark {

struct TAffinityMasks {
    std::uint32_t process = 1;  // processors this process may run on
    std::uint32_t system = 1;   // every processor of the machine
    bool read = false;          // false when the masks could not be read (both are 1 then)
};

// Bit n stands for processor n; processors past 31 are left out, as the
// stored mask is a 32-bit value.
TAffinityMasks ReadAffinityMasks();

int ProcessorCount();

// Threads of this process, from its status file; -1 when it cannot be read.
int ProcessThreadCount(const std::string &statusFile = "/proc/self/status");

// Resident memory of this process in bytes, from /proc/self/status; 0 when unknown.
std::uint64_t ProcessResidentBytes();
std::uint64_t ProcessPeakResidentBytes();

// Folder of the running program file, with a trailing slash.
std::string ProgramFolder();

// True when the user's locale (LC_ALL, LC_MESSAGES, LANG) names French.
bool UserPrefersFrench();

}  // namespace skiffmark
