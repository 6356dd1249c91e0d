// The Options dialog's pages and controls as data: which option each control
// edits, with its kind, range and choices. The dialog's model lays them out;
// the option ranges read the same table, so a value the dialog could not set
// is refused everywhere.
#pragma once

#include <string>
#include <vector>

namespace skiffmark {

struct TOptionsPage {
    int tag;      // 1...15
    int panel;    // message id of its navigation panel
    int caption;  // button caption
    int note;     // text under the caption
    int header;   // the page's big label
    bool hidden;  // pages 11 and 14 are never shown
};

enum class TOptionControlKind {
    Check,       // a boolean option
    Spin,        // an integer in [minimum, maximum] by step
    ArrowSpin,   // the same, typing disabled
    Choice,      // an integer index into choices (message ids)
    Track,       // an integer track bar between the labels of choices[0] and choices[1]
    Text,        // a string option
    PortText,    // the proxy port, typed as text
    Password,    // the proxy password, never shown back
    Language,    // "English", "Français"
    DateFormat,  // four examples of the complete date
    Adaptive,    // AgentAdaptativeUse and AgentAdaptativeFactor as one list
    Processors,  // AffinityMask as sixteen boxes
    Protocols,   // AcceptedPrototypes check list
    Types,       // AcceptedTypes check list
    Command,     // a button that runs a command of the main window
    Note         // a text without an option
};

struct TOptionControl {
    int page;
    int section;  // message id of its section title
    TOptionControlKind kind;
    std::string option;  // option name; the command's name for Command
    int label = 0;       // message id; 0 none
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    std::vector<int> choices = {};  // message ids
};

const std::vector<TOptionsPage> &OptionsPages();
const std::vector<TOptionControl> &OptionsControls();
const TOptionsPage *FindOptionsPage(int tag);

}  // namespace skiffmark
