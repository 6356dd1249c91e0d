/*
 * Gives windowless front-ends a progress dialog that polls every 20 ms until progress passes 100,
 * then answers OK.
 */
#include "core/forms/UserInterface.h"

#include <thread>

namespace skiffmark {

TDialogAnswer TUserInterface::ShowProgressDialog(const TProgressDialog &dialog)
{
    while (dialog.progress && dialog.progress() <= 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return {kAnswerOK, false};
}

}  // namespace skiffmark
