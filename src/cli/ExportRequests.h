// What --export and --save ask for: parsed, checked before anything is walked
// or imported (so that a bad one costs no walk), then run at the end.
#pragma once

#include "cli/CliUserInterface.h"

#include <string>
#include <vector>

namespace skiffmark {
class TOptions;
class TWorkspace;
struct TStatusBar;
}  // namespace skiffmark

namespace skiffmark::cli {

struct TExport {
    std::string kind;
    std::vector<int> numbers;    // template, report, or report and template
    bool byteOrderMark = false;  // a CSV kind given "=bom"
    std::string target;          // the file as given, with the kind's extension added; the hand-off's folder
};

// KIND[=ARGUMENTS][:FILE], as --export takes it; false (and says why) when it is none.
bool ParseExport(const std::string &argument, TExport &item);
// An export that needs the sites only (an import can write it).
bool IsSiteExport(const TExport &item);
// The report and template numbers name what exists and the file can be
// written; false (and says why) otherwise.
bool CheckExport(const TOptions &options, const TExport &item);
// The file --save writes: path, with ".zolx" added unless it holds it.
std::string SessionTarget(const std::string &path);
// Whether a file can be written at path; false (and says why) otherwise.
bool CheckWritable(const std::string &path);
// Whether the hand-off can be written into the folder path (made when
// missing); false (and says why) otherwise.
bool CheckHandoffFolder(const std::string &path);
// Writes the export; a failure has shown its dialog, which names the file.
// tellLogLines: the lines the export added to the session log are printed too
// (when the log does not go to standard error already).
bool RunExport(TWorkspace &workspace, TCliUserInterface &ui, const TExport &item, bool tellLogLines);

// What a long operation has done so far, on standard error in steps of ten
// percent: exports and the opening of a session file.
class TBusyProgress {
public:
    explicit TBusyProgress(bool quiet) : m_quiet(quiet) {}

    // What the next lines are about: an export's kind and file, or a session file.
    void Begin(std::string label);
    void Show(const TWorkspace &workspace, const TStatusBar &bar);

private:
    bool m_quiet;
    std::string m_label;
    int m_shownTenth = -1;
};

}  // namespace skiffmark::cli
