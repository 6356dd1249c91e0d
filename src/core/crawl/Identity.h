// How the crawler presents itself: the robot's own User-Agent, or in furtive
// mode a random browser User-Agent and random referers.
#pragma once

#include <string>

namespace skiffmark {

// "Larkspan/3.21 (Skiffmark 3.7 https://www.orvendel.example/)"
std::string RobotUserAgent();

std::string RandomUserAgent();
std::string RandomReferer();

}  // namespace skiffmark
