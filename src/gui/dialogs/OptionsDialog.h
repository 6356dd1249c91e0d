// The Options dialog: a navigation bar of three panels of page buttons on the
// left, one page per topic on the right. Its controls edit the working copy
// of TOptionsFormValues, which decides the enabling and writes on Apply.
#pragma once

#include "core/forms/OptionsForm.h"
#include "core/forms/UserInterface.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QAbstractButton;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolBox;
class QToolButton;

namespace skiffmark {

class TBlinkFrame;
class TOptions;

class TOptionsDialog final : public QDialog {
    Q_OBJECT

public:
    TOptionsDialog(TOptions &options, TUserInterface &ui, QWidget *parent = nullptr);
    ~TOptionsDialog() override;

    // OpenOptions without the modal show: page 0 keeps the last page.
    void Prepare(const TOptionsOpening &opening);
    // The main window's commands the pages' buttons run ("About", "Update", "PurgeRecentSessions").
    void SetCommandHandler(std::function<void(const std::string &)> handler) { m_command = std::move(handler); }
    // Called after every Apply, so the main window follows the options.
    // A command the main window cannot run keeps its button disabled.
    void SetCommandEnabled(const std::string &command, bool enabled);
    void SetAppliedHandler(std::function<void()> handler) { m_applied = std::move(handler); }
    void SetHelpHandler(std::function<void()> help) { m_help = std::move(help); }

    // Apply as the button does; false when nothing could be applied.
    bool ApplyChanges();
    void ResetOptions();

    // For tests and screenshots.
    int CurrentPage() const { return m_currentPage; }
    void ShowPage(int tag);
    bool Collapsed() const { return m_collapsed; }
    TBlinkTarget Blink() const { return m_blink; }
    QWidget *Control(const std::string &option, int index = 0) const;
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *ApplyButton() const { return m_apply; }
    QPushButton *CloseButton() const { return m_close; }
    QPushButton *ResetButton() const { return m_reset; }
    QWidget *BlinkFrame(TBlinkTarget target) const;
    const TOptionsFormValues &Values() const { return *m_values; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QWidget *MakeNavigation();
    QWidget *MakePage(const TOptionsPage &page);
    void AddControl(const TOptionControl &control, QWidget *section);
    void Relabel();
    void Load();
    void ApplyEnabling();
    void SetCollapsed(bool collapsed);
    void CheckPortText();
    void ToggleBlink();
    void Changed(const std::string &option);
    // A task dialog of catalogue texts, owned by this window.
    void Tell(int title, int instruction, int content, TDialogIcon icon);

    TOptions &m_options;
    TUserInterface &m_ui;
    std::unique_ptr<TOptionsFormValues> m_values;
    std::function<void(const std::string &)> m_command;
    std::function<void()> m_applied;
    std::function<void()> m_help;
    int m_currentPage = 1;
    bool m_collapsed = false;
    bool m_loading = false;
    TBlinkTarget m_blink = TBlinkTarget::None;
    std::set<std::string> m_disabledCommands;

    QWidget *m_navigation = nullptr;
    QToolBox *m_panels = nullptr;
    QToolButton *m_collapse = nullptr;
    std::map<int, QToolButton *> m_pageButtons;  // by tag
    std::map<int, int> m_stackIndex;             // tag to stack index
    QStackedWidget *m_pages = nullptr;
    std::map<int, QLabel *> m_headers;  // by tag
    std::vector<std::pair<QLabel *, int>> m_sectionTitles;
    // Every control by option; several for the processors (0...15).
    std::multimap<std::string, QWidget *> m_controls;
    std::vector<std::pair<QWidget *, const TOptionControl *>> m_enablingTargets;
    std::vector<std::pair<QLabel *, int>> m_labels;
    QLabel *m_passwordNote = nullptr;
    TBlinkFrame *m_processorFrame = nullptr;
    TBlinkFrame *m_threadFrame = nullptr;
    QTimer *m_blinkTimer = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_reset = nullptr;
    QToolButton *m_helpButton = nullptr;
};

}  // namespace skiffmark
