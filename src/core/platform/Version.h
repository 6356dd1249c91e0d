// The program's version texts, derived from the file version a.b.c.d.
#pragma once

#include <string>

namespace skiffmark {

// "Skiffmark 3.7": the product name with major.minor; window captions, requests.
std::string DisplayName();
// "a.b.c"
std::string ShortVersion();
// "a.b.c / build d"
std::string VersionWithBuild();
// Internal name + " " + "a.b.c.d"; the value kept in the Version option.
std::string FullVersion();
// The legal copyright line of the program.
std::string CopyrightLine();

}  // namespace skiffmark
