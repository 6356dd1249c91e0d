/*
 * Builds the export wizard window around a TExportWizardState, which decides the page, the rows,
 * the selection and the button states. This code turns the state's answers into widgets and passes
 * user actions back to it. Two pages sit in a stack below a title band that holds the description,
 * a picture and a help button: the report list at index 0 and the template list at index 1. Each
 * action (Previous, Next, a selection, a double click or relisting) first updates the state and
 * then calls ShowState, which redraws the band, the page and the buttons. Each list item stores
 * its row in the state's list under kRowRole, so a selection maps back to the state whether or not
 * the list is grouped.
 */
#include "gui/dialogs/ExportWizardDialog.h"

#include "core/config/HTFSpec.h"
#include "core/i18n/Messages.h"
#include "gui/main/Icons.h"
#include "gui/widgets/ColorScheme.h"
#include "gui/widgets/TaskDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace skiffmark {

namespace {

constexpr int kRowRole = Qt::UserRole + 1;  // the row of the state's list; -1 on a group heading

QString Text(int message)
{
    return DialogText(MessageText(message));
}

}  // namespace

// The state is built from the mode, the number of built-in templates and the template names in the
// current language. The template list is held by reference, so it must outlive the dialog.
TExportWizardDialog::TExportWizardDialog(TExportWizardMode mode, const THTFSpecList &templates, bool grouped,
                                         QWidget *parent)
    : QDialog(parent), m_state(mode, BuiltInTemplateCount(), TemplateNames(templates, CurrentLanguage())),
      m_templates(templates), m_grouped(grouped)
{
    setObjectName(QStringLiteral("ExportWizard"));
    // Wider than the original 507 pixels: the report descriptions are long in our font.
    resize(660, 340);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);

    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("WizardBand"));
    band->setAutoFillBackground(true);
    // The band of the page's title: the scheme's page colours (white in the light ones).
    QPalette page = band->palette();
    page.setColor(QPalette::Window, SchemeColour("base"));
    page.setColor(QPalette::WindowText, SchemeColour("base-text"));
    band->setPalette(page);
    band->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(SchemeColour("base-text").name()));
    band->setFixedHeight(61);
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(16, 6, 8, 6);
    auto *texts = new QVBoxLayout;
    m_title = new QLabel(band);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_description = new QLabel(band);
    // Indents the description by 12 pixels under the bold title.
    m_description->setContentsMargins(12, 0, 0, 0);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    bandLayout->addLayout(texts, 1);
    m_picture = new QLabel(band);
    bandLayout->addWidget(m_picture, 0, Qt::AlignVCenter);
    m_helpButton = new QToolButton(band);
    m_helpButton->setIcon(CommandIcon(QStringLiteral("help")));
    m_helpButton->setAutoRaise(true);
    // While no help handler is set, the help button does nothing.
    connect(m_helpButton, &QToolButton::clicked, this, [this] {
        if (m_help)
            m_help();
    });
    bandLayout->addWidget(m_helpButton, 0, Qt::AlignTop);
    layout->addWidget(band);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);

    m_pages = new QStackedWidget(this);
    // The relist button is created before the pages so that MakePage can place it in the template
    // page's caption row.
    m_relist = new QToolButton(this);
    m_relist->setIcon(CommandIcon(QStringLiteral("export-template")));
    connect(m_relist, &QToolButton::clicked, this, &TExportWizardDialog::ListTemplates);
    // The order of these two calls fixes the stack indices that ShowState relies on: 0 for reports
    // and 1 for templates.
    m_pages->addWidget(MakePage(Msg::ReportTemplatesLabel, m_reportList, nullptr));
    m_pages->addWidget(MakePage(Msg::FormatModelsLabel, m_templateList, m_relist));
    // Each findChild finds the caption label that MakePage created first on that page.
    m_reportLabel = m_pages->widget(0)->findChild<QLabel *>();
    m_templateLabel = m_pages->widget(1)->findChild<QLabel *>();
    layout->addWidget(m_pages, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 4, 12, 0);
    buttons->addStretch(1);
    m_previous = new QPushButton(this);
    m_next = new QPushButton(this);
    m_ok = new QPushButton(this);
    m_cancel = new QPushButton(this);
    // With auto-default off on every button, only OK is the default, so Enter accepts the dialog.
    for (QPushButton *button : {m_previous, m_next, m_ok, m_cancel}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    m_ok->setDefault(true);
    layout->addLayout(buttons);
    // Each navigation click moves the state first and then redraws from it.
    connect(m_previous, &QPushButton::clicked, this, [this] {
        m_state.Previous();
        ShowState();
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        m_state.Next();
        ShowState();
    });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The help key goes through the button's click, so the key and the button share the handler
    // check.
    auto *helpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(helpKey, &QShortcut::activated, m_helpButton, &QToolButton::click);

    Relabel();
}

// Builds a caption row (with an optional extra button on the right) above a single-column list.
// The list is passed by reference to a member pointer, so that member is set here. The lambdas
// capture a copy of that pointer so each one keeps its own list.
QWidget *TExportWizardDialog::MakePage(int label, QTreeWidget *&list, QToolButton *extra)
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 8, 12, 4);
    auto *top = new QHBoxLayout;
    auto *caption = new QLabel(page);
    caption->setProperty("message", label);
    top->addWidget(caption, 1);
    if (extra)
        top->addWidget(extra);
    layout->addLayout(top);
    list = new QTreeWidget(page);
    list->setHeaderHidden(true);
    list->setColumnCount(1);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setIconSize(QSize(20, 20));
    QTreeWidget *self = list;
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this, self] { OnSelectionChanged(self); });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this, self] { OnDoubleClick(self); });
    layout->addWidget(list, 1);
    return page;
}

// The OK caption is not set here; ShowState sets it from the state, as it does the Previous and
// Next visibility. Both lists are refilled, so their selection highlights are cleared while the
// state keeps its own selection.
void TExportWizardDialog::Relabel()
{
    setWindowTitle(Text(m_state.Caption()));
    m_reportLabel->setText(Text(Msg::ReportTemplatesLabel));
    m_templateLabel->setText(Text(Msg::FormatModelsLabel));
    m_relist->setToolTip(Text(Msg::ManageFormats));
    m_previous->setText(Text(Msg::Previous));
    m_next->setText(Text(Msg::Next));
    m_cancel->setText(Text(Msg::Cancel));
    // The icon names are indexed by each row's group number.
    FillList(m_reportList, m_state.ReportRows(), TExportWizardState::ReportGroups(),
             {QStringLiteral("export-text"), QStringLiteral("export-xls"), QStringLiteral("export")});
    FillList(m_templateList, m_state.TemplateRows(), TExportWizardState::TemplateGroups(),
             {QStringLiteral("export-template"), QStringLiteral("options")});
    ShowState();
}

void TExportWizardDialog::FillList(QTreeWidget *list, const std::vector<TWizardRow> &rows,
                                   const std::vector<int> &groups, const QStringList &icons)
{
    // Signals are blocked so that clearing and refilling the list does not report selection
    // changes to the state.
    const QSignalBlocker quiet(list);
    list->clear();
    auto addRow = [&](QTreeWidgetItem *parent, int row) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(list);
        item->setText(0, QString::fromStdString(rows[row].text));
        item->setToolTip(0, item->text(0));
        item->setData(0, kRowRole, row);
        const int group = rows[row].group;
        // A row whose group is negative or beyond the icon list gets no icon.
        if (group >= 0 && group < icons.size())
            item->setIcon(0, CommandIcon(icons[group]));
    };
    list->setRootIsDecorated(false);
    // In flat mode, rows are added in the state's order with no headings.
    if (!m_grouped) {
        for (int row = 0; row < static_cast<int>(rows.size()); ++row)
            addRow(nullptr, row);
        return;
    }
    // A heading is made only for a group that has at least one row, and it is made at that group's
    // first row. For example, rows with groups [0, 1, 0] and two group captions give heading 0
    // over rows 0 and 2, then heading 1 over row 1.
    for (int group = 0; group < static_cast<int>(groups.size()); ++group) {
        QTreeWidgetItem *heading = nullptr;
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            if (rows[row].group != group)
                continue;
            if (!heading) {
                heading = new QTreeWidgetItem(list);
                heading->setText(0, Text(groups[group]));
                heading->setData(0, kRowRole, -1);
                // A heading is enabled but not selectable, so its row value of -1 never reaches
                // the state through a selection.
                heading->setFlags(Qt::ItemIsEnabled);
                QFont bold = heading->font(0);
                bold.setBold(true);
                heading->setFont(0, bold);
                heading->setForeground(0, palette().color(QPalette::Link));
                heading->setFirstColumnSpanned(true);
            }
            addRow(heading, row);
        }
        if (heading)
            heading->setExpanded(true);
    }
}

// Rebuilds the state's template rows from the current names in the current language, then refills
// the template list and redraws.
void TExportWizardDialog::ListTemplates()
{
    m_state.ListTemplates(TemplateNames(m_templates, CurrentLanguage()));
    FillList(m_templateList, m_state.TemplateRows(), TExportWizardState::TemplateGroups(),
             {QStringLiteral("export-template"), QStringLiteral("options")});
    ShowState();
}

// Selects the first item whose stored row equals row. The row >= 0 test keeps headings from ever
// matching. A negative row, or a row with no item, clears the selection instead. A selection
// change emits itemSelectionChanged, which updates the state through OnSelectionChanged.
void TExportWizardDialog::SelectRow(QTreeWidget *list, int row)
{
    for (QTreeWidgetItemIterator it(list); *it; ++it) {
        if ((*it)->data(0, kRowRole).toInt() == row && row >= 0) {
            list->setCurrentItem(*it);
            return;
        }
    }
    list->clearSelection();
}

void TExportWizardDialog::OnSelectionChanged(QTreeWidget *list)
{
    const QList<QTreeWidgetItem *> chosen = list->selectedItems();
    // An empty selection is reported to the state as -1.
    const int row = chosen.isEmpty() ? -1 : chosen.front()->data(0, kRowRole).toInt();
    if (list == m_reportList)
        m_state.SelectReport(row);
    else
        m_state.SelectTemplate(row);
    ShowState();
}

void TExportWizardDialog::OnDoubleClick(QTreeWidget *list)
{
    // Ignores a double click in a list that is not on the current page. The test compares "is the
    // report list" with "is the report page".
    if ((list == m_reportList) != (m_state.Page() == TExportWizardPage::Report))
        return;
    switch (m_state.DoubleClick()) {
    case TWizardDoubleClick::Finish: accept(); break;
    case TWizardDoubleClick::OtherPage: ShowState(); break;
    case TWizardDoubleClick::Nothing: break;
    }
}

QString TExportWizardDialog::PageTitle() const
{
    // Returns the title as shown, after translation, rather than the state's message number.
    return m_title->text();
}

void TExportWizardDialog::ShowState()
{
    // Stack index 0 is the report page and 1 is the template page, following the construction
    // order.
    const bool report = m_state.Page() == TExportWizardPage::Report;
    m_pages->setCurrentIndex(report ? 0 : 1);
    m_title->setText(Text(m_state.PageTitle()));
    m_description->setText(Text(m_state.PageDescription()));
    m_picture->setPixmap(
        CommandIcon(report ? QStringLiteral("export-xls") : QStringLiteral("export-template")).pixmap(40, 40));
    const TWizardButtons buttons = m_state.Buttons();
    m_previous->setVisible(buttons.previousVisible);
    m_next->setVisible(buttons.previousVisible);
    m_previous->setEnabled(buttons.previousEnabled);
    m_next->setEnabled(buttons.nextEnabled);
    m_ok->setEnabled(buttons.okEnabled);
    m_ok->setText(Text(buttons.okCaption));
}

}  // namespace skiffmark
