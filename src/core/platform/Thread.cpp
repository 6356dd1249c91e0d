/*
 * Starts detached POSIX threads set up from TThreadOptions. The stack size is rounded up to whole
 * pages and raised to at least PTHREAD_STACK_MIN, the affinity mask is cut down to the first 32
 * processors the process may already use, and the idle scheduling class is asked for explicitly.
 * When choosing that class is refused with EPERM, creation is retried inheriting the caller's
 * scheduling. The body is moved to the heap; ThreadEntry owns it once the thread runs, and it is
 * deleted here when creation fails.
 */
#include "core/platform/Thread.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace skiffmark {

namespace {

void *ThreadEntry(void *argument)
{
    // Taking ownership frees the body when it returns or throws.
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()> *>(argument));
    try {
        (*body)();
    } catch (...) {
        // A worker's body catches its own failures; nothing may escape a thread.
    }
    return nullptr;
}

std::size_t RoundToPages(std::size_t size)
{
    const long page = sysconf(_SC_PAGESIZE);
    // If the page size cannot be read, 4096 bytes is assumed.
    const std::size_t unit = page > 0 ? static_cast<std::size_t>(page) : 4096;
    // Rounds up to a whole number of pages: 5000 bytes with 4096-byte pages gives 8192.
    return (size + unit - 1) / unit * unit;
}

}  // namespace

bool StartDetachedThread(std::function<void()> body, const TThreadOptions &options, std::string &error)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        error = "cannot prepare a thread";
        return false;
    }
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (options.stackSize > 0)
        pthread_attr_setstacksize(&attributes,
                                  std::max<std::size_t>(RoundToPages(options.stackSize), PTHREAD_STACK_MIN));

    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Only processors the process may already run on are kept: mask 0x5 with processors 0 and 1
    // allowed leaves processor 0 alone.
    sched_getaffinity(0, sizeof(allowed), &allowed);
    for (int cpu = 0; cpu < 32; ++cpu) {
        // Bits beyond the machine's processors are ignored.
        if ((options.affinityMask >> cpu & 1u) && CPU_ISSET(cpu, &allowed))
            CPU_SET(cpu, &cpus);
    }
    // With no processor left, no affinity is set and the thread may run anywhere.
    if (CPU_COUNT(&cpus) > 0)
        pthread_attr_setaffinity_np(&attributes, sizeof(cpus), &cpus);

    if (options.idlePriority) {
        sched_param parameters{};
        parameters.sched_priority = 0;
        pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
        pthread_attr_setschedpolicy(&attributes, SCHED_IDLE);
        pthread_attr_setschedparam(&attributes, &parameters);
    }

    auto *argument = new std::function<void()>(std::move(body));
    pthread_t thread;
    int rc = pthread_create(&thread, &attributes, &ThreadEntry, argument);
    if (rc == EPERM && options.idlePriority) {
        // Without the right to choose the scheduling class, inherit ours.
        pthread_attr_setinheritsched(&attributes, PTHREAD_INHERIT_SCHED);
        // The same heap body is reused, since the failed call started no thread.
        rc = pthread_create(&thread, &attributes, &ThreadEntry, argument);
    }
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        // No thread owns the body on failure, so it is freed here.
        delete argument;
        error = std::strerror(rc);
        return false;
    }
    return true;
}

}  // namespace skiffmark
