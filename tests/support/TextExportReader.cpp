/*
 * Runs a Python script through popen to read a CSV or JSON Lines export back and parses its
 * standard output as ordered JSON. A failed start, a nonzero exit or output that is not JSON
 * leaves ok false, with a reason in error.
 */
#include "support/TextExportReader.h"

#include <cstdio>
#include <sys/wait.h>

namespace skiffmark::test {

namespace {

TTextExportRead Read(const char *kind, const std::string &path)
{
    TTextExportRead read;
    const std::string command =
        "/usr/bin/python3 " SKIFFMARK_TEST_SUPPORT_DIR "/read_text_export.py " + std::string(kind) + " '" + path + "'";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        read.error = "cannot run the reader";
        return read;
    }
    std::string output;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, got);
    const int status = pclose(pipe);
    // A nonzero exit puts the script's standard output, not its standard error, into error, since
    // popen in read mode captures only standard output.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        read.error = output;
        return read;
    }
    read.records = nlohmann::ordered_json::parse(output, nullptr, false);
    read.ok = !read.records.is_discarded();
    if (!read.ok)
        read.error = "the reader's output is not JSON";
    return read;
}

}  // namespace

TTextExportRead ReadCsvWithPython(const std::string &path)
{
    return Read("csv", path);
}

TTextExportRead ReadJsonLinesWithPython(const std::string &path)
{
    return Read("jsonl", path);
}

}  // namespace skiffmark::test
