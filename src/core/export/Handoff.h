// "Seeds and URL filters": what a distributed crawler (Apache Nutch,
// StormCrawler) reads to go on with a session on many machines: a seed list
// (seeds.txt, the sites' start URLs, one a line) and a regex-urlfilter.txt
// (lines "+pattern" / "-pattern" for Java's regular expressions; the first
// pattern found in a URL decides, a URL none matches is dropped) made from
// the URL inclusion or exclusion list, the accepted protocols and the
// accepted file types of the session.
#pragma once

#include "core/session/ZOLXManager.h"

#include <cstddef>
#include <string>
#include <vector>

namespace skiffmark {

class TExtensionManager;
class TManagedRegEx;

inline constexpr const char *kHandoffSeedFile = "seeds.txt";
inline constexpr const char *kHandoffFilterFile = "regex-urlfilter.txt";

struct THandoffSession {
    // The sites in list order: their URLs are the seeds, their accepted
    // protocols and types (the union over the sites) the filter's.
    std::vector<TSessionSite> sites;
    int urlFilterMode = 0;  // FinderURLIEMode: 1 inclusion, 2 exclusion, else none
    const TManagedRegEx *urlInclusion = nullptr;
    const TManagedRegEx *urlExclusion = nullptr;
    const TExtensionManager *catalogue = nullptr;
    std::string origin;  // what the session is called, for the file's first line
};

// A rule written as a comment, for the caller to tell the user.
struct THandoffSkippedRule {
    std::string name;
    std::string expression;
    std::string reason;
};

struct THandoffSummary {
    std::size_t seeds = 0;
    std::size_t rulesWritten = 0;
    std::vector<THandoffSkippedRule> rulesSkipped;
};

// The seed list: each site URL once, in list order, LF after each.
std::string HandoffSeedList(const THandoffSession &session, THandoffSummary *summary = nullptr);

// The filter file's text (LF line ends).
std::string HandoffUrlFilter(const THandoffSession &session, THandoffSummary *summary = nullptr);

// What could not be written, and the system's reason (errno).
struct THandoffProblem {
    int errorNumber = 0;
    std::string path;  // the folder, or the file in it
};

// Writes both files into directory (made when missing), each whole or not at
// all, and neither unless both can be; kExportOk, or kExportCannotWrite with
// what failed in problem.
int WriteHandoff(const std::string &directory, const THandoffSession &session, THandoffSummary *summary = nullptr,
                 THandoffProblem *problem = nullptr);

// Whether WriteHandoff could write into directory (a folder that exists and
// takes both files, or one that can be made); errorNumber 0 when it can.
THandoffProblem CheckHandoffCanBeWritten(const std::string &directory);

}  // namespace skiffmark
