/*
 * Builds the options dialog from the catalogues of pages and controls. A navigation column holds
 * three tool-box panels of page buttons, and a stack holds one scrolling page per visible page
 * tag. Every widget reads and writes a TOptionsFormValues object, and only ApplyChanges writes
 * that object back into TOptions. Widgets are registered in m_controls by option name so that
 * Relabel, Load and ApplyEnabling can reach them later, and m_loading keeps Load's own widget
 * updates from being written back as edits. A blink timer can flash a frame around the processor
 * or thread settings after a run warning until the dialog closes.
 */
#include "gui/dialogs/OptionsDialog.h"

#include "core/config/Options.h"
#include "core/forms/UserInterface.h"
#include "core/i18n/Messages.h"
#include "core/platform/DateTime.h"
#include "core/platform/HttpLibrary.h"
#include "core/platform/ProductIdentity.h"
#include "core/platform/Version.h"
#include "gui/app/Brand.h"
#include "gui/main/Icons.h"
#include "gui/widgets/ColorScheme.h"
#include "gui/widgets/TaskDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <ctime>

namespace skiffmark {

namespace {

constexpr int kExpandedWidth = 940;  // the original 740 and 575, widened for the desktop font
// The width used while the navigation column is hidden.
constexpr int kCollapsedWidth = 680;
// Each tick toggles the frame, so one full on-and-off cycle takes 500 milliseconds.
constexpr int kBlinkMilliseconds = 250;

QString Text(int message)
{
    return DialogText(MessageText(message));
}

// Captions for widgets with a mnemonic, such as buttons and labels with a buddy; Text is used for
// plain text.
QString Button(int message)
{
    return MnemonicText(MessageText(message));
}

// Maps a page tag to its navigation and header icon; tags 6 and 8 share one icon, and any unknown
// tag gets "filter".
QString PageIcon(int tag)
{
    switch (tag) {
    case 1: return QStringLiteral("view-report");
    case 12: return QStringLiteral("open-session");
    case 13: return QStringLiteral("rule-list");
    case 2: return QStringLiteral("log-panel");
    case 3: return QStringLiteral("speed-high");
    case 4: return QStringLiteral("update");
    case 5: return QStringLiteral("website");
    case 6: return QStringLiteral("explore-site");
    case 7: return QStringLiteral("proto-web");
    case 8: return QStringLiteral("explore-site");
    case 9: return QStringLiteral("explore-page");
    case 10: return QStringLiteral("finder");
    default: return QStringLiteral("filter");
    }
}

// The page's header: its picture and description on a band shaded from the
// scheme's header colour to its window colour, the text in the scheme's own.
class THeaderBand final : public QWidget {
public:
    // The 56-pixel left margin keeps the text clear of the 40-pixel icon that paintEvent draws at
    // x 10. The caption is bold, a quarter larger than the default font and wraps.
    THeaderBand(int tag, QWidget *parent) : QWidget(parent), m_icon(CommandIcon(PageIcon(tag)))
    {
        setObjectName(QStringLiteral("PageHeader"));
        setMinimumHeight(52);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(56, 4, 8, 4);
        label = new QLabel(this);
        QFont big = label->font();
        big.setPointSizeF(big.pointSizeF() * 1.25);
        big.setBold(true);
        label->setFont(big);
        label->setWordWrap(true);
        layout->addWidget(label, 1);
        Recolour();
    }
    // The scheme's text colour, which outranks the dialog's label colour.
    void Recolour()
    {
        label->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: transparent; }").arg(SchemeColour("header-text").name()));
        // Also repaints the band, so the gradient picks up the scheme's current colours.
        update();
    }
    QLabel *label = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The gradient runs horizontally, from the header colour on the left to the header-end
        // colour on the right.
        QLinearGradient shade(rect().topLeft(), rect().topRight());
        shade.setColorAt(0, SchemeColour("header"));
        shade.setColorAt(1, SchemeColour("header-end"));
        painter.fillRect(rect(), shade);
        m_icon.paint(&painter, QRect(10, 6, 40, 40));
    }

private:
    QIcon m_icon;
};

QString SectionTitle(int message)
{
    // Indents section titles with three spaces.
    return QStringLiteral("   ") + Text(message);
}

}  // namespace

// The frame around the setting a run warning names: it blinks by drawing its
// border or not, always inside the same margins, so nothing around it moves.
class TBlinkFrame final : public QFrame {
public:
    explicit TBlinkFrame(QWidget *parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("BlinkFrame"));
        // Starts unlit, so the frame draws only the ordinary QFrame.
        setProperty("lit", false);
    }
    void SetLit(bool lit)
    {
        setProperty("lit", lit);
        update();
    }
    bool Lit() const { return property("lit").toBool(); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        if (!Lit())
            return;
        QPainter painter(this);
        painter.setPen(QPen(kBrandDark, 2));
        // A 2-pixel pen on a rectangle inset by one pixel stays within the widget's edge. The
        // users' 3-pixel layout margins keep the border clear of the controls inside.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

// The form values are built from the store, the system mask and whether TLS is available. Hidden
// pages get no stack entry, and m_stackIndex maps each visible tag to its index. The order at the
// end matters: Relabel needs every widget to exist, Load then fills in the values, and ShowPage
// and SetCollapsed fix the first page and the size.
TOptionsDialog::TOptionsDialog(TOptions &options, TUserInterface &ui, QWidget *parent)
    : QDialog(parent), m_options(options), m_ui(ui),
      m_values(std::make_unique<TOptionsFormValues>(options, options.SystemMask(), TlsAvailable()))
{
    setObjectName(QStringLiteral("OptionForm"));
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    body->addWidget(MakeNavigation());
    m_pages = new QStackedWidget(this);
    for (const TOptionsPage &page : OptionsPages()) {
        if (page.hidden)
            continue;
        m_stackIndex[page.tag] = m_pages->addWidget(MakePage(page));
    }
    body->addWidget(m_pages, 1);
    layout->addLayout(body, 1);

    auto *buttons = new QHBoxLayout;
    m_reset = new QPushButton(this);
    m_helpButton = new QToolButton(this);
    m_helpButton->setIcon(CommandIcon(QStringLiteral("help")));
    m_helpButton->setAutoRaise(true);
    m_ok = new QPushButton(this);
    m_close = new QPushButton(this);
    m_apply = new QPushButton(this);
    for (QPushButton *button : {m_reset, m_ok, m_close, m_apply})
        button->setAutoDefault(false);
    m_ok->setDefault(true);
    buttons->addWidget(m_reset);
    buttons->addWidget(m_helpButton);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_close);
    buttons->addWidget(m_apply);
    layout->addLayout(buttons);
    // OK closes the dialog only when the values apply; a rejected value keeps it open on the page
    // at fault.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (ApplyChanges())
            accept();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] { ApplyChanges(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { ResetOptions(); });
    connect(m_helpButton, &QToolButton::clicked, this, [this] {
        if (m_help)
            m_help();
    });
    auto *helpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(helpKey, &QShortcut::activated, m_helpButton, &QToolButton::click);

    // The timer runs only while Prepare has named a blink target; done stops it.
    m_blinkTimer = new QTimer(this);
    m_blinkTimer->setInterval(kBlinkMilliseconds);
    connect(m_blinkTimer, &QTimer::timeout, this, [this] { ToggleBlink(); });

    Relabel();
    Load();
    ShowPage(1);
    SetCollapsed(false);
}

TOptionsDialog::~TOptionsDialog() = default;

QWidget *TOptionsDialog::MakeNavigation()
{
    m_navigation = new QWidget(this);
    auto *layout = new QVBoxLayout(m_navigation);
    layout->setContentsMargins(0, 0, 0, 0);
    m_collapse = new QToolButton(m_navigation);
    m_collapse->setAutoRaise(true);
    connect(m_collapse, &QToolButton::clicked, this, [this] { SetCollapsed(!m_collapsed); });
    layout->addWidget(m_collapse, 0, Qt::AlignLeft);
    m_panels = new QToolBox(m_navigation);
    m_panels->setObjectName(QStringLiteral("OptionsNavigation"));
    m_panels->setMinimumWidth(210);
    // The three panels are built in this fixed order. Relabel and ShowPage use the same order to
    // turn a panel number into a tool-box index, so the three lists must stay in step.
    for (const int panel : {2003, 2000, 2004}) {
        auto *buttons = new QWidget(m_panels);
        auto *column = new QVBoxLayout(buttons);
        column->setContentsMargins(2, 2, 2, 2);
        column->setSpacing(2);
        for (const TOptionsPage &page : OptionsPages()) {
            if (page.panel != panel || page.hidden)
                continue;
            auto *button = new QToolButton(buttons);
            button->setCheckable(true);
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setIcon(CommandIcon(PageIcon(page.tag)));
            button->setIconSize(QSize(24, 24));
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setAutoRaise(true);
            // The tag is copied out so that each button's lambda shows its own page.
            const int tag = page.tag;
            connect(button, &QToolButton::clicked, this, [this, tag] { ShowPage(tag); });
            m_pageButtons[tag] = button;
            column->addWidget(button);
        }
        column->addStretch(1);
        m_panels->addItem(buttons, QString());
    }
    layout->addWidget(m_panels, 1);
    return m_navigation;
}

QWidget *TOptionsDialog::MakePage(const TOptionsPage &page)
{
    auto *widget = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *band = new THeaderBand(page.tag, widget);
    m_headers[page.tag] = band->label;
    layout->addWidget(band);
    auto *scroll = new QScrollArea(widget);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    // Controls are taken in catalogue order. Each time a control's section differs from the
    // previous control's, a bold title and a new section widget, indented 18 pixels, are started.
    auto *sections = new QVBoxLayout(content);
    int currentSection = 0;
    QWidget *section = nullptr;
    for (const TOptionControl &control : OptionsControls()) {
        if (control.page != page.tag)
            continue;
        if (control.section != currentSection) {
            currentSection = control.section;
            auto *title = new QLabel(content);
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
            m_sectionTitles.emplace_back(title, control.section);
            sections->addWidget(title);
            section = new QWidget(content);
            auto *rows = new QVBoxLayout(section);
            rows->setContentsMargins(18, 0, 0, 8);
            sections->addWidget(section);
        }
        AddControl(control, section);
    }
    sections->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    return widget;
}

// Creates the widget or widgets for one control inside section, whose layout MakePage made as a
// QVBoxLayout. Every widget is registered under the option name, so several may share a key. The
// enabling entries keep the address of the catalogue entry, which must therefore live as long as
// the dialog.
void TOptionsDialog::AddControl(const TOptionControl &control, QWidget *section)
{
    auto *rows = static_cast<QVBoxLayout *>(section->layout());
    const std::string option = control.option;
    // Puts field on a row after a label that is its buddy, and registers the label for Relabel. It
    // also registers both the label and the field for enabling, and the field under the option.
    // The row's parent is frameParent when one is given.
    auto labelled = [&](QWidget *field, QWidget *frameParent = nullptr) {
        auto *row = new QWidget(frameParent ? frameParent : section);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(row);
        label->setBuddy(field);
        field->setParent(row);
        m_labels.emplace_back(label, control.label);
        line->addWidget(label);
        line->addWidget(field);
        line->addStretch(1);
        m_enablingTargets.emplace_back(label, &control);
        m_enablingTargets.emplace_back(field, &control);
        m_controls.emplace(option, field);
        return row;
    };
    switch (control.kind) {
    case TOptionControlKind::Check: {
        auto *box = new QCheckBox(section);
        m_controls.emplace(option, box);
        m_enablingTargets.emplace_back(box, &control);
        connect(box, &QCheckBox::toggled, this, [this, option](bool on) {
            // While Load sets widgets, the handlers return early, so loaded values are not written
            // back as edits.
            if (m_loading)
                return;
            m_values->Set(option, on);
            Changed(option);
        });
        rows->addWidget(box);
        break;
    }
    case TOptionControlKind::Spin:
    case TOptionControlKind::ArrowSpin: {
        auto *spin = new QSpinBox;
        spin->setRange(control.minimum, control.maximum);
        spin->setSingleStep(control.step);
        spin->setMinimumWidth(90);
        // An arrow spin's text field is read-only, so only the arrows and the keys change its
        // value.
        if (control.kind == TOptionControlKind::ArrowSpin) {
            if (auto *edit = spin->findChild<QLineEdit *>())
                edit->setReadOnly(true);
        }
        connect(spin, &QSpinBox::valueChanged, this, [this, option](int value) {
            if (m_loading)
                return;
            m_values->Set(option, std::int32_t{value});
            Changed(option);
        });
        if (option == "ThreadsMax") {
            // The thread-count line carries the frame that blinks after the run warning.
            m_threadFrame = new TBlinkFrame(section);
            auto *inner = new QVBoxLayout(m_threadFrame);
            inner->setContentsMargins(3, 3, 3, 3);
            inner->addWidget(labelled(spin, m_threadFrame));
            rows->addWidget(m_threadFrame);
        } else {
            rows->addWidget(labelled(spin));
        }
        break;
    }
    case TOptionControlKind::Choice:
    case TOptionControlKind::Language:
    case TOptionControlKind::DateFormat:
    case TOptionControlKind::Adaptive: {
        auto *list = new QComboBox;
        // Language has two entries and DateFormat four; other kinds have one per catalogue choice.
        // Relabel fills in the entry texts.
        const int entries = control.kind == TOptionControlKind::Language     ? 2
                            : control.kind == TOptionControlKind::DateFormat ? 4
                                                                             : static_cast<int>(control.choices.size());
        for (int entry = 0; entry < entries; ++entry)
            list->addItem(QString());
        const TOptionControlKind kind = control.kind;
        connect(list, &QComboBox::currentIndexChanged, this, [this, option, kind](int index) {
            // An index of -1 comes from an emptied box and is ignored.
            if (m_loading || index < 0)
                return;
            // The adaptive choice goes through its own setter rather than an option value.
            if (kind == TOptionControlKind::Adaptive)
                m_values->SetAdaptiveChoice(index);
            else
                m_values->Set(option, std::int32_t{index});
            Changed(option);
        });
        rows->addWidget(labelled(list));
        break;
    }
    case TOptionControlKind::Track: {
        auto *group = new QGroupBox(section);
        auto *line = new QHBoxLayout(group);
        auto *left = new QLabel(group);
        auto *slider = new QSlider(Qt::Horizontal, group);
        auto *right = new QLabel(group);
        slider->setRange(control.minimum, control.maximum);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(1);
        slider->setPageStep(1);
        // The two catalogue choices label the slider's two ends; a track control needs at least
        // two choices, or at() throws.
        m_labels.emplace_back(left, control.choices.at(0));
        m_labels.emplace_back(right, control.choices.at(1));
        line->addWidget(left);
        line->addWidget(slider, 1);
        line->addWidget(right);
        group->setProperty("message", control.label);
        m_controls.emplace(option, slider);
        // The group is registered under the option name plus ":group", so Relabel can title it
        // apart from the slider.
        m_controls.emplace(option + ":group", group);
        m_enablingTargets.emplace_back(group, &control);
        connect(slider, &QSlider::valueChanged, this, [this, option](int value) {
            if (m_loading)
                return;
            m_values->Set(option, std::int32_t{value});
            Changed(option);
        });
        rows->addWidget(group);
        break;
    }
    case TOptionControlKind::Text:
    case TOptionControlKind::PortText:
    case TOptionControlKind::Password: {
        auto *edit = new QLineEdit;
        edit->setMinimumWidth(control.kind == TOptionControlKind::PortText ? 90 : 260);
        if (control.kind == TOptionControlKind::Password) {
            edit->setEchoMode(QLineEdit::Password);
            // textEdited fires only on typing, never on setText, so Load's clearing does not reach
            // the stored password. The password is kept untrimmed, while plain text fields are
            // trimmed.
            connect(edit, &QLineEdit::textEdited, this,
                    [this](const QString &text) { m_values->SetPassword(text.toStdString()); });
        } else if (control.kind == TOptionControlKind::PortText) {
            // The port is checked only when editing ends, through CheckPortText, rather than on
            // each key.
            connect(edit, &QLineEdit::editingFinished, this, [this] { CheckPortText(); });
        } else {
            connect(edit, &QLineEdit::textEdited, this,
                    [this, option](const QString &text) { m_values->Set(option, text.trimmed().toStdString()); });
        }
        rows->addWidget(labelled(edit));
        if (control.kind == TOptionControlKind::Password) {
            m_passwordNote = new QLabel(section);
            m_passwordNote->setWordWrap(true);
            QFont small = m_passwordNote->font();
            small.setItalic(true);
            m_passwordNote->setFont(small);
            rows->addWidget(m_passwordNote);
        }
        break;
    }
    case TOptionControlKind::Processors: {
        m_processorFrame = new TBlinkFrame(section);
        auto *frameLayout = new QVBoxLayout(m_processorFrame);
        frameLayout->setContentsMargins(3, 3, 3, 3);
        auto *group = new QGroupBox(m_processorFrame);
        group->setProperty("message", control.label);
        auto *grid = new QGridLayout(group);
        auto *text = new QLabel(group);
        m_labels.emplace_back(text, control.choices.at(0));
        grid->addWidget(text, 0, 0, 1, 4);
        // Lays out 16 boxes in a four-column grid below the caption. For example, cpu 6 goes to
        // row 1 + 6 / 4 = 2, column 6 % 4 = 2. The boxes are registered under one key in order, so
        // Control(option, cpu) finds box cpu. Their toggles do not call Changed.
        for (int cpu = 0; cpu < 16; ++cpu) {
            auto *box = new QCheckBox(group);
            m_controls.emplace(option, box);
            grid->addWidget(box, 1 + cpu / 4, cpu % 4);
            connect(box, &QCheckBox::toggled, this, [this, cpu](bool on) {
                if (m_loading)
                    return;
                m_values->SetProcessor(cpu, on);
            });
        }
        m_controls.emplace(option + ":group", group);
        frameLayout->addWidget(group);
        rows->addWidget(m_processorFrame);
        break;
    }
    case TOptionControlKind::Protocols:
    case TOptionControlKind::Types: {
        auto *label = new QLabel(section);
        m_labels.emplace_back(label, control.label);
        auto *list = new QListWidget(section);
        list->setMinimumHeight(220);
        m_controls.emplace(option, list);
        const bool protocols = control.kind == TOptionControlKind::Protocols;
        // Any change of check state sends the full list of states, in row order, to the values
        // object.
        connect(list, &QListWidget::itemChanged, this, [this, list, protocols] {
            if (m_loading)
                return;
            std::vector<bool> checked;
            for (int row = 0; row < list->count(); ++row)
                checked.push_back(list->item(row)->checkState() == Qt::Checked);
            if (protocols)
                m_values->SetProtocols(checked);
            else
                m_values->SetTypes(checked);
        });
        rows->addWidget(label);
        rows->addWidget(list);
        break;
    }
    case TOptionControlKind::Command: {
        auto *button = new QPushButton(section);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_controls.emplace(option, button);
        m_enablingTargets.emplace_back(button, &control);
        connect(button, &QPushButton::clicked, this, [this, option] {
            // Resetting notifications is handled here and then reloaded, so the widgets show the
            // cleared state. Any other command goes to the command handler by option name, and is
            // ignored when no handler is set.
            if (option == "ResetNotifications") {
                m_values->ResetNotifications();
                Load();
            } else if (m_command) {
                m_command(option);
            }
        });
        rows->addWidget(button, 0, Qt::AlignLeft);
        break;
    }
    case TOptionControlKind::Note: {
        auto *note = new QLabel(section);
        note->setWordWrap(true);
        note->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_controls.emplace(option, note);
        rows->addWidget(note);
        break;
    }
    }
}

// Returns the widget registered index-th under option, counting in the order of registration,
// since the multimap keeps equal keys in insertion order. For example, index 2 with three entries
// gives the third. It returns nullptr when there are too few entries.
QWidget *TOptionsDialog::Control(const std::string &option, int index) const
{
    auto range = m_controls.equal_range(option);
    for (auto it = range.first; it != range.second; ++it, --index) {
        if (index == 0)
            return it->second;
    }
    return nullptr;
}

QWidget *TOptionsDialog::BlinkFrame(TBlinkTarget target) const
{
    if (target == TBlinkTarget::Processors)
        return m_processorFrame;
    if (target == TBlinkTarget::Threads)
        return m_threadFrame;
    return nullptr;
}

// Sets every caption in the current language and then widens the navigation to fit.
void TOptionsDialog::Relabel()
{
    setWindowTitle(Text(Msg::Options));
    m_ok->setText(Text(Msg::OK));
    m_close->setText(Text(Msg::Close));
    m_apply->setText(Text(Msg::Apply));
    m_reset->setText(Text(Msg::ResetOptionsButton));
    m_helpButton->setToolTip(Text(Msg::OnlineHelp));
    const int panels[] = {2003, 2000, 2004};
    for (int index = 0; index < 3; ++index)
        m_panels->setItemText(index, Button(panels[index]));
    for (const TOptionsPage &page : OptionsPages()) {
        if (page.hidden)
            continue;
        // Each page button shows its caption and its note on two lines.
        m_pageButtons[page.tag]->setText(Button(page.caption) + QStringLiteral("\n") + Button(page.note));
        m_pageButtons[page.tag]->setToolTip(Text(page.note));
        m_headers[page.tag]->setText(Text(page.header));
    }
    for (const auto &[title, message] : m_sectionTitles)
        title->setText(SectionTitle(message));
    for (const auto &[label, message] : m_labels) {
        if (label && message)
            label->setText(label->buddy() ? Button(message) : Text(message));
    }
    for (const TOptionControl &control : OptionsControls()) {
        QWidget *widget = Control(control.option);
        // The kind test matters, because Control of a Processors option also returns a check box
        // (box 0), and box 0 gets its own caption below.
        if (auto *box = qobject_cast<QCheckBox *>(widget); box && control.kind == TOptionControlKind::Check)
            box->setText(Button(control.label));
        if (auto *button = qobject_cast<QPushButton *>(widget))
            button->setText(Button(control.label));
        if (auto *group = qobject_cast<QGroupBox *>(Control(control.option + ":group"))) {
            // The processor group title is padded with a space on each side.
            group->setTitle(control.kind == TOptionControlKind::Processors
                                ? QStringLiteral(" %1 ").arg(Button(control.label))
                                : Button(control.label));
        }
        if (auto *list = qobject_cast<QComboBox *>(widget)) {
            // Signals are blocked while the entry texts are replaced.
            const QSignalBlocker quiet(list);
            for (int entry = 0; entry < list->count(); ++entry) {
                QString text;
                if (control.kind == TOptionControlKind::Language)
                    text = entry == 0 ? QStringLiteral("English") : QStringLiteral("Fran\u00e7ais");
                else if (control.kind == TOptionControlKind::DateFormat)
                    text = QString::fromStdString(CompleteDateText(std::time(nullptr), entry, CurrentLanguage()));
                else
                    text = Text(control.choices.at(static_cast<std::size_t>(entry)));
                list->setItemText(entry, text);
            }
        }
        if (control.kind == TOptionControlKind::Processors) {
            // The catalogue holds the second bank in reverse order ("CPU 15" first).
            for (int cpu = 0; cpu < 16; ++cpu) {
                // For example, cpu 3 uses 2062, cpu 8 uses 2074 and cpu 15 uses 2067.
                const int message = cpu < 8 ? 2059 + cpu : 2067 + (15 - cpu);
                static_cast<QCheckBox *>(Control(control.option, cpu))->setText(Text(message).trimmed());
            }
        }
        if (auto *note = qobject_cast<QLabel *>(widget); note && control.kind == TOptionControlKind::Note) {
            if (control.option == "Version")
                note->setText(Text(Msg::NowExecuting) + QLatin1Char(' ') + QString::fromStdString(FullVersion()));
            else
                note->setText(Text(Msg::CrawlerUsedBy) + QString::fromLatin1(kRobotName) + QStringLiteral(" v") +
                              QString::fromStdString(RobotVersion()));
        }
    }
    m_passwordNote->setText(
        Text(m_options.SecretsPersistent() ? Msg::PasswordInSecretStore : Msg::PasswordForSessionOnly));
    m_collapse->setText(m_collapsed ? QStringLiteral("\u00bb") : QStringLiteral("\u00ab"));
    // The navigation as wide as its captions in this language, never cut.
    int widest = 0;
    for (const auto &[tag, button] : m_pageButtons)
        widest = std::max(widest, button->sizeHint().width());
    // The minimum is the widest page button, plus a scroll bar's width, plus 12 pixels.
    m_panels->setMinimumWidth(widest + m_panels->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12);
}

// Copies every value from the form values into its widget. The casts rely on the widget type that
// AddControl made for each kind. m_loading stays true throughout, so no handler writes back, and
// enabling is applied once at the end.
void TOptionsDialog::Load()
{
    m_loading = true;
    for (const TOptionControl &control : OptionsControls()) {
        QWidget *widget = Control(control.option);
        switch (control.kind) {
        case TOptionControlKind::Check:
            static_cast<QCheckBox *>(widget)->setChecked(m_values->Boolean(control.option));
            break;
        case TOptionControlKind::Spin:
        case TOptionControlKind::ArrowSpin:
            static_cast<QSpinBox *>(widget)->setValue(m_values->Integer(control.option));
            break;
        case TOptionControlKind::Track:
            static_cast<QSlider *>(widget)->setValue(m_values->Integer(control.option));
            break;
        case TOptionControlKind::Choice:
        case TOptionControlKind::Language:
        case TOptionControlKind::DateFormat:
            static_cast<QComboBox *>(widget)->setCurrentIndex(m_values->Integer(control.option));
            break;
        case TOptionControlKind::Adaptive:
            static_cast<QComboBox *>(widget)->setCurrentIndex(m_values->AdaptiveChoice());
            break;
        case TOptionControlKind::Text:
            static_cast<QLineEdit *>(widget)->setText(QString::fromStdString(m_values->String(control.option)));
            break;
        case TOptionControlKind::PortText:
            static_cast<QLineEdit *>(widget)->setText(QString::fromStdString(m_values->PortText()));
            break;
        case TOptionControlKind::Password: {
            auto *edit = static_cast<QLineEdit *>(widget);
            // The password field is always cleared. Its placeholder only says whether a password
            // is already stored.
            edit->clear();
            edit->setPlaceholderText(m_values->HasStoredPassword() ? Text(Msg::StoredPasswordUnchanged) : QString());
            break;
        }
        case TOptionControlKind::Processors:
            for (int cpu = 0; cpu < 16; ++cpu) {
                auto *box = static_cast<QCheckBox *>(Control(control.option, cpu));
                box->setChecked(m_values->ProcessorChecked(cpu));
                // Each processor box is also enabled or disabled from the values here, rather than
                // through ApplyEnabling.
                box->setEnabled(m_values->ProcessorEnabled(cpu));
            }
            break;
        case TOptionControlKind::Protocols:
        case TOptionControlKind::Types: {
            auto *list = static_cast<QListWidget *>(widget);
            const bool protocols = control.kind == TOptionControlKind::Protocols;
            const std::vector<TCheckItem> &items = protocols ? m_values->Protocols() : m_values->Types();
            const std::vector<bool> checked = protocols ? m_values->CheckedProtocols() : m_values->CheckedTypes();
            // The list is rebuilt from scratch. Its itemChanged signals arrive while m_loading is
            // set, so they are ignored.
            list->clear();
            for (std::size_t index = 0; index < items.size(); ++index) {
                auto *item = new QListWidgetItem(QString::fromStdString(items[index].caption), list);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                item->setCheckState(checked[index] ? Qt::Checked : Qt::Unchecked);
            }
            break;
        }
        case TOptionControlKind::Command:
        case TOptionControlKind::Note: break;
        }
    }
    m_loading = false;
    ApplyEnabling();
}

void TOptionsDialog::Changed(const std::string &option)
{
    if (option == "SiteSlow") {
        // Unchecking slow sites unchecks their adaptation.
        const QSignalBlocker quiet(Control("SiteSlowAdapt"));
        static_cast<QCheckBox *>(Control("SiteSlowAdapt"))->setChecked(m_values->Boolean(Opt::SiteSlowAdapt));
    }
    ApplyEnabling();
}

void TOptionsDialog::ApplyEnabling()
{
    // A widget is enabled only when the values allow its control and its option is not in the
    // disabled-command set.
    for (const auto &[widget, control] : m_enablingTargets)
        widget->setEnabled(m_values->Enabled(*control) && !m_disabledCommands.count(control->option));
}

void TOptionsDialog::SetCommandEnabled(const std::string &command, bool enabled)
{
    // The set ignores duplicates, so disabling a command twice and enabling it once leaves it
    // enabled.
    if (enabled)
        m_disabledCommands.erase(command);
    else
        m_disabledCommands.insert(command);
    ApplyEnabling();
}

void TOptionsDialog::CheckPortText()
{
    auto *edit = static_cast<QLineEdit *>(Control("ProxyPort"));
    const std::string text = edit->text().trimmed().toStdString();
    // Nothing happens when the text is unchanged or the values accept it. Otherwise the field is
    // restored and a warning is shown.
    if (text == m_values->PortText() || m_values->SetPortText(text))
        return;
    // The saved text comes back before the message, so that leaving the field
    // again does not ask twice.
    edit->setText(QString::fromStdString(m_values->PortText()));
    // The message says what a port may be: a number, and within its range.
    TTaskDialog dialog;
    dialog.title = MessageText(Msg::ProxyPortTitle);
    dialog.instruction = MessageText(Msg::ProxyPortTitle);
    // A text that is not a number gets both lines of the message; a number out of range gets only
    // the range line.
    dialog.content = PortTextProblem(text) == TPortTextProblem::NotANumber
                         ? MessageText(Msg::NumberExpected) + "\\n" + MessageText(Msg::PortRange)
                         : MessageText(Msg::PortRange);
    dialog.icon = TDialogIcon::Warning;
    m_ui.ShowTaskDialog(dialog);
}

void TOptionsDialog::Tell(int title, int instruction, int content, TDialogIcon icon)
{
    TTaskDialog dialog;
    dialog.title = MessageText(title);
    dialog.instruction = MessageText(instruction);
    dialog.content = MessageText(content);
    dialog.icon = icon;
    m_ui.ShowTaskDialog(dialog);
}

bool TOptionsDialog::ApplyChanges()
{
    // The port text is checked first, so a pending invalid port is reverted before the values are
    // applied.
    CheckPortText();
    const TApplyResult result = m_values->Apply(m_options);
    // Shows the page of the invalid value with a warning, focuses that field and returns false,
    // which keeps the dialog open.
    if (result == TApplyResult::BadProxyHost) {
        ShowPage(5);
        Tell(Msg::Options, Msg::ProxyAddressInvalid, Msg::ProxyAddressHint, TDialogIcon::Warning);
        if (QWidget *host = Control("ProxyServer"))
            host->setFocus();
        return false;
    }
    if (result == TApplyResult::BadRobotsToken) {
        ShowPage(8);
        Tell(Msg::Options, Msg::RobotsTokenInvalid, Msg::RobotsTokenHint, TDialogIcon::Warning);
        if (QWidget *token = Control("RobotsAgentToken"))
            token->setFocus();
        return false;
    }
    // In the new language when it changed, with the values as written, and
    // wide enough for its captions.
    Relabel();
    Load();
    SetCollapsed(m_collapsed);
    if (m_applied)
        m_applied();
    // Values that were not saved still return true, so OK closes the dialog after the error
    // message.
    if (result == TApplyResult::NotSaved)
        Tell(Msg::Options, Msg::OptionsNotSaved, Msg::OptionsNotSavedDetails, TDialogIcon::Error);
    return true;
}

// Asks for a yes-or-no confirmation, with the details as expanded text. Only Yes resets the store.
void TOptionsDialog::ResetOptions()
{
    TTaskDialog question;
    question.title = MessageText(Msg::Options);
    question.instruction = MessageText(Msg::ResetOptionsButton);
    question.content = MessageText(Msg::ConfirmResetOptions);
    question.icon = TDialogIcon::Question;
    question.yesNo = true;
    TTaskDialogWindow confirmation(question, this);
    confirmation.SetExpandedText(Text(Msg::ResetOptionsDetails));
    confirmation.exec();
    if (confirmation.Answer().button != kAnswerYes)
        return;
    m_options.ResetAllOptions();
    // New form values are built from the reset store before the widgets are loaded and the values
    // applied. The information message appears only when that apply succeeds.
    m_values = std::make_unique<TOptionsFormValues>(m_options, m_options.SystemMask(), TlsAvailable());
    Load();
    if (!ApplyChanges())
        return;
    Tell(Msg::Options, Msg::ResetOptionsTitle, Msg::OptionsReset, TDialogIcon::Information);
}

void TOptionsDialog::ShowPage(int tag)
{
    // An unknown or hidden tag is ignored, leaving the current page as it was.
    if (!m_stackIndex.count(tag))
        return;
    for (auto &[pageTag, button] : m_pageButtons)
        button->setChecked(false);
    m_currentPage = tag;
    // The page is assumed to exist in the catalogue, since its tag has a stack index.
    const TOptionsPage *page = FindOptionsPage(tag);
    const int panels[] = {2003, 2000, 2004};
    for (int index = 0; index < 3; ++index) {
        if (panels[index] == page->panel)
            m_panels->setCurrentIndex(index);
    }
    m_pageButtons[tag]->setChecked(true);
    m_pages->setCurrentIndex(m_stackIndex[tag]);
}

void TOptionsDialog::SetCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    m_panels->setVisible(!collapsed);
    m_collapse->setText(collapsed ? QStringLiteral("\u00bb") : QStringLiteral("\u00ab"));
    // Wide enough for the navigation and a page; within a screen of 1280 x 800.
    const int width = collapsed ? kCollapsedWidth : std::max(kExpandedWidth, m_panels->minimumWidth() + 720);
    resize(std::min(width, 1240), std::min(std::max(height(), 700), 740));
}

// Both frames start unlit. A page of 0 keeps the current page. The timer runs only when a blink
// target is named.
void TOptionsDialog::Prepare(const TOptionsOpening &opening)
{
    m_blink = opening.blink;
    for (TBlinkFrame *frame : {m_processorFrame, m_threadFrame})
        frame->SetLit(false);
    if (opening.page != 0)
        ShowPage(opening.page);
    SetCollapsed(opening.collapsed);
    if (m_blink != TBlinkTarget::None)
        m_blinkTimer->start();
    else
        m_blinkTimer->stop();
}

void TOptionsDialog::ToggleBlink()
{
    // Flips the lit state of the target frame on each tick; with no target, nothing changes.
    TBlinkFrame *frame = m_blink == TBlinkTarget::Processors ? m_processorFrame
                         : m_blink == TBlinkTarget::Threads  ? m_threadFrame
                                                             : nullptr;
    if (frame)
        frame->SetLit(!frame->Lit());
}

// Each showing rebuilds the form values from the store, so edits that were not applied are
// discarded. The header bands are found by their object name and recoloured for the current
// scheme, then every caption and value is refreshed.
void TOptionsDialog::showEvent(QShowEvent *event)
{
    // Shown again: the values of the store, in the current language.
    m_values = std::make_unique<TOptionsFormValues>(m_options, m_options.SystemMask(), TlsAvailable());
    for (QWidget *band : findChildren<QWidget *>(QStringLiteral("PageHeader")))
        static_cast<THeaderBand *>(band)->Recolour();
    Relabel();
    Load();
    QDialog::showEvent(event);
}

// Covers OK, Close and Escape alike: the blinking stops and both frames are unlit, so the next
// opening starts dark.
void TOptionsDialog::done(int result)
{
    m_blinkTimer->stop();
    for (TBlinkFrame *frame : {m_processorFrame, m_threadFrame})
        frame->SetLit(false);
    QDialog::done(result);
}

}  // namespace skiffmark
