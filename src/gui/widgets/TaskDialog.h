// The task dialog every alert of the application goes through: a title, an
// icon, a main instruction, a content text with line breaks and links,
// standard or command-link buttons, a verification check box, expandable
// details, a footer, and a progress bar that can close the dialog by itself.
#pragma once

#include "core/forms/UserInterface.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace skiffmark {

// A catalogue text for a label: "\n" written as two characters is a line
// break, "&&" one ampersand; HTML links are kept.
QString DialogText(const std::string &text);
// The same for a button, check box, tab or labelled field, where Qt would take
// a lone ampersand for a keyboard shortcut: the ampersands stay visible.
QString MnemonicText(const std::string &text);

class TTaskDialogWindow final : public QDialog {
    Q_OBJECT

public:
    explicit TTaskDialogWindow(const TTaskDialog &dialog, QWidget *parent = nullptr);

    // Text shown under a "details" toggle, folded at first.
    void SetExpandedText(const QString &text);
    void SetFooter(const QString &text);
    // A progress bar that follows progress() every tick; once progress()
    // passes 100 the dialog closes itself with OK.
    void SetProgressSource(std::function<int()> progress, int tickMilliseconds = 100);
    // A footer read again at every progress tick.
    void SetFooterSource(std::function<QString()> footer);

    TDialogAnswer Answer() const { return m_answer; }
    int exec() override;

signals:
    // A link of the content or the footer was clicked.
    void LinkActivated(const QString &address);

private:
    void AddStandardButtons(const TTaskDialog &dialog);
    void AddCommandButtons(const std::vector<std::string> &buttons);
    void Finish(int button);

    QVBoxLayout *m_body = nullptr;
    QVBoxLayout *m_buttonArea = nullptr;
    QLabel *m_footer = nullptr;
    QLabel *m_details = nullptr;
    QToolButton *m_detailsToggle = nullptr;
    QCheckBox *m_verification = nullptr;
    QProgressBar *m_progress = nullptr;
    QTimer *m_progressTimer = nullptr;
    std::function<int()> m_progressSource;
    std::function<QString()> m_footerSource;
    TDialogAnswer m_answer;
};

}  // namespace skiffmark
