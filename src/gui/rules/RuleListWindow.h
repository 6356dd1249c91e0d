// The rule list window: one rule list in four view styles, with the commands
// that add, edit, duplicate, delete, move and toggle its rules. Every change
// acts on the list at once; what may be done is RuleCommandStates'.
#pragma once

#include "core/rules/ManagedRegEx.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace skiffmark {

class TOptions;
class TRibbonBar;
class TRibbonGroup;
class TUserInterface;

class TRuleListWindow final : public QDialog {
    Q_OBJECT

public:
    TRuleListWindow(TOptions &options, TUserInterface &ui, QWidget *parent = nullptr);

    // Points the window at list; title "Regular expression manager - " and the caption.
    void SetList(TManagedRegEx &list, const QString &caption);
    void SetHelpHandler(std::function<void(int message, const QString &anchor)> help) { m_help = std::move(help); }
    // The editor the window opens; tests and screenshots drive it.
    void SetEditorHook(std::function<void(QDialog &)> hook) { m_editorHook = std::move(hook); }

    enum class TCommand {
        New,
        Modify,
        Delete,
        Copy,
        Up,
        Down,
        Activate,
        Count
    };
    QAction *Action(TCommand command) const { return m_actions[static_cast<int>(command)]; }
    int SelectedRow() const;
    void SelectRow(int row);
    void SetViewStyle(int style);  // 0 icons, 1 small icons, 2 list, 3 report
    QStandardItemModel *Model() const { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CreateActions();
    void Relabel();
    void Fill();
    void FillRow(int row);
    void RefreshStates();
    void ShowCount();
    void NewRule();
    void CopyRule();
    void ModifyRule();
    void DeleteRule();
    void MoveRule(int offset);
    void ToggleRule();

    TOptions &m_options;
    TUserInterface &m_ui;
    TManagedRegEx *m_list = nullptr;
    QString m_caption;
    std::function<void(int, const QString &)> m_help;
    std::function<void(QDialog &)> m_editorHook;

    QAction *m_actions[static_cast<int>(TCommand::Count)] = {};
    TRibbonBar *m_ribbon = nullptr;
    TRibbonGroup *m_management = nullptr;
    TRibbonGroup *m_quickEdit = nullptr;
    QStandardItemModel *m_model = nullptr;
    QStackedWidget *m_views = nullptr;
    QTreeView *m_report = nullptr;
    QListView *m_icons = nullptr;
    QLabel *m_statusText = nullptr;
    QToolButton *m_styleButtons[4] = {};
    int m_style = 3;
};

}  // namespace skiffmark
