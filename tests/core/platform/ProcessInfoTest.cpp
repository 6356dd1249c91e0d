/*
 * Tests ProcessThreadCount, which takes the number on a status file's Threads: line and gives -1
 * for a missing file, an empty one, no such line or a line without a number.
 */
#include "core/platform/ProcessInfo.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

TEST(ProcessInfoTest, ThreadCountIsMinusOneWhenTheProcessCannotBeRead)
{
    TTempDirectory folder;
    struct TCase {
        const char *name;
        const char *content;  // nullptr: no such file
        int threads;
    };
    const TCase cases[] = {
        {"no status file", nullptr, -1},
        {"empty status", "", -1},
        {"no thread line", "Name:\tskiffmark\nVmRSS:\t 1000 kB\n", -1},
        {"thread line without a number", "Name:\tskiffmark\nThreads:\t\n", -1},
        {"seven threads", "Name:\tskiffmark\nThreads:\t7\nVmRSS:\t 1000 kB\n", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each file is named after its case, so the missing-file case points at a path never
        // written.
        const std::string path = folder.File(std::string(c.name) + ".status");
        if (c.content)
            WriteWholeFile(path, c.content);
        EXPECT_EQ(ProcessThreadCount(path), c.threads);
    }
    EXPECT_GE(ProcessThreadCount(), 1);  // this very process
}

}  // namespace
