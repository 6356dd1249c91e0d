// The checks that run once the main window is on screen: screen resolution,
// a single processor, TLS support, the first start of a version, and the
// session opened again. The window gives the facts it alone knows; the
// dialogs go through the user interface and the options change here.
#pragma once

#include <functional>

namespace skiffmark {

class TOptions;
class TUserInterface;
class TWorkspace;

struct TStartupFacts {
    int screenWidth = 1280;
    int screenHeight = 1024;
    bool tlsAvailable = true;
};

// What the checks will do, read from the options before they change.
struct TStartupPlan {
    bool resolutionWarning = false;
    bool monoProcessorWarning = false;
    bool tlsError = false;
    bool silentUpdateCheck = false;    // the same version again, with updates checked at start
    bool firstStartOfVersion = false;  // first start after installing or updating
    bool openLastSession = false;
};

TStartupPlan PlanStartupChecks(const TOptions &options, const TStartupFacts &facts, bool hasRecentSession);

struct TStartupActions {
    std::function<void()> silentUpdateCheck;
    std::function<void()> afterInstallation;  // the step that ends with the What's-new box
};

// Runs the checks in their order and returns what they did.
TStartupPlan RunStartupChecks(TWorkspace &workspace, TOptions &options, TUserInterface &ui, const TStartupFacts &facts,
                              const TStartupActions &actions);

}  // namespace skiffmark
