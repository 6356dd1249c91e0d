/*
 * Builds a modal message dialog from a TTaskDialog description and reports which button ended it.
 * The constructor puts an icon beside a column of texts, command-link buttons, details and any
 * progress bar. Below that comes a band with a verification check box, an alert code and standard
 * buttons, then an optional footer. Each answer button calls Finish, which stores the answer,
 * stops the progress timer and closes the window. exec clears the answer before running and adds
 * the check box's state afterwards.
 */
#include "gui/widgets/TaskDialog.h"

#include "core/i18n/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace skiffmark {

QString DialogText(const std::string &text)
{
    // Turns the two characters backslash and n into a line break, and a doubled ampersand into
    // one, so "Save && close" becomes "Save & close".
    QString result = QString::fromStdString(text);
    result.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    result.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return result;
}

QString MnemonicText(const std::string &text)
{
    // Every ampersand is doubled again after DialogText, so a widget that reads & as a mnemonic
    // shows it literally: "A&B" comes out as "A&&B".
    return DialogText(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

namespace {

// Rich text for a label: line breaks become <br>, links stay links.
QString LabelHtml(const QString &text)
{
    // Text without a link is returned unchanged and shown as plain text, where line breaks already
    // show; only link text needs <br>.
    if (!text.contains(QLatin1String("<a ")))
        return text;
    QString html = text;
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

QLabel *MakeLabel(const QString &text, const char *objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setOpenExternalLinks(false);
    const QString html = LabelHtml(text);
    // The format follows the same test, so a label is rich text only when it holds a link, and
    // links are passed on through linkActivated rather than opened.
    label->setTextFormat(html.contains(QLatin1String("<a ")) ? Qt::RichText : Qt::PlainText);
    label->setText(html);
    return label;
}

QStyle::StandardPixmap IconOf(TDialogIcon icon)
{
    switch (icon) {
    case TDialogIcon::Warning: return QStyle::SP_MessageBoxWarning;
    case TDialogIcon::Error: return QStyle::SP_MessageBoxCritical;
    case TDialogIcon::Question: return QStyle::SP_MessageBoxQuestion;
    case TDialogIcon::Information: break;
    }
    return QStyle::SP_MessageBoxInformation;
}

}  // namespace

TTaskDialogWindow::TTaskDialogWindow(const TTaskDialog &dialog, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TaskDialog"));
    setWindowTitle(DialogText(dialog.title));
    setModal(true);
    setMinimumWidth(420);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *top = new QWidget(this);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(16, 16, 16, 12);
    topLayout->setSpacing(12);
    auto *icon = new QLabel(top);
    icon->setPixmap(style()->standardIcon(IconOf(dialog.icon)).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    topLayout->addWidget(icon, 0, Qt::AlignTop);
    // m_body gathers the instruction, content, command buttons, details section and progress bar,
    // top to bottom in the order they are added.
    m_body = new QVBoxLayout;
    m_body->setSpacing(8);
    topLayout->addLayout(m_body, 1);
    if (!dialog.instruction.empty()) {
        QLabel *instruction = MakeLabel(DialogText(dialog.instruction), "TaskInstruction", top);
        QFont font = instruction->font();
        font.setPointSizeF(font.pointSizeF() * 1.25);
        instruction->setFont(font);
        m_body->addWidget(instruction);
    }
    if (!dialog.content.empty()) {
        QLabel *content = MakeLabel(DialogText(dialog.content), "TaskContent", top);
        // A wrapped text reads at a width of its own, not at the narrowest
        // the layout would give it (long texts used to come out in a column).
        content->setMinimumWidth(std::min(520, std::max(400, content->fontMetrics().averageCharWidth() * 60)));
        connect(content, &QLabel::linkActivated, this, &TTaskDialogWindow::LinkActivated);
        m_body->addWidget(content);
    }
    outer->addWidget(top, 1);

    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("TaskButtonArea"));
    m_buttonArea = new QVBoxLayout(band);
    m_buttonArea->setContentsMargins(16, 10, 16, 10);
    if (!dialog.commandButtons.empty())
        AddCommandButtons(dialog.commandButtons);
    auto *row = new QHBoxLayout;
    if (!dialog.verificationText.empty()) {
        m_verification = new QCheckBox(DialogText(dialog.verificationText), band);
        m_verification->setObjectName(QStringLiteral("TaskVerification"));
        row->addWidget(m_verification);
    }
    row->addStretch(1);
    if (!dialog.alertCode.empty()) {
        auto *code = new QLabel(QString::fromStdString(dialog.alertCode), band);
        code->setObjectName(QStringLiteral("TaskAlertCode"));
        code->setEnabled(false);
        row->addWidget(code);
    }
    m_buttonArea->addLayout(row);
    // Command buttons and standard buttons exclude each other: once there is any command button,
    // no OK, Cancel, Yes or No is added.
    if (dialog.commandButtons.empty())
        AddStandardButtons(dialog);
    outer->addWidget(band);
    // The details go into the body above the band, while the footer is appended to the outer
    // layout below it.
    if (!dialog.details.empty())
        SetExpandedText(DialogText(dialog.details));
    if (!dialog.footer.empty())
        SetFooter(DialogText(dialog.footer));
}

void TTaskDialogWindow::AddStandardButtons(const TTaskDialog &dialog)
{
    auto *buttons = new QDialogButtonBox(this);
    // The captions in the interface's language, whatever Qt's own would be.
    auto add = [buttons](QDialogButtonBox::StandardButton button, int message) {
        buttons->addButton(button)->setText(QString::fromStdString(MessageText(message)));
    };
    // cancelOnly wins over yesNo; with neither set, a single OK button is shown.
    if (dialog.cancelOnly) {
        add(QDialogButtonBox::Cancel, 2);
    } else if (dialog.yesNo) {
        add(QDialogButtonBox::Yes, 6154);
        add(QDialogButtonBox::No, 6155);
    } else {
        add(QDialogButtonBox::Ok, 1);
    }
    connect(buttons, &QDialogButtonBox::clicked, this, [this, buttons](QAbstractButton *button) {
        switch (buttons->standardButton(button)) {
        case QDialogButtonBox::Yes: Finish(kAnswerYes); break;
        case QDialogButtonBox::No: Finish(kAnswerNo); break;
        case QDialogButtonBox::Cancel: Finish(kAnswerCancel); break;
        // Any button that is not Yes, No or Cancel counts as OK.
        default: Finish(kAnswerOK); break;
        }
    });
    m_buttonArea->addWidget(buttons);
}

void TTaskDialogWindow::AddCommandButtons(const std::vector<std::string> &captions)
{
    for (std::size_t i = 0; i < captions.size(); ++i) {
        // The first line is the caption, the rest its note.
        const QString text = DialogText(captions[i]);
        const int newline = text.indexOf(QLatin1Char('\n'));
        auto *button = new QCommandLinkButton(newline < 0 ? text : text.left(newline), this);
        if (newline >= 0)
            button->setDescription(text.mid(newline + 1).trimmed());
        // The i-th caption answers kFirstCommandButton + i, so callers identify it by its position
        // in the list.
        const int answer = kFirstCommandButton + static_cast<int>(i);
        connect(button, &QCommandLinkButton::clicked, this, [this, answer] { Finish(answer); });
        m_body->addWidget(button);
    }
}

void TTaskDialogWindow::SetExpandedText(const QString &text)
{
    // The toggle and label are made on the first call only, with the label hidden; later calls
    // just replace the text.
    if (!m_details) {
        m_detailsToggle = new QToolButton(this);
        m_detailsToggle->setObjectName(QStringLiteral("TaskDetailsToggle"));
        m_detailsToggle->setCheckable(true);
        m_detailsToggle->setArrowType(Qt::RightArrow);
        m_detailsToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_detailsToggle->setAutoRaise(true);
        m_detailsToggle->setText(DialogText(MessageText(Msg::MoreInformation)));
        m_details = MakeLabel(text, "TaskDetails", this);
        m_details->setVisible(false);
        connect(m_detailsToggle, &QToolButton::toggled, this, [this](bool shown) {
            m_details->setVisible(shown);
            m_detailsToggle->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
            m_detailsToggle->setText(DialogText(MessageText(shown ? Msg::HideInformation : Msg::MoreInformation)));
            // The window resizes to fit each time the details are shown or hidden.
            adjustSize();
        });
        m_body->addWidget(m_detailsToggle);
        m_body->addWidget(m_details);
    }
    m_details->setText(LabelHtml(text));
}

void TTaskDialogWindow::SetFooter(const QString &text)
{
    if (!m_footer) {
        m_footer = MakeLabel(text, "TaskFooter", this);
        connect(m_footer, &QLabel::linkActivated, this, &TTaskDialogWindow::LinkActivated);
        // layout() is the outer layout, so the footer lands below the button band.
        layout()->addWidget(m_footer);
        m_footer->setContentsMargins(16, 6, 16, 8);
    }
    m_footer->setText(LabelHtml(text));
}

void TTaskDialogWindow::SetProgressSource(std::function<int()> progress, int tickMilliseconds)
{
    m_progressSource = std::move(progress);
    // The bar and timer are created once; each call replaces the source and restarts the timer
    // with the new interval.
    if (!m_progress) {
        m_progress = new QProgressBar(this);
        m_progress->setRange(0, 100);
        m_body->addWidget(m_progress);
        m_progressTimer = new QTimer(this);
        connect(m_progressTimer, &QTimer::timeout, this, [this] {
            // Each tick reads the source, or 0 without one, and shows it clamped to 0 to 100. It
            // then refreshes the footer and ends the dialog with OK once the value passes 100, at
            // 101 for example.
            const int value = m_progressSource ? m_progressSource() : 0;
            m_progress->setValue(std::clamp(value, 0, 100));
            if (m_footerSource)
                SetFooter(m_footerSource());
            if (value > 100)
                Finish(kAnswerOK);
        });
    }
    m_progressTimer->start(tickMilliseconds);
}

void TTaskDialogWindow::SetFooterSource(std::function<QString()> footer)
{
    m_footerSource = std::move(footer);
    // The footer is set at once rather than on the next progress tick.
    if (m_footerSource)
        SetFooter(m_footerSource());
}

int TTaskDialogWindow::exec()
{
    // Clearing the answer first keeps a reused window from reporting the previous run's button or
    // check state.
    m_answer = TDialogAnswer();
    m_answer.button = kAnswerCancel;  // closed by the window's own button
    QDialog::exec();
    // The check box is read after the window has closed, whichever way it closed.
    if (m_verification)
        m_answer.verificationChecked = m_verification->isChecked();
    return m_answer.button;
}

void TTaskDialogWindow::Finish(int button)
{
    m_answer.button = button;
    // Stopping the timer keeps later ticks from calling Finish again while the dialog closes.
    if (m_progressTimer)
        m_progressTimer->stop();
    // Cancel and No close the dialog through reject; OK, Yes and every command button close it
    // through accept.
    if (button == kAnswerCancel || button == kAnswerNo)
        reject();
    else
        accept();
}

}  // namespace skiffmark
