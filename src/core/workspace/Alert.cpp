/*
 * Shows dialogs guarded by an option. ShowAlert returns the default answer at once when the
 * guarding option is off; otherwise it hands the dialog to ShowCheckedDialog. That function adds
 * the stop-showing box only while CheckForAlert is on, and afterwards stores the box's state,
 * inverted, in the guarding option.
 */
#include "core/workspace/Alert.h"

#include "core/config/Options.h"
#include "core/i18n/Messages.h"

namespace skiffmark {

TDialogAnswer ShowCheckedDialog(TUserInterface &ui, TOptions &options, TTaskDialog dialog, const char *guardingOption,
                                int verificationMessage, int onlyAfterAnswer)
{
    const bool checkForAlert = options.Boolean(Opt::CheckForAlert);
    if (checkForAlert)
        dialog.verificationText = MessageText(verificationMessage);
    const TDialogAnswer answer = ui.ShowTaskDialog(dialog);
    // With onlyAfterAnswer 0 any answer counts. Otherwise a ticked box is kept only when that very
    // button closed the dialog, and any other button leaves the option as it was.
    if (checkForAlert && (onlyAfterAnswer == 0 || answer.button == onlyAfterAnswer))
        options.SetParameter(guardingOption, !answer.verificationChecked);
    return answer;
}

TDialogAnswer ShowAlert(TUserInterface &ui, TOptions &options, TTaskDialog dialog, const char *guardingOption,
                        int verificationMessage, int defaultAnswer, int onlyAfterAnswer)
{
    if (!options.Boolean(guardingOption)) {
        TDialogAnswer answer;
        answer.button = defaultAnswer;
        return answer;
    }
    return ShowCheckedDialog(ui, options, std::move(dialog), guardingOption, verificationMessage, onlyAfterAnswer);
}

}  // namespace skiffmark
