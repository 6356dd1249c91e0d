// The rule editor: one rule's name, description, author fields, enabled flag
// and expression (coloured as typed), with a tester that matches a text as
// the walkers would. OK stores the working copy; what may be edited follows
// the rule's type.
#pragma once

#include "core/rules/ManagedRegEx.h"
#include "core/session/ZOLXManager.h"

#include <QDialog>
#include <QSyntaxHighlighter>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace skiffmark {

class TOptions;
class TUserInterface;

// Colours an expression by the categories of HighlightExpression.
class TExpressionHighlighter final : public QSyntaxHighlighter {
public:
    explicit TExpressionHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;
};

class TRuleEditor final : public QDialog {
    Q_OBJECT

public:
    TRuleEditor(TOptions &options, TUserInterface &ui, TManagedRegEx &list, int row, QWidget *parent = nullptr);
    ~TRuleEditor() override;

    void SetHelpHandler(std::function<void(int message, const QString &anchor)> help) { m_help = std::move(help); }

    // For tests and screenshots.
    QTabWidget *Pages() const { return m_pages; }
    QLineEdit *NameField() const { return m_name; }
    QPlainTextEdit *DescriptionField() const { return m_description; }
    QPlainTextEdit *ExpressionField() const { return m_expression; }
    QLineEdit *AuthorField() const { return m_author; }
    QCheckBox *EnabledBox() const { return m_enabled; }
    QPlainTextEdit *TestField() const { return m_testText; }
    QLabel *TestVerdict() const { return m_verdict; }
    QPushButton *OkButton() const { return m_ok; }
    // OK as the button does; false when the expression was refused.
    bool Store();

protected:
    void done(int result) override;

private:
    void Relabel();
    void Load();
    void UpdateTitle();
    void RunTester();
    void Refuse(int instruction, int content);

    TOptions &m_options;
    TUserInterface &m_ui;
    TManagedRegEx &m_list;
    int m_row;
    TRuleRow m_copy;
    bool m_french;
    TZOLXClipBoardManager m_clipboard;
    std::function<void(int, const QString &)> m_help;

    QTabWidget *m_pages = nullptr;
    QLabel *m_picture = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_name = nullptr;
    QCheckBox *m_enabled = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLabel *m_authorLabel = nullptr;
    QLineEdit *m_author = nullptr;
    QLabel *m_mailLabel = nullptr;
    QLineEdit *m_mail = nullptr;
    QToolButton *m_mailButton = nullptr;
    QLabel *m_webLabel = nullptr;
    QLineEdit *m_web = nullptr;
    QToolButton *m_webButton = nullptr;
    QWidget *m_toolBar = nullptr;
    QPlainTextEdit *m_expression = nullptr;
    TExpressionHighlighter *m_highlighter = nullptr;
    QLabel *m_testLabel = nullptr;
    QLabel *m_testTitle = nullptr;
    QPlainTextEdit *m_testText = nullptr;
    QLabel *m_verdict = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

}  // namespace skiffmark
