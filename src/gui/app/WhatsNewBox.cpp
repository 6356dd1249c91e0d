/*
 * Reads the bundled change list and shows the entries for the interface language in a two-column
 * tree, with the change text beside its version. ReadChanges parses the list. Relabel runs at the
 * end of the constructor and can be called again to pick up a new language; it re-reads the
 * resource, rebuilds every row and widens the dialog to fit. In grouped mode each kind gets a bold
 * heading with its entries beneath it. Otherwise the list is flat and each row has a tooltip
 * naming its version. A small banner widget paints the brand gradient, the application icon and
 * the display name above the list.
 */
#include "gui/app/WhatsNewBox.h"

#include "core/i18n/Messages.h"
#include "core/platform/Version.h"
#include "core/text/Format.h"
#include "gui/app/Brand.h"
#include "gui/main/Icons.h"
#include "gui/widgets/TaskDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace skiffmark {

// Splits the list into lines and skips those that begin with '#'. Each other line is trimmed,
// split on '|' and kept only when it has exactly four fields, the first equal to language and the
// second a single character. For example, "en|+|ver|Faster crawl" with language "en" gives kind
// '+', version "ver" and text "Faster crawl". A text that holds a '|' makes five fields, so that
// line is dropped, as is an empty line. Fields are not trimmed one by one, so "en |+|…" does not
// match "en".
std::vector<TChange> ReadChanges(const QString &list, const QString &language)
{
    std::vector<TChange> changes;
    for (const QString &line : list.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.trimmed().split(QLatin1Char('|'));
        if (fields.size() != 4 || fields[0] != language || fields[1].size() != 1)
            continue;
        changes.push_back({fields[1].front(), fields[2], fields[3]});
    }
    return changes;
}

namespace {

class TBanner final : public QWidget {
public:
    // The 64-pixel height fits the 48-pixel icon with 8 pixels above and below it.
    explicit TBanner(QWidget *parent) : QWidget(parent) { setFixedHeight(64); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), BrandGradient(rect()));
        ApplicationIcon().paint(&painter, QRect(12, 8, 48, 48));
        painter.setPen(Qt::white);
        QFont font = this->font();
        font.setPointSize(16);
        font.setBold(true);
        painter.setFont(font);
        // The text starts at x 72: the icon's 12-pixel left margin, plus its 48-pixel width, plus
        // 12 pixels of gap. It is centred vertically in the band.
        painter.drawText(rect().adjusted(72, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(DisplayName()));
    }
};

// Any kind other than the three gives an empty name, and addRow then sets no icon.
QString KindIconName(QChar kind)
{
    if (kind == QLatin1Char('*'))
        return QStringLiteral("whats-new");
    if (kind == QLatin1Char('+'))
        return QStringLiteral("speed-high");
    if (kind == QLatin1Char('-'))
        return QStringLiteral("support");
    return {};
}

}  // namespace

// The banner sits in a layout with no side or top margins, so it spans the full width. The list
// and the button box sit in an inner layout with 12-pixel side margins. The OK button has no text
// until Relabel, which the constructor calls last.
TWhatsNewBox::TWhatsNewBox(bool grouped, QWidget *parent) : QDialog(parent), m_grouped(grouped)
{
    setObjectName(QStringLiteral("WhatsNewBox"));
    setMinimumSize(720, 520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(new TBanner(this));
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(2);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setWordWrap(true);
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->setUniformRowHeights(false);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 0);
    body->addWidget(m_list, 1);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    body->addWidget(buttons);
    layout->addLayout(body, 1);
    Relabel();
}

void TWhatsNewBox::Relabel()
{
    setWindowTitle(DialogText(MessageText(Msg::WhatsNew)));
    m_ok->setText(DialogText(MessageText(Msg::OK)));
    // If the resource cannot be opened, the list stays empty and ReadChanges returns nothing. The
    // flat mode then shows no rows, and the grouped mode shows three empty headings.
    QFile file(QStringLiteral(":/app/WhatsNew.txt"));
    QString list;
    if (file.open(QIODevice::ReadOnly))
        list = QString::fromUtf8(file.readAll());
    // Only French reads the "fr" entries; every other language reads the "en" ones.
    const QString language = CurrentLanguage() == kLanguageFrench ? QStringLiteral("fr") : QStringLiteral("en");
    m_list->clear();
    const struct {
        QChar kind;
        int heading;
        int tip;
    } kGroups[] = {{QLatin1Char('*'), 710, 700}, {QLatin1Char('+'), 711, 701}, {QLatin1Char('-'), 712, 702}};
    const std::vector<TChange> changes = ReadChanges(list, language);
    // Adds a row under parent, or at the top level when parent is null. The tooltip is the kind's
    // message formatted with the version, then a new line, then the change text.
    auto addRow = [&](QTreeWidgetItem *parent, const TChange &change, int tip) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_list);
        item->setText(0, change.text);
        item->setText(1, change.version);
        const QString icon = KindIconName(change.kind);
        if (!icon.isEmpty())
            item->setIcon(0, CommandIcon(icon));
        if (tip != 0)
            item->setToolTip(0, DialogText(FormatText(MessageText(tip), {change.version.toStdString()})) +
                                    QStringLiteral("\n") + change.text);
    };
    if (m_grouped) {
        m_list->setRootIsDecorated(true);
        for (const auto &group : kGroups) {
            auto *heading = new QTreeWidgetItem(m_list);
            heading->setText(0, DialogText(MessageText(group.heading)));
            QFont bold = heading->font(0);
            bold.setBold(true);
            heading->setFont(0, bold);
            // In grouped mode, an entry whose kind matches no group is not shown at all. In flat
            // mode it still appears, without an icon or a tooltip.
            for (const auto &change : changes) {
                if (change.kind == group.kind)
                    addRow(heading, change, 0);
            }
            heading->setExpanded(true);
        }
    } else {
        m_list->setRootIsDecorated(false);
        for (const auto &change : changes) {
            // The tip stays 0 when the change's kind is not one of the three groups.
            int tip = 0;
            for (const auto &group : kGroups) {
                if (group.kind == change.kind)
                    tip = group.tip;
            }
            addRow(nullptr, change, tip);
        }
    }
    // The change takes the width, the version only what it needs.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Wide enough for the longest change on one line (the list's own wrap
    // does not measure its rows again), within a screen of 1280 pixels.
    int widest = 0;
    // The iterator visits heading rows too. Every row is measured with the list's own font, not
    // the bold heading font.
    for (QTreeWidgetItemIterator it(m_list); *it; ++it)
        widest = std::max(widest, m_list->fontMetrics().horizontalAdvance((*it)->text(0)));
    // For example, a widest text of 900 pixels gives 1080; one of 1100 gives 1280, which is capped
    // at 1200. The dialog only grows: a window that is already wider keeps its width.
    const int wanted = std::min(1200, widest + 180);
    if (width() < wanted)
        resize(wanted, height());
}

}  // namespace skiffmark
