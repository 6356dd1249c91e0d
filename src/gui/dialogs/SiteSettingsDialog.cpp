/*
 * A dialog for one site's settings, or for several sites at once, laid out as four tabs whose
 * controls edit a TSiteFormValues built from copies of the request's sites clamped to the option
 * limits. The constructor builds the pages, then Relabel fills every text and choice list, then
 * Load puts the values into the controls with their signals blocked, and ApplyEnabling sets what
 * may be edited. After that, user edits write straight into m_values. A field on which the
 * selected sites differ shows as a mixed check box, a dash below a spin box's range, a choice with
 * no entry, or a dash in a slider's label. accept refuses an invalid robots token, and Finish
 * copies the URL and the results back into the request.
 */
#include "gui/dialogs/SiteSettingsDialog.h"

#include "core/config/Options.h"
#include "core/i18n/Messages.h"
#include "core/platform/HttpLibrary.h"
#include "core/text/Format.h"
#include "core/workspace/Alert.h"
#include "gui/main/Icons.h"
#include "gui/widgets/TaskDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace skiffmark {

namespace {

// What a field shows while the selected sites differ and the user left it alone.
const QString kDiffers = QStringLiteral("\u2013");

QString Text(int message)
{
    return DialogText(MessageText(message));
}

// Button passes the catalogue text through MnemonicText and serves captions that carry a keyboard
// mnemonic (tabs, buddy labels, check boxes, box titles), while Text serves plain texts.
QString Button(int message)
{
    return MnemonicText(MessageText(message));
}

// Read-only comes before every requested mode, so a read-only MultiSite request still gives
// ReadOnly; otherwise MultiSite comes before the Add/Edit choice.
TSiteFormMode ModeOf(const TSiteDialog &request)
{
    if (request.readOnly)
        return TSiteFormMode::ReadOnly;
    if (request.mode == TSiteDialogMode::MultiSite)
        return TSiteFormMode::MultiSite;
    return request.mode == TSiteDialogMode::Add ? TSiteFormMode::Add : TSiteFormMode::Edit;
}

// Editing a group shares the bulk-add picture with MultiSite; a value outside the enum gives an
// empty name.
QString ModePicture(TSiteFormMode mode, bool group)
{
    switch (mode) {
    case TSiteFormMode::Add: return QStringLiteral("add-site");
    case TSiteFormMode::Edit: return group ? QStringLiteral("bulk-add") : QStringLiteral("edit-site");
    case TSiteFormMode::MultiSite: return QStringLiteral("bulk-add");
    case TSiteFormMode::ReadOnly: return QStringLiteral("badge-lock");
    }
    return {};
}

// The picture of a URL history entry (its kind of address).
QString HistoryPicture(int picture)
{
    // The ranges map as follows: up to 0 gives no picture, 1–2 proto-web, 3–4 and 11 upward
    // file-doc, 5–8 file-dev, 9–10 file-web; for example, 7 gives file-dev.
    if (picture <= 0)
        return {};
    if (picture <= 2)
        return QStringLiteral("proto-web");
    if (picture <= 4 || picture >= 11)
        return QStringLiteral("file-doc");
    if (picture <= 8)
        return QStringLiteral("file-dev");
    return QStringLiteral("file-web");
}

// A single-site request becomes a one-element vector holding request.settings, and a group
// replaces it. Each element is a clamped copy, so the request stays unchanged until Finish, which
// writes results back by the same index.
std::vector<TSiteWalkerCapabilities> SitesOf(const TSiteDialog &request, const TSiteFormLimits &limits)
{
    std::vector<TSiteWalkerCapabilities> sites =
        request.group.empty() ? std::vector<TSiteWalkerCapabilities>{request.settings} : request.group;
    for (TSiteWalkerCapabilities &site : sites)
        ClampToLimits(site, limits);
    return sites;
}

}  // namespace

// m_startUrl reads m_group and m_values is built from m_limits, so both depend on those members
// being declared, and so initialised, earlier. For MultiSite or a group, the URL field shows the
// multiple-selection text instead of request.url.
TSiteSettingsDialog::TSiteSettingsDialog(TOptions &options, TUserInterface &ui, const TSiteDialog &request,
                                         QWidget *parent)
    : QDialog(parent), m_options(options), m_ui(ui), m_mode(ModeOf(request)), m_group(!request.group.empty()),
      m_startUrl(request.mode == TSiteDialogMode::MultiSite || m_group ? MessageText(Msg::MultipleSelection)
                                                                       : request.url),
      m_caption(request.caption), m_limits(TSiteFormLimits::FromOptions(options)),
      m_values(std::make_unique<TSiteFormValues>(SitesOf(request, m_limits), ProtocolItems(), FileTypeItems()))
{
    setObjectName(QStringLiteral("SiteForm"));
    // Wide enough for the protocol and file-type captions side by side.
    resize(820, 500);
    auto *layout = new QVBoxLayout(this);
    // The tab indexes 0–3 follow this order of addTab calls: Relabel sets the tab texts by index,
    // and accept jumps to index 3 for the politeness page.
    m_pages = new QTabWidget(this);
    m_pages->addTab(MakeMiscPage(), QString());
    m_pages->addTab(MakeCollectingPage(), QString());
    m_pages->addTab(MakeAdvancedPage(), QString());
    m_pages->addTab(MakePolitenessPage(), QString());
    layout->addWidget(m_pages, 1);

    auto *buttons = new QHBoxLayout;
    m_helpButton = new QPushButton(CommandIcon(QStringLiteral("help")), QString(), this);
    // Without auto-default, Enter stays with the OK button, which is the default.
    m_helpButton->setAutoDefault(false);
    connect(m_helpButton, &QPushButton::clicked, this, [this] {
        if (m_help)
            m_help();
    });
    // The help key clicks the button, so a single handler, m_help, serves both.
    auto *helpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(helpKey, &QShortcut::activated, m_helpButton, &QPushButton::click);
    buttons->addWidget(m_helpButton);
    buttons->addStretch(1);
    m_ok = new QPushButton(this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Relabel must run before Load: it fills each combo box's entries, and Load's setCurrentIndex
    // needs them in place.
    Relabel();
    Load();
    m_pages->setCurrentIndex(0);
}

TSiteSettingsDialog::~TSiteSettingsDialog() = default;

QWidget *TSiteSettingsDialog::MakeMiscPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    m_picture = new QLabel(page);
    m_picture->setFixedSize(48, 48);
    top->addWidget(m_picture, 0, Qt::AlignTop);
    auto *urlColumn = new QVBoxLayout;
    m_urlLabel = new QLabel(page);
    m_url = new QComboBox(page);
    m_url->setEditable(true);
    // NoInsert keeps Enter from adding the typed URL to the history entries.
    m_url->setInsertPolicy(QComboBox::NoInsert);
    m_url->setMinimumContentsLength(40);
    // The history completes in a list under the field, never inside what the user typed.
    m_url->completer()->setCompletionMode(QCompleter::PopupCompletion);
    m_url->completer()->setFilterMode(Qt::MatchContains);
    m_urlLabel->setBuddy(m_url);
    urlColumn->addWidget(m_urlLabel);
    urlColumn->addWidget(m_url);
    top->addLayout(urlColumn, 1);
    layout->addLayout(top);
    // Each section key is also the catalogue message of its box title (Relabel passes it to
    // Button), and every field whose section matches is placed in that box.
    for (const int section : {407, 408}) {
        auto *box = new QGroupBox(page);
        m_sections[section] = box;
        auto *rows = new QVBoxLayout(box);
        for (const TSiteFieldControl &control : SiteFormFields()) {
            if (control.section == section)
                rows->addWidget(MakeControl(control, box));
        }
        layout->addWidget(box);
    }
    layout->addStretch(1);
    return page;
}

QWidget *TSiteSettingsDialog::MakeCollectingPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QHBoxLayout(page);
    const struct {
        int section;
        QLabel **label;
        QListWidget **list;
    } kLists[] = {{2219, &m_protocolLabel, &m_protocols}, {2225, &m_typeLabel, &m_types}};
    for (const auto &entry : kLists) {
        auto *box = new QGroupBox(page);
        m_sections[entry.section] = box;
        auto *rows = new QVBoxLayout(box);
        *entry.label = new QLabel(box);
        *entry.list = new QListWidget(box);
        (*entry.list)->setUniformItemSizes(true);
        rows->addWidget(*entry.label);
        rows->addWidget(*entry.list, 1);
        layout->addWidget(box, 1);
    }
    // The row number is the protocol index because FillCheckList adds the items in the order of
    // m_values->Protocols(); its signal blocker keeps loading from writing back here.
    connect(m_protocols, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        m_values->SetProtocol(static_cast<std::size_t>(m_protocols->row(item)), item->checkState() == Qt::Checked);
    });
    connect(m_types, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        m_values->SetType(static_cast<std::size_t>(m_types->row(item)), item->checkState() == Qt::Checked);
    });
    return page;
}

QWidget *TSiteSettingsDialog::MakeAdvancedPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QGridLayout(page);
    int column = 0;
    for (const int section : {409, 410, 411}) {
        auto *box = new QGroupBox(page);
        m_sections[section] = box;
        auto *rows = new QVBoxLayout(box);
        for (const TSiteFieldControl &control : SiteFormFields()) {
            if (control.section == section)
                rows->addWidget(MakeControl(control, box));
        }
        rows->addStretch(1);
        // Walking and exploring side by side, the technologies below them.
        if (section == 411)
            layout->addWidget(box, 1, 0, 1, 2);
        else
            layout->addWidget(box, 0, column++);
    }
    // Row 2 holds no widget; its stretch takes the spare height, so the boxes stay at the top.
    layout->setRowStretch(2, 1);
    return page;
}

QWidget *TSiteSettingsDialog::MakePolitenessPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    auto *box = new QGroupBox(page);
    // The politeness page has one box; the robots token row goes in right after the RobotsMode
    // control.
    m_sections[2370] = box;
    auto *rows = new QVBoxLayout(box);
    for (const TSiteFieldControl &control : SiteFormFields()) {
        if (control.section != 2370)
            continue;
        rows->addWidget(MakeControl(control, box));
        if (control.field != TSiteField::RobotsMode)
            continue;
        // The token belongs with the mode: it chooses the robots.txt group obeyed.
        auto *row = new QWidget(box);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        m_robotsTokenLabel = new QLabel(row);
        m_robotsToken = new QLineEdit(row);
        m_robotsToken->setMinimumWidth(200);
        m_robotsTokenLabel->setBuddy(m_robotsToken);
        rowLayout->addWidget(m_robotsTokenLabel);
        rowLayout->addWidget(m_robotsToken);
        rowLayout->addStretch(1);
        rows->addWidget(row);
        // textEdited fires only on user edits, so Load's setText does not write back. The token is
        // stored trimmed.
        connect(m_robotsToken, &QLineEdit::textEdited, this,
                [this](const QString &text) { m_values->SetRobotsToken(text.trimmed().toStdString()); });
    }
    layout->addWidget(box);
    layout->addStretch(1);
    return page;
}

// Each kind registers its widget in m_controls by field; Spin, Choice and Track also register
// their label in m_labels, while a check box carries its own text. The caller adds the returned
// widget, or the row that holds it, and an unknown kind gives null.
QWidget *TSiteSettingsDialog::MakeControl(const TSiteFieldControl &control, QWidget *parent)
{
    const TSiteField field = control.field;
    switch (control.kind) {
    case TSiteFieldKind::Check: {
        auto *box = new QCheckBox(parent);
        m_controls[field] = box;
        connect(box, &QCheckBox::clicked, this, [this, box, field] {
            box->setTristate(false);  // a differing value, once clicked, is the user's
            m_values->Set(field, box->isChecked() ? 1 : 0);
            // Only a check box click re-runs ApplyEnabling, because a check can enable or disable
            // dependent fields.
            ApplyEnabling();
        });
        return box;
    }
    case TSiteFieldKind::Spin: {
        auto *row = new QWidget(parent);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(row);
        auto *spin = new QSpinBox(row);
        spin->setSingleStep(control.step);
        spin->setMinimumWidth(80);
        label->setBuddy(spin);
        rowLayout->addWidget(label);
        rowLayout->addWidget(spin);
        rowLayout->addStretch(1);
        m_labels[field] = label;
        m_controls[field] = spin;
        // Load shows a differing value as minimum − 1 with the dash as special text. The first
        // value at or above the minimum restores the real range and clears the dash: with a
        // minimum of 1 and a maximum of 10, a dash showing 0 and one step up gives 1, the range
        // becomes 1..10, and Set stores 1.
        connect(spin, &QSpinBox::valueChanged, this, [this, spin, control](int value) {
            if (value < control.minimum)
                return;  // the "differs" mark below the range
            spin->setRange(control.minimum, control.maximum);
            spin->setSpecialValueText(QString());
            m_values->Set(control.field, value);
        });
        return row;
    }
    case TSiteFieldKind::Choice: {
        auto *row = new QWidget(parent);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(row);
        auto *choice = new QComboBox(row);
        label->setBuddy(choice);
        rowLayout->addWidget(label);
        rowLayout->addWidget(choice);
        rowLayout->addStretch(1);
        m_labels[field] = label;
        m_controls[field] = choice;
        // activated fires only on user picks, so Load's and RelabelChoice's index changes do not
        // write back. The entry index is stored as the value itself, so entry order must match
        // value numbers.
        connect(choice, &QComboBox::activated, this, [this, field](int index) { m_values->Set(field, index); });
        return row;
    }
    case TSiteFieldKind::Track: {
        auto *row = new QWidget(parent);
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(row);
        auto *slider = new QSlider(Qt::Horizontal, row);
        // The slider's top comes from the option limits, not from control.maximum, and the tick
        // spacing and page step are derived from that same top.
        const int maximum = m_limits.MaximumOf(field);
        slider->setRange(0, maximum);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(TrackTickSpacing(maximum));
        slider->setPageStep(TrackPageStep(maximum));
        label->setBuddy(slider);
        rowLayout->addWidget(label);
        rowLayout->addWidget(slider);
        m_labels[field] = label;
        m_controls[field] = slider;
        // Each move stores the value and rewrites the label, which shows the number inside the
        // field's caption.
        connect(slider, &QSlider::valueChanged, this, [this, field](int value) {
            m_values->Set(field, value);
            ShowTrackLabel(field);
        });
        return row;
    }
    }
    return nullptr;
}

// These lookups give null when the field has no control or its control is of another kind, through
// qobject_cast.
QCheckBox *TSiteSettingsDialog::CheckBox(TSiteField field) const
{
    const auto found = m_controls.find(field);
    return found == m_controls.end() ? nullptr : qobject_cast<QCheckBox *>(found->second);
}

QSpinBox *TSiteSettingsDialog::SpinBox(TSiteField field) const
{
    const auto found = m_controls.find(field);
    return found == m_controls.end() ? nullptr : qobject_cast<QSpinBox *>(found->second);
}

QComboBox *TSiteSettingsDialog::ChoiceBox(TSiteField field) const
{
    const auto found = m_controls.find(field);
    return found == m_controls.end() ? nullptr : qobject_cast<QComboBox *>(found->second);
}

QSlider *TSiteSettingsDialog::TrackBar(TSiteField field) const
{
    const auto found = m_controls.find(field);
    return found == m_controls.end() ? nullptr : qobject_cast<QSlider *>(found->second);
}

QLabel *TSiteSettingsDialog::TrackLabel(TSiteField field) const
{
    const auto found = m_labels.find(field);
    return found == m_labels.end() ? nullptr : found->second;
}

void TSiteSettingsDialog::Relabel()
{
    // The caption is shown as is, not looked up in the catalogue.
    setWindowTitle(QString::fromStdString(m_caption));
    m_pages->setTabText(0, Button(Msg::SiteSettingsMiscTab));
    m_pages->setTabText(1, Button(Msg::CollectingTab));
    m_pages->setTabText(2, Button(Msg::AdvancedTab));
    m_pages->setTabText(3, Button(Msg::PolitenessTab));
    m_urlLabel->setText(Button(Msg::UrlLabel));
    // Every entry is a QGroupBox made by a page builder, so the static_cast holds.
    for (const auto &[message, section] : m_sections)
        static_cast<QGroupBox *>(section)->setTitle(Button(message) + QLatin1Char(' '));
    m_protocolLabel->setText(Text(Msg::AcceptedProtocolsLabel));
    m_typeLabel->setText(Text(Msg::AcceptedTypesLabel));
    // Track labels are left to ShowTrackLabel because their text includes the current value.
    for (const TSiteFieldControl &control : SiteFormFields()) {
        if (control.kind == TSiteFieldKind::Check)
            CheckBox(control.field)->setText(Button(control.label));
        else if (control.kind == TSiteFieldKind::Spin)
            m_labels[control.field]->setText(Button(control.label));
        else if (control.kind == TSiteFieldKind::Choice)
            RelabelChoice(control);
    }
    m_robotsTokenLabel->setText(Button(Msg::RobotsTokenLabel));
    m_ok->setText(Text(Msg::OK));
    m_cancel->setText(Text(Msg::Cancel));
    m_helpButton->setText(Text(Msg::OnlineHelp));
    m_picture->setPixmap(CommandIcon(ModePicture(m_mode, m_group)).pixmap(48, 48));
}

void TSiteSettingsDialog::FillCheckList(QListWidget *list, const std::vector<TCheckItem> &items, bool protocols)
{
    // Blocking signals keeps setCheckState from firing itemChanged and writing the loaded state
    // back into m_values.
    const QSignalBlocker quiet(list);
    list->clear();
    for (std::size_t index = 0; index < items.size(); ++index) {
        auto *item = new QListWidgetItem(QString::fromStdString(items[index].caption), list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        const TCheckState state = protocols ? m_values->ProtocolState(index) : m_values->TypeState(index);
        // A Mixed state, meaning the sites differ, shows as partially checked.
        item->setCheckState(state == TCheckState::Checked ? Qt::Checked
                            : state == TCheckState::Mixed ? Qt::PartiallyChecked
                                                          : Qt::Unchecked);
        item->setToolTip(QString::fromStdString(items[index].name));
    }
}

void TSiteSettingsDialog::Load()
{
    // The URL field: the history, with the start URL at its top when new.
    TMRHList &history = m_options.UrlHistory();
    const int start = history.IndexOf(m_startUrl);
    m_url->clear();
    for (int index = 0; index < history.Count(); ++index) {
        const QString picture = HistoryPicture(history.Picture(index));
        m_url->addItem(picture.isEmpty() ? QIcon() : CommandIcon(picture), QString::fromStdString(history.Item(index)));
    }
    // The edit text is set last, so the start URL shows whatever entry the index selected.
    m_url->setCurrentIndex(start);
    m_url->setEditText(QString::fromStdString(m_startUrl));

    for (const TSiteFieldControl &control : SiteFormFields()) {
        // An empty value means the selected sites differ on this field; each control kind then
        // shows its own "differs" form.
        const std::optional<int> value = m_values->Value(control.field);
        QWidget *widget = m_controls[control.field];
        const QSignalBlocker quiet(widget);
        if (auto *box = qobject_cast<QCheckBox *>(widget)) {
            box->setTristate(!value);
            box->setCheckState(!value ? Qt::PartiallyChecked : *value ? Qt::Checked : Qt::Unchecked);
        } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
            // The range reaches one below the minimum only while the value differs, to hold the
            // dash; the spin handler narrows it again.
            spin->setRange(value ? control.minimum : control.minimum - 1, control.maximum);
            spin->setSpecialValueText(value ? QString() : kDiffers);
            spin->setValue(value ? *value : control.minimum - 1);
        } else if (auto *choice = qobject_cast<QComboBox *>(widget)) {
            // A differing value shows as no entry until the user picks one.
            choice->setCurrentIndex(value ? *value : -1);
        } else if (auto *slider = qobject_cast<QSlider *>(widget)) {
            // A differing slider sits at 0, but its label shows the dash, because ShowTrackLabel
            // reads m_values and not the slider.
            slider->setValue(value.value_or(0));
            ShowTrackLabel(control.field);
        }
    }
    {
        const QSignalBlocker quiet(m_robotsToken);
        const std::optional<std::string> token = m_values->RobotsToken();
        m_robotsToken->setText(token ? QString::fromStdString(*token) : QString());
        // A differing token leaves the field empty with the dash as placeholder, and the token is
        // set only when the user types.
        m_robotsToken->setPlaceholderText(token ? QString() : kDiffers);
    }
    FillCheckList(m_protocols, m_values->Protocols(), true);
    FillCheckList(m_types, m_values->Types(), false);
    ApplyEnabling();
}

void TSiteSettingsDialog::ShowTrackLabel(TSiteField field)
{
    // The value fills the single argument of the label message, so 5 becomes "5" in the caption; a
    // differing value shows the dash.
    const std::optional<int> value = m_values->Value(field);
    const std::string shown = value ? std::to_string(*value) : kDiffers.toStdString();
    m_labels[field]->setText(MnemonicText(FormatText(MessageText(SiteFieldControl(field).label), {shown})));
}

void TSiteSettingsDialog::ApplyEnabling()
{
    // The URL is editable only when the mode allows it and the dialog is not editing a group.
    const TSiteFormButtons buttons = SiteFormButtons(m_mode);
    m_url->setEnabled(buttons.urlEnabled && !m_group);
    m_ok->setEnabled(buttons.okEnabled);
    m_cancel->setEnabled(buttons.cancelEnabled);
    for (const TSiteFieldControl &control : SiteFormFields()) {
        // A field needs both the mode's permission and the enabling from m_values; SSL also needs
        // TlsAvailable, and each label follows its control.
        bool enabled = buttons.controlsEnabled && m_values->DependentEnabled(control.field);
        if (control.field == TSiteField::SSL)
            enabled = enabled && TlsAvailable();
        m_controls[control.field]->setEnabled(enabled);
        if (const auto label = m_labels.find(control.field); label != m_labels.end())
            label->second->setEnabled(enabled);
    }
    m_robotsToken->setEnabled(buttons.controlsEnabled);
    m_robotsTokenLabel->setEnabled(buttons.controlsEnabled);
    // A disabled group box also disables its children, so with controls disabled the sections
    // switch off every field inside them.
    for (const auto &[message, section] : m_sections)
        section->setEnabled(buttons.controlsEnabled);
    m_urlLabel->setEnabled(buttons.controlsEnabled);
}

void TSiteSettingsDialog::ShowMultiSiteNotice()
{
    // The notice appears only in MultiSite mode and while the AlertOnMultiSite option is on; the
    // option's name goes to ShowAlert with it.
    if (m_mode != TSiteFormMode::MultiSite || !m_options.Boolean(Opt::AlertOnMultiSite))
        return;
    TTaskDialog notice;
    notice.title = m_caption;
    notice.instruction = MessageText(Msg::MultiSiteSettings);
    notice.content = MessageText(Msg::MultiSiteSettingsHint);
    notice.icon = TDialogIcon::Information;
    ShowAlert(m_ui, m_options, notice, "AlertOnMultiSite", 68);
}

void TSiteSettingsDialog::reject()
{
    // Escape and the Cancel button both end here, so while Cancel is disabled the dialog stays
    // open.
    if (m_cancel->isEnabled())
        QDialog::reject();
}

void TSiteSettingsDialog::accept()
{
    // With an invalid token the dialog switches to the politeness tab, warns, puts focus on the
    // token and stays open. The values are not copied here; Finish does that.
    if (!m_values->RobotsTokenValid()) {
        m_pages->setCurrentIndex(3);
        TTaskDialog warning;
        warning.title = m_caption;
        warning.instruction = MessageText(Msg::RobotsTokenInvalid);
        warning.content = MessageText(Msg::RobotsTokenHint);
        warning.icon = TDialogIcon::Warning;
        m_ui.ShowTaskDialog(warning);
        m_robotsToken->setFocus();
        return;
    }
    QDialog::accept();
}

void TSiteSettingsDialog::RelabelChoice(const TSiteFieldControl &control)
{
    auto *choice = static_cast<QComboBox *>(m_controls[control.field]);
    const QSignalBlocker quiet(choice);
    // The current index survives the clear and refill, with signals blocked. At construction it is
    // still −1, and Load sets it afterwards.
    const int current = choice->currentIndex();
    choice->clear();
    for (const int entry : control.choices)
        choice->addItem(Text(entry));
    choice->setCurrentIndex(current);
    m_labels[control.field]->setText(Button(control.label));
}

void TSiteSettingsDialog::Finish(bool accepted, TSiteDialog &request)
{
    // The URL is written back even when the dialog was cancelled or is read-only, but the settings
    // are written only on an accepted, editable dialog.
    request.url = m_url->currentText().toStdString();
    if (accepted && m_mode != TSiteFormMode::ReadOnly) {
        if (request.group.empty()) {
            request.settings = m_values->Result(0);
        } else {
            // Result(site) follows the order in which SitesOf copied the group, so each result
            // goes back to the same site.
            for (std::size_t site = 0; site < request.group.size(); ++site)
                request.group[site] = m_values->Result(site);
        }
    }
    // DropPlaceholder runs whatever the outcome.
    m_options.UrlHistory().DropPlaceholder();
}

}  // namespace skiffmark
