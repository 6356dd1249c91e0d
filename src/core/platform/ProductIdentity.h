// Who makes the program and the name and version of its robot, as the About
// box, the Options and the robot's User-Agent show them.
#pragma once

#include <string>

namespace skiffmark {

inline constexpr const char *kRobotName = "Larkspan";
inline constexpr int kRobotMajorVersion = 3;
inline constexpr int kRobotMinorVersion = 21;
inline constexpr const char *kRobotCopyright = "Copyright (c) 2009-2026 Orvendel";
inline constexpr const char *kMakerWebSite = "https://www.orvendel.example/";

// "3.21": the minor version with at least two digits.
std::string RobotVersion();
// "Larkspan v3.21"
std::string RobotShortIdentity();

}  // namespace skiffmark
