// The main window's ribbon, built from the command table: its tabs and
// groups, the scanning mode lists, the rule lists' drop-down button, and the
// application menu with the recent sessions.
#pragma once

#include "gui/main/MainCommands.h"

#include <array>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QMainWindow;

namespace skiffmark {

class TMainDialogs;
class TOptions;
class TRibbonBar;
class TRibbonGroup;
class TWorkspace;
struct TCommandStates;
struct TRibbonGroupPlace;

class TMainRibbon final {
public:
    TMainRibbon(QMainWindow &window, TOptions &options, TWorkspace &workspace, const TCommandActionArray &actions,
                TMainDialogs &dialogs);

    void CreateApplicationMenu();
    void Relabel(int hintMode);
    // The parts that are no command of the table: the rule lists, the mode lists, the recent sessions.
    void ApplyStates(const TCommandStates &states);
    void RefreshRecentSessions();

    TRibbonBar *Bar() const { return m_ribbon; }

private:
    struct TModeList {
        QComboBox *list;
        QLabel *label;
        const char *option;
        int labelMessage;
        std::array<int, 3> messages;
    };

    TRibbonGroup *AddGroup(int tab, int message);
    void AddCommandGroup(int tab, const TRibbonGroupPlace &place);
    void AddModeGroup(int tab, const TRibbonGroupPlace &place);
    void AddRuleListGroup(int tab, const TRibbonGroupPlace &place);
    void FillModeList(const TModeList &mode);
    QAction *Action(TCommand command) const { return m_actions[static_cast<std::size_t>(command)]; }

    QMainWindow &m_window;
    TOptions &m_options;
    TWorkspace &m_workspace;
    const TCommandActionArray &m_actions;
    TMainDialogs &m_dialogs;
    TRibbonBar *m_ribbon = nullptr;
    std::vector<std::pair<TRibbonGroup *, int>> m_groupLabels;  // group, message
    std::vector<std::pair<int, int>> m_tabLabels;               // tab, message
    std::vector<TModeList> m_modeLists;
    std::vector<QAction *> m_launchers;
    QAction *m_rulesAction = nullptr;
    std::vector<QAction *> m_ruleActions;  // by rule list id
    QMenu *m_applicationMenu = nullptr;
    QListWidget *m_recentSessions = nullptr;
    QLabel *m_recentHeader = nullptr;
};

}  // namespace skiffmark
