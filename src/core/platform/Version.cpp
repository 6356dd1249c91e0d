#include "core/platform/Version.h"

#include "core/i18n/Messages.h"

namespace skiffmark {

namespace {

std::string Number(int value)
{
    return std::to_string(value);
}

}  // namespace

std::string DisplayName()
{
    return std::string(kProductName) + " " + Number(SKIFFMARK_VERSION_MAJOR) + "." + Number(SKIFFMARK_VERSION_MINOR);
}

std::string ShortVersion()
{
    return Number(SKIFFMARK_VERSION_MAJOR) + "." + Number(SKIFFMARK_VERSION_MINOR) + "." +
           Number(SKIFFMARK_VERSION_PATCH);
}

std::string VersionWithBuild()
{
    return ShortVersion() + " / build " + Number(SKIFFMARK_VERSION_BUILD);
}

std::string FullVersion()
{
    return std::string(kProductName) + " " + ShortVersion() + "." + Number(SKIFFMARK_VERSION_BUILD);
}

std::string CopyrightLine()
{
    return "Copyright (c) 2007-2026 Orvendel. All rights reserved.";
}

}  // namespace skiffmark
