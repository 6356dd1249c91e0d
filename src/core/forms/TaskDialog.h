// How a task dialog is described and answered: plain data that any layer
// may build, with no dependency of its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace skiffmark {

enum class TDialogIcon {
    Information,
    Warning,
    Error,
    Question
};

// Standard answers; command buttons answer kFirstCommandButton, +1, +2...
inline constexpr int kAnswerOK = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
inline constexpr int kFirstCommandButton = 100;

// A task dialog: a title, an instruction, a content text ("\n" two characters
// mean a line break), a six-character alert code, standard buttons or command
// buttons (first line the caption, the rest its note), an optional check box.
struct TTaskDialog {
    std::string alertCode;
    std::string title;
    std::string instruction;
    std::string content;
    TDialogIcon icon = TDialogIcon::Information;
    bool yesNo = false;                       // Yes and No instead of OK
    bool cancelOnly = false;                  // Cancel alone instead of OK (progress dialogs)
    std::vector<std::string> commandButtons;  // when not empty, replaces the standard buttons
    std::string verificationText;             // empty: no check box
    std::string footer;                       // empty: none
    std::string details;                      // empty: none; shown folded under "more informations"
};

// A task dialog with a progress bar that follows progress() and closes the
// dialog with OK once it passes 100; footer(), when set, is read as often.
struct TProgressDialog {
    TTaskDialog dialog;
    std::function<int()> progress;
    std::function<std::string()> footer;
};

struct TDialogAnswer {
    int button = kAnswerCancel;
    bool verificationChecked = false;
};

}  // namespace skiffmark
