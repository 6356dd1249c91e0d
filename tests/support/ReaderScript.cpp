/*
 * Builds a shell command that runs a Python reader script from the test support folder with each
 * argument quoted. It captures everything the script prints, with standard error merged into
 * standard output, and counts the run as ok only on a zero exit. A separate helper undoes the
 * backslash escapes of a printed field.
 */
#include "support/ReaderScript.h"

#include <cstdio>
#include <sys/wait.h>

namespace skiffmark::test {

namespace {

// A word for the shell, quoted so that no character of it is read by the shell.
std::string ShellWord(const std::string &text)
{
    // Each single quote ends the quoted run, adds an escaped quote and reopens the run, so it's
    // becomes 'it'\''s'.
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

TReaderOutput RunReaderScript(const std::string &script, const std::vector<std::string> &arguments,
                              const std::string &path)
{
    TReaderOutput result;
    std::string command = "/usr/bin/python3 " + ShellWord(SKIFFMARK_TEST_SUPPORT_DIR "/" + script);
    for (const std::string &argument : arguments)
        command += " " + ShellWord(argument);
    command += " " + ShellWord(path) + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        result.text = "cannot run the reader";
        return result;
    }
    char buffer[65536];
    std::size_t read = 0;
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        result.text.append(buffer, read);
    const int status = pclose(pipe);
    // A script ended by a signal fails just as one that exits non-zero.
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

std::string UnescapeReaderField(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A trailing lone backslash is kept; any escaped character other than t, n or r stands for
        // itself, so a doubled backslash gives one.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out.push_back(next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next);
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace skiffmark::test
