// The main window's commands as actions, made and kept from the command table.
#pragma once

#include "gui/main/MainCommands.h"

#include <functional>

class QWidget;

namespace skiffmark {

class TResultPane;
struct TCommandStates;

// One action per command, owned by window, whose keys work whatever has the
// focus; triggering one runs its command.
void CreateCommandActions(QWidget &window, TCommandActionArray &actions, const std::function<void(TCommand)> &run);
// Captions and screen-tips: title and description (hint mode 0), title only (1) or none (2).
void RelabelCommandActions(const TCommandActionArray &actions, int hintMode);
// Enables the action as the session's state and the result pane allow.
void ApplyCommandState(const TCommandActionArray &actions, const TCommandRow &row, const TCommandStates &states,
                       const TResultPane &results);

}  // namespace skiffmark
