/*
 * Builds the modal editor for one row of a TManagedRegEx: a tab with the name, the enabled box,
 * the description and the author's contacts, and a tab with the coloured expression and a tester.
 * The dialog works on m_copy, a copy of the row taken at construction. Field signals write into
 * that copy as the user types, and only Store, run by OK, writes the row back through StoreRule,
 * so Cancel leaves the list unchanged. Load fills the widgets and applies the rule's permissions.
 * RunTester recompiles after every change and puts the error offset on the document, where
 * TExpressionHighlighter reads it.
 */
#include "gui/rules/RuleEditor.h"

#include "core/config/Options.h"
#include "core/forms/RuleEditing.h"
#include "core/i18n/Messages.h"
#include "core/regex/Regex.h"
#include "core/text/Format.h"
#include "gui/main/Icons.h"
#include "gui/widgets/TaskDialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace skiffmark {

namespace {

// Turns a message number into text prepared for a dialog; the captions and verdicts in this file
// go through it.
QString Text(int message)
{
    return DialogText(MessageText(message));
}

// Builds one highlight format. Bold, italic and underline default to off, so each kind names only
// the attributes it turns on.
QTextCharFormat Format(const char *colour, bool bold = false, bool italic = false, bool underline = false)
{
    QTextCharFormat format;
    format.setForeground(QColor(QString::fromLatin1(colour)));
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    format.setFontUnderline(underline);
    return format;
}

// The expression editor's colours: the traditional hues, darkened where
// needed to reach 4.5:1 against its background.
QTextCharFormat FormatOf(THighlight kind)
{
    // The colours are fixed strings chosen for the fixed page colour that the constructor gives
    // the expression editor.
    switch (kind) {
    case THighlight::Comment: return Format("#717171", true, true);
    case THighlight::Number: return Format("#0075C4", true);
    case THighlight::Class: return Format("#3F5DFF");
    case THighlight::Alternative: return Format("#A16300", true);
    case THighlight::LineSeparator: return Format("#B520E6", true);
    case THighlight::IteratorBraces: return Format("#7552BB", false, false, true);
    case THighlight::Iterator: return Format("#7552BB");
    case THighlight::Symbol: return Format("#15428B", true);
    case THighlight::Escape: return Format("#007E88", true);
    }
    // A kind not handled above gets a default format, which leaves its text in the editor's plain
    // colour.
    return {};
}

// Where the engine stops reading the expression, or -1 when it compiles.
int ErrorOffset(const QString &expression)
{
    // The whole expression is compiled only to learn whether it fails; the compiled result is
    // dropped.
    try {
        TRegex::Compile(expression.toStdString());
        return -1;
    } catch (const ERegexError &error) {
        // The engine's offset is capped at the expression's length, so an error reported past the
        // end still marks the end. For a 5-character expression, an offset of 9 becomes 5.
        return static_cast<int>(std::min<std::size_t>(error.Offset(), static_cast<std::size_t>(expression.size())));
    }
}

// A custom property set on the character format that carries the error underline, which tags that
// character as the error mark; UserProperty + 1 keeps it clear of Qt's own property numbers.
constexpr int kErrorProperty = QTextFormat::UserProperty + 1;

}  // namespace

TExpressionHighlighter::TExpressionHighlighter(QTextDocument *document) : QSyntaxHighlighter(document) {}

void TExpressionHighlighter::highlightBlock(const QString &text)
{
    // HighlightExpression reads UTF-8 and reports its spans in bytes, so the block is encoded once
    // and each byte offset is turned back into a character index.
    const QByteArray bytes = text.toUtf8();
    // Spans are in bytes; the block shows characters.
    auto characterAt = [&](std::size_t byte) {
        // Decodes the bytes before the offset and counts the characters they make. In "é(a", é
        // takes 2 bytes, so byte 2 maps to character 1. Offsets past the end are clamped to the
        // byte count.
        return QString::fromUtf8(bytes.constData(), static_cast<int>(std::min<std::size_t>(byte, bytes.size()))).size();
    };
    for (const THighlightSpan &span : HighlightExpression(std::string_view(bytes.constData(), bytes.size()))) {
        // Both ends are converted, so a span holding multibyte characters is shorter in characters
        // than in bytes.
        const int start = characterAt(span.start);
        setFormat(start, characterAt(span.start + span.length) - start, FormatOf(span.kind));
    }
    // The place the engine stopped at, in the whole expression.
    const int error = document()->property("errorOffset").toInt() - currentBlock().position();
    // errorOffset counts from the start of the whole document, while this block sees only its own
    // text. Subtracting the block's position gives the place within the block, and the mark is
    // drawn only when that place lies from 0 to the block's length. A block at position 10 with
    // offset 12 marks its third character.
    if (document()->property("errorOffset").toInt() >= 0 && error >= 0 && error <= text.size()) {
        // An offset equal to the block's length (the engine stopped at the end) is moved back onto
        // the last character, so there is something to underline. The character keeps its colour
        // and gains the red wave. In "ab(" an offset of 3 marks "(".
        QTextCharFormat mark = format(std::min<int>(error, std::max<int>(0, text.size() - 1)));
        mark.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        mark.setUnderlineColor(Qt::red);
        mark.setProperty(kErrorProperty, true);
        setFormat(std::min<int>(error, std::max<int>(0, text.size() - 1)), 1, mark);
    }
}

// The row is copied into m_copy here. The language is also fixed here, and it picks the French or
// English name and description columns for the whole life of the dialog.
TRuleEditor::TRuleEditor(TOptions &options, TUserInterface &ui, TManagedRegEx &list, int row, QWidget *parent)
    : QDialog(parent), m_options(options), m_ui(ui), m_list(list), m_row(row), m_copy(list.Row(row)),
      m_french(CurrentLanguage() == kLanguageFrench)
{
    setObjectName(QStringLiteral("RegExEditor"));
    resize(760, 460);
    // StashSessionClipboard is paired with RestoreSessionClipboard in done and in the destructor.
    m_clipboard.StashSessionClipboard(m_ui);
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);

    auto *misc = new QWidget(m_pages);
    auto *grid = new QGridLayout(misc);
    m_picture = new QLabel(misc);
    m_picture->setFixedSize(48, 48);
    grid->addWidget(m_picture, 0, 0, 2, 1, Qt::AlignTop);
    m_nameLabel = new QLabel(misc);
    m_name = new QLineEdit(misc);
    m_nameLabel->setBuddy(m_name);
    grid->addWidget(m_nameLabel, 0, 1);
    grid->addWidget(m_name, 0, 2, 1, 2);
    m_enabled = new QCheckBox(misc);
    grid->addWidget(m_enabled, 1, 2, 1, 2);
    m_descriptionLabel = new QLabel(misc);
    m_description = new QPlainTextEdit(misc);
    m_description->setMaximumHeight(80);
    grid->addWidget(m_descriptionLabel, 2, 1, 1, 3);
    grid->addWidget(m_description, 3, 1, 1, 3);
    m_authorLabel = new QLabel(misc);
    m_author = new QLineEdit(misc);
    grid->addWidget(m_authorLabel, 4, 1);
    grid->addWidget(m_author, 4, 2, 1, 2);
    m_mailLabel = new QLabel(misc);
    m_mail = new QLineEdit(misc);
    m_mailButton = new QToolButton(misc);
    m_mailButton->setIcon(CommandIcon(QStringLiteral("proto-mail")));
    grid->addWidget(m_mailLabel, 5, 1);
    grid->addWidget(m_mail, 5, 2);
    grid->addWidget(m_mailButton, 5, 3);
    m_webLabel = new QLabel(misc);
    m_web = new QLineEdit(misc);
    m_webButton = new QToolButton(misc);
    m_webButton->setIcon(CommandIcon(QStringLiteral("website")));
    grid->addWidget(m_webLabel, 6, 1);
    grid->addWidget(m_web, 6, 2);
    grid->addWidget(m_webButton, 6, 3);
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(2, 1);
    // Tab titles are left empty here; Relabel sets them together with every other caption.
    m_pages->addTab(misc, QString());

    auto *rule = new QWidget(m_pages);
    auto *ruleLayout = new QVBoxLayout(rule);
    m_toolBar = new QWidget(rule);
    auto *tools = new QHBoxLayout(m_toolBar);
    tools->setContentsMargins(0, 0, 0, 0);
    m_expression = new QPlainTextEdit(rule);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_expression->setFont(fixed);
    // A light page in every scheme, with dark text for what is not coloured.
    m_expression->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #F9F9FF; color: #1E2B3C; }"));
    m_expression->setMaximumHeight(110);
    // The highlighter is parented to the expression's document, so it lives as long as that
    // editor.
    m_highlighter = new TExpressionHighlighter(m_expression->document());
    // Each entry holds a caption message, an icon name and an action. Every action works on the
    // expression editor, and the help entry does nothing until SetHelpHandler has supplied a
    // handler.
    const struct {
        int caption;
        const char *icon;
        std::function<void()> run;
    } kTools[] = {
        {231, "paste", [this] { m_expression->paste(); }},
        {230, "copy", [this] { m_expression->copy(); }},
        {229, "cut", [this] { m_expression->cut(); }},
        {232, "speed-low", [this] { m_expression->undo(); }},
        {233, "speed-high", [this] { m_expression->redo(); }},
        {237, "help",
         [this] {
             if (m_help)
                 m_help(3232, QStringLiteral("basics"));
         }},
    };
    // Each entry becomes one auto-raised button, connected with this dialog as context, so the
    // lambdas stop with the dialog.
    for (const auto &tool : kTools) {
        auto *button = new QToolButton(m_toolBar);
        button->setIcon(CommandIcon(QString::fromLatin1(tool.icon)));
        button->setToolTip(Text(tool.caption));
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, tool.run);
        tools->addWidget(button);
    }
    tools->addStretch(1);
    ruleLayout->addWidget(m_toolBar);
    ruleLayout->addWidget(m_expression);
    auto *tester = new QGroupBox(rule);
    tester->setObjectName(QStringLiteral("Tester"));
    auto *testLayout = new QVBoxLayout(tester);
    m_testLabel = new QLabel(tester);
    m_testText = new QPlainTextEdit(tester);
    m_testText->setFont(fixed);
    m_testText->setMaximumHeight(70);
    m_verdict = new QLabel(tester);
    m_verdict->setObjectName(QStringLiteral("TestVerdict"));
    m_verdict->setWordWrap(true);
    m_verdict->setTextInteractionFlags(Qt::TextSelectableByMouse);
    testLayout->addWidget(m_testLabel);
    testLayout->addWidget(m_testText);
    testLayout->addWidget(m_verdict, 1);
    m_testTitle = nullptr;
    tester->setProperty("message", 6029);
    ruleLayout->addWidget(tester, 1);
    m_pages->addTab(rule, QString());
    layout->addWidget(m_pages, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(this);
    // Cancel never becomes the default, so Enter keeps going to OK even while Cancel has focus.
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // OK closes the dialog only when Store accepts the expression; after a refusal the dialog
    // stays open with the user's text intact.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (Store())
            accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The standard help key opens the same guide page as the toolbar's help button.
    auto *helpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(helpKey, &QShortcut::activated, this, [this] {
        if (m_help)
            m_help(3232, QStringLiteral("basics"));
    });

    // The columns are chosen once and captured by value in the lambdas below.
    const int nameColumn = m_french ? kColumnNAF : kColumnNAE;
    const int descriptionColumn = m_french ? kColumnCOF : kColumnCOE;
    // textEdited fires only when the user types, not on setText in Load, so loading does not
    // rewrite the copy. Each edit also refreshes the window title.
    connect(m_name, &QLineEdit::textEdited, this, [this, nameColumn](const QString &text) {
        m_copy[static_cast<std::size_t>(nameColumn)] = text.toStdString();
        UpdateTitle();
    });
    // QPlainTextEdit has no edit-only signal, so this also runs when Load sets the text. The
    // description is stored flattened to one line by OneLine.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this, descriptionColumn] {
        m_copy[static_cast<std::size_t>(descriptionColumn)] = OneLine(m_description->toPlainText().toStdString());
    });
    connect(m_author, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_copy[kColumnAU] = text.toStdString(); });
    // The mail and web buttons follow whether their field is empty, so a field cleared by the user
    // disables its button.
    connect(m_mail, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_copy[kColumnML] = text.toStdString();
        m_mailButton->setEnabled(!text.isEmpty());
    });
    connect(m_web, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_copy[kColumnWB] = text.toStdString();
        m_webButton->setEnabled(!text.isEmpty());
    });
    // The mail button puts "mailto:" before the field's text; the web button passes its field to
    // OpenAddress as typed.
    connect(m_mailButton, &QToolButton::clicked, this,
            [this] { m_ui.OpenAddress("mailto:" + m_mail->text().toStdString()); });
    connect(m_webButton, &QToolButton::clicked, this, [this] { m_ui.OpenAddress(m_web->text().toStdString()); });
    // The tester reruns after any change to the expression, the sample or the enabled box, since
    // each can change the verdict. The expression is not copied into m_copy here; Store reads it
    // from the widget.
    connect(m_expression, &QPlainTextEdit::textChanged, this, [this] { RunTester(); });
    connect(m_testText, &QPlainTextEdit::textChanged, this, [this] { RunTester(); });
    connect(m_enabled, &QCheckBox::toggled, this, [this] { RunTester(); });

    // Captions come first, then Load fills the fields, applies permissions, sets the title and
    // runs the tester once.
    Relabel();
    Load();
}

TRuleEditor::~TRuleEditor()
{
    // Restores the session clipboard also when the editor is destroyed without done having run.
    m_clipboard.RestoreSessionClipboard(m_ui);
}

void TRuleEditor::Relabel()
{
    m_pages->setTabText(0, MnemonicText(MessageText(Msg::RuleEditorMiscTab)));
    m_pages->setTabText(1, MnemonicText(MessageText(Msg::RuleEditorRuleTab)));
    m_nameLabel->setText(MnemonicText(MessageText(Msg::RuleColumn)) + QStringLiteral(" :"));
    m_enabled->setText(MnemonicText(MessageText(Msg::RuleEnabled)));
    m_descriptionLabel->setText(Text(Msg::DescriptionLabel));
    m_authorLabel->setText(Text(Msg::AuthorLabel));
    m_mailLabel->setText(Text(Msg::EmailLabel));
    m_webLabel->setText(Text(Msg::WebSiteLabel));
    m_mailButton->setToolTip(Text(Msg::SendEmailToAuthor));
    m_webButton->setToolTip(Text(Msg::GoToAuthorWebSite));
    // The group box has no member pointer, so it is found by the object name the constructor gave
    // it.
    if (auto *tester = findChild<QGroupBox *>(QStringLiteral("Tester")))
        tester->setTitle(MnemonicText(MessageText(Msg::TryIt)));
    m_testLabel->setText(Text(Msg::TestTextLabel));
    m_ok->setText(Text(Msg::OK));
    m_cancel->setText(Text(Msg::Cancel));
}

void TRuleEditor::Load()
{
    // Permissions come from the rule's type column (AT). They decide which fields are read-only,
    // whether the enabled box and the toolbar work, and which picture is shown.
    const TRulePermissions can = RulePermissions(m_copy[kColumnAT]);
    m_name->setText(QString::fromStdString(m_copy[m_french ? kColumnNAF : kColumnNAE]));
    m_description->setPlainText(QString::fromStdString(OneLine(m_copy[m_french ? kColumnCOF : kColumnCOE])));
    m_expression->setPlainText(QString::fromStdString(m_copy[kColumnRE]));
    m_author->setText(QString::fromStdString(m_copy[kColumnAU]));
    m_mail->setText(QString::fromStdString(m_copy[kColumnML]));
    m_web->setText(QString::fromStdString(m_copy[kColumnWB]));
    m_name->setReadOnly(!can.nameAndDescription);
    m_description->setReadOnly(!can.nameAndDescription);
    m_expression->setReadOnly(!can.expression);
    for (QLineEdit *field : {m_author, m_mail, m_web})
        field->setReadOnly(!can.author);
    m_enabled->setEnabled(can.enabledBox);
    // Only "1" in the EN column counts as enabled; any other value leaves the box unchecked.
    m_enabled->setChecked(m_copy[kColumnEN] == "1");
    m_toolBar->setEnabled(can.expression);
    // setText above does not emit textEdited, so the buttons' enabled state is set here from the
    // loaded text.
    m_mailButton->setEnabled(!m_mail->text().isEmpty());
    m_webButton->setEnabled(!m_web->text().isEmpty());
    // can.picture indexes these four icon names.
    static const char *const kPictures[] = {"badge-lock", "rule-list", "edit-site", "website"};
    m_picture->setPixmap(CommandIcon(QString::fromLatin1(kPictures[can.picture])).pixmap(48, 48));
    UpdateTitle();
    RunTester();
}

void TRuleEditor::UpdateTitle()
{
    // The title joins the rule type's label and the name as it stands in the field, with " - "
    // between them.
    setWindowTitle(Text(RulePermissions(m_copy[kColumnAT]).typeLabel) + QStringLiteral(" - ") + m_name->text());
}

void TRuleEditor::RunTester()
{
    const QString expression = m_expression->toPlainText();
    // The place where the expression stops compiling, marked in the editor.
    const int error = ErrorOffset(expression);
    // The document is rehighlighted when the offset changed, and also whenever there is an error.
    // An edit rehighlights only the changed block, so a mark in another block, or one whose
    // character moved while the offset stayed the same, would otherwise keep its old place. With
    // no error and no change, the rehighlight is skipped.
    if (m_expression->document()->property("errorOffset").toInt() != error || error >= 0) {
        // The offset is put on the document so highlightBlock can read it; -1 means no mark.
        m_expression->document()->setProperty("errorOffset", error);
        // The expression editor's signals are blocked while formats are redone, so any change
        // notice this raises does not run RunTester again.
        const QSignalBlocker quiet(m_expression);
        m_highlighter->rehighlight();
    }
    const std::string subject = m_testText->toPlainText().toStdString();
    // The rule as OK would store it, and whether the walk would use it.
    const TRuleTestResult result = TestRuleAsStored(expression.toStdString(), m_enabled->isChecked(), subject);
    // The kind of verdict; each colour scheme colours it.
    QString verdict;
    QString kind = QStringLiteral("plain");
    // Verdicts are tested in this order: an expression refused as empty, one that fails to
    // compile, an empty sample, the engine giving up, a match, and no match.
    if (result.refusedAsEmpty) {
        verdict = Text(Msg::EmptyRule);
        kind = QStringLiteral("error");
    } else if (!result.compiles) {
        verdict = DialogText(FormatText(MessageText(Msg::DoesNotCompile), {result.message}));
        kind = QStringLiteral("error");
    } else if (subject.empty()) {
        verdict.clear();
    } else if (result.gaveUp) {
        verdict = DialogText(FormatText(MessageText(Msg::EngineGaveUp), {result.message}));
        kind = QStringLiteral("warning");
    } else if (result.matches) {
        verdict = Text(Msg::Matches) + QLatin1Char('\n') +
                  DialogText(FormatText(MessageText(Msg::WholeMatch), {result.matched}));
        // Groups are numbered from 1, so groups[0] is shown as group 1.
        for (std::size_t group = 0; group < result.groups.size(); ++group)
            verdict += QLatin1Char('\n') +
                       DialogText(FormatText(MessageText(Msg::GroupMatch),
                                             {static_cast<std::int64_t>(group + 1), result.groups[group]}));
        kind = QStringLiteral("match");
    } else {
        verdict = Text(Msg::DoesNotMatch);
    }
    // The disabled note is added only to a verdict that is not empty, and it turns any kind,
    // "match" included, into "warning".
    if (result.disabled && !verdict.isEmpty()) {
        verdict += QLatin1Char('\n') + Text(Msg::RuleDisabled);
        kind = QStringLiteral("warning");
    }
    // The kind is a dynamic property that style sheets select on. Unpolish and polish make the
    // style read it again, and this is done only when the kind actually changed.
    if (m_verdict->property("verdict").toString() != kind) {
        m_verdict->setProperty("verdict", kind);
        m_verdict->style()->unpolish(m_verdict);
        m_verdict->style()->polish(m_verdict);
    }
    m_verdict->setText(verdict);
}

void TRuleEditor::Refuse(int instruction, int content)
{
    TTaskDialog refusal;
    refusal.title = MessageText(RulePermissions(m_copy[kColumnAT]).typeLabel);
    refusal.instruction = MessageText(instruction);
    // The rule's current name, as it stands in the field, fills the content message.
    refusal.content = FormatText(MessageText(content), {m_name->text().toStdString()});
    refusal.icon = TDialogIcon::Error;
    m_ui.ShowTaskDialog(refusal);
}

bool TRuleEditor::Store()
{
    // The checks look at what is stored: a trailing blank cut off must not
    // leave an expression that no longer compiles.
    const std::string text = m_expression->toPlainText().toStdString();
    // Empty and uncompilable expressions are refused with an error dialog, and nothing is written
    // to the list.
    switch (CheckRuleExpression(StoredExpression(text))) {
    case TRuleCheck::Empty: Refuse(Msg::EmptyRule, Msg::RuleHasNoExpression); return false;
    case TRuleCheck::Uncompilable: Refuse(Msg::UncompilableRule, Msg::RuleExpressionInvalid); return false;
    case TRuleCheck::Ok: break;
    }
    // The stored row starts from the working copy, so the edits the signals made to name,
    // description and author go with it.
    TRuleRow row = m_copy;
    row[kColumnRE] = StoredExpression(text);
    // The type column is taken from the list rather than the copy, so storing never changes the
    // rule's type.
    row[kColumnAT] = m_list.Cell(m_row, kColumnAT);
    // The enabled flag is stored as "1" or "0" from the box.
    row[kColumnEN] = m_enabled->isChecked() ? "1" : "0";
    m_list.StoreRule(m_row, row);
    return true;
}

void TRuleEditor::done(int result)
{
    // The clipboard is restored here before the base class closes the dialog, whichever way it
    // closes.
    m_clipboard.RestoreSessionClipboard(m_ui);
    QDialog::done(result);
}

}  // namespace skiffmark
