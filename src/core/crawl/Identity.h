// How the crawler presents itself: the robot's own User-Agent, or in furtive
// mode a random browser User-Agent and random referers.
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
// "Larkspan/3.21 (Skiffmark 3.7 https://www.orvendel.example/)"
std::string RobotUserAgent();

std::string RandomUserAgent();
std::string RandomReferer();

} // namespace skiffmark
