/*
 * Builds the robot's version and identity strings from its header constants, padding the minor
 * version with zeros.
 */
#include "core/platform/ProductIdentity.h"

#include "core/text/StringUtil.h"

namespace skiffmark {

std::string RobotVersion()
{
    return std::to_string(kRobotMajorVersion) + "." + ZeroPadded(kRobotMinorVersion, 2);
}

std::string RobotShortIdentity()
{
    return std::string(kRobotName) + " v" + RobotVersion();
}

}  // namespace skiffmark
