// Dialogs guarded by an "AlertOn..." option: when CheckForAlert is on they
// carry a box to stop showing them, and the option then follows the box.
#pragma once

#include "core/forms/UserInterface.h"

namespace skiffmark {

class TOptions;

// Shows dialog unless guardingOption is off (then returns defaultAnswer
// without asking). verificationMessage is the catalogue text of the box. With
// onlyAfterAnswer, the box counts only when the dialog ended with that answer.
TDialogAnswer ShowAlert(TUserInterface &ui, TOptions &options, TTaskDialog dialog, const char *guardingOption,
                        int verificationMessage, int defaultAnswer = kAnswerOK, int onlyAfterAnswer = 0);

// The same for a dialog shown whatever the option says (the run warnings
// test their option themselves): adds the box and updates the option.
TDialogAnswer ShowCheckedDialog(TUserInterface &ui, TOptions &options, TTaskDialog dialog, const char *guardingOption,
                                int verificationMessage, int onlyAfterAnswer = 0);

}  // namespace skiffmark
