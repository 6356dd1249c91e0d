#include "gui/app/AboutBox.h"

#include "core/i18n/Messages.h"
#include "core/platform/Hive.h"
#include "core/platform/HttpLibrary.h"
#include "core/platform/ProductIdentity.h"
#include "core/platform/Version.h"
#include "core/regex/Regex.h"
#include "core/rules/ProtocolCatalogue.h"
#include "core/text/Format.h"
#include "gui/app/Brand.h"
#include "gui/main/Icons.h"
#include "gui/widgets/TaskDialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <zlib.h>

#include <algorithm>

namespace skiffmark {

namespace {

// Versions of our own components: major, a point, the minor with two digits.
QString OwnVersion(int major, int minor)
{
    // The minor is padded with '0' to two digits, so (1, 4) gives "1.04" while (1, 12) gives
    // "1.12".
    return QStringLiteral("%1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
}

// Fixed 96 pixels tall. The 72-pixel icon sits at x 16, so the text starts at x 104 and each text
// box is width() - 110 wide.
class THeader final : public QWidget {
public:
    explicit THeader(QWidget *parent) : QWidget(parent) { setFixedHeight(96); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), BrandGradient(rect()));
        ApplicationIcon().paint(&painter, QRect(16, 12, 72, 72));
        painter.setPen(Qt::white);
        QFont name = font();
        name.setPointSize(20);
        name.setBold(true);
        painter.setFont(name);
        // The bold 20-point name fills the band from y 12 to 52. The two lines below it use the
        // widget's unchanged default font at y 52 and y 70.
        painter.drawText(QRect(104, 12, width() - 110, 40), Qt::AlignLeft | Qt::AlignVCenter,
                         QLatin1String(kProductName));
        QFont small = font();
        painter.setFont(small);
        painter.drawText(QRect(106, 52, width() - 110, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Version ") + QString::fromStdString(VersionWithBuild()));
        painter.drawText(QRect(106, 70, width() - 110, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(CopyrightLine()));
    }
};

}  // namespace

// The initializer's order does not matter because of the sort that follows.
std::vector<std::pair<QString, QString>> TAboutBox::Components()
{
    std::vector<std::pair<QString, QString>> rows = {
        {QStringLiteral("ZOLX Manager"), OwnVersion(1, 4)},
        {QStringLiteral("Hybrid Text File Writer"), OwnVersion(1, 0)},
        {QLatin1String(kRobotName), OwnVersion(kRobotMajorVersion, kRobotMinorVersion)},
        {QStringLiteral("OpenSSL"), QString::fromStdString(TlsLibraryVersion())},
        {QStringLiteral("Extension Manager"), OwnVersion(1, 0)},
        {QLatin1String(kPrototypeManagerTitle), QLatin1String(kPrototypeManagerVersion)},
        {QStringLiteral("PCRE2"), QString::fromStdString(RegexEngineVersion())},
        {QStringLiteral("libcurl"), QString::fromStdString(HttpLibraryVersion())},
        {QStringLiteral("SQLite"), QString::fromStdString(HiveLibraryVersion())},
        {QStringLiteral("zlib"), QLatin1String(zlibVersion())},
        {QStringLiteral("Qt"), QLatin1String(qVersion())},
        {QStringLiteral("TollmereUpdater"), OwnVersion(2, 2)},
        {QStringLiteral("Regular Expressions Manager"), OwnVersion(1, 5)},
        {QStringLiteral("Regular Expressions Editor"), OwnVersion(1, 12)},
    };
    // The comparison ignores case. For example, "libcurl" lands after "Hybrid Text File Writer"
    // and "zlib" stays last, instead of all lowercase names following every capitalised one.
    std::sort(rows.begin(), rows.end(),
              [](const auto &a, const auto &b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    return rows;
}

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setMinimumSize(540, 560);
    auto *layout = new QVBoxLayout(this);
    // Zero side and top margins let the header reach the dialog's edges. The body layout adds its
    // own 16-pixel inset.
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(new THeader(this));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 0);
    m_credits = new QLabel(this);
    m_credits->setWordWrap(true);
    m_credits->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(m_credits);
    m_components = new QTreeWidget(this);
    m_components->setRootIsDecorated(false);
    m_components->setColumnCount(2);
    // Each item is given the tree as parent, so the tree owns and deletes it.
    for (const auto &[name, version] : Components())
        new QTreeWidgetItem(m_components, {name, version});
    // The name column takes the spare width and the version column keeps its size.
    m_components->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Stretch factor 1 gives the component list any extra height when the dialog grows.
    body->addWidget(m_components, 1);
    auto *buttons = new QDialogButtonBox(this);
    // An ActionRole button does not close the dialog. Only the AcceptRole button's accepted signal
    // reaches accept.
    m_system = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    m_ok = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    connect(m_system, &QPushButton::clicked, this, &TAboutBox::ShowSystemFacts);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    body->addWidget(buttons);
    layout->addLayout(body, 1);
    // Must come last, because Relabel writes to every labelled widget created above.
    Relabel();
}

// Overwrites each caption in the current language. The version column header is a fixed English
// word that is never translated.
void TAboutBox::Relabel()
{
    setWindowTitle(DialogText(FormatText(MessageText(Msg::AboutTitle), {DisplayName()})));
    const std::string robot = std::string(kRobotName) + " " + kRobotCopyright;
    m_credits->setText(DialogText(FormatText(MessageText(Msg::AboutComponents), {robot})));
    m_components->setHeaderLabels({DialogText(MessageText(Msg::Component)), QStringLiteral("Version")});
    m_system->setText(DialogText(MessageText(Msg::SystemInfos)));
    m_ok->setText(DialogText(MessageText(Msg::OK)));
}

// The first line is the system's product name with no message around it. Every other line is one
// message formatted with one value.
void TAboutBox::ShowSystemFacts()
{
    // What the system says of itself, in a box of our own, in the interface's language.
    auto line = [](int message, const QString &value) {
        return DialogText(FormatText(MessageText(message), {value.toStdString()})) + QLatin1Char('\n');
    };
    QString facts = QSysInfo::prettyProductName() + QLatin1Char('\n');
    facts += line(6185, QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion());
    facts += line(6186, QSysInfo::currentCpuArchitecture());
    facts += line(6187, QString::number(QThread::idealThreadCount()));
    facts += line(6188, QGuiApplication::platformName());
    // The resolution line appears only when there is a primary screen, written width x height, for
    // example "1920x1080".
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        facts += line(6189, QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height()));
    facts += line(6190, QSysInfo::machineHostName());
    // A modal box on the stack. Its OK caption is replaced so that it follows the interface
    // language rather than Qt's own translation.
    QMessageBox box(QMessageBox::Information, DialogText(MessageText(Msg::SystemInfos)), facts, QMessageBox::Ok, this);
    box.button(QMessageBox::Ok)->setText(DialogText(MessageText(Msg::OK)));
    box.exec();
}

}  // namespace skiffmark
