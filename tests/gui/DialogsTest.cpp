// The dialogs on Qt's offscreen platform: the export wizard as the main
// window's exports open it.
#include "WindowTestSupport.h"

#include "config/Options.h"
#include "dialogs/ExportWizardDialog.h"
#include "i18n/Messages.h"

#include <QFileDialog>
#include <QPushButton>
#include <QTreeWidget>

#include <fstream>
#include <sstream>

using namespace skiffmark;

namespace {

// The rows of a wizard list as shown: group headings in brackets.
QStringList ShownRows(QTreeWidget *list)
{
    QStringList rows;
    for (QTreeWidgetItemIterator it(list); *it; ++it) {
        const bool heading = (*it)->childCount() > 0 || !((*it)->flags() & Qt::ItemIsSelectable);
        rows << (heading ? QStringLiteral("[%1]").arg((*it)->text(0)) : (*it)->text(0));
    }
    return rows;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Drives the modal dialogs an export opens: the wizard by the given script,
// then the file chooser with path.
class TExportDriver : public QObject {
public:
    TExportDriver(std::function<void(TExportWizardDialog &)> wizard, QString path)
        : m_wizard(std::move(wizard)), m_path(std::move(path))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *dialog = qobject_cast<TExportWizardDialog *>(modal)) {
                wizardSeen = true;
                m_wizard(*dialog);
            } else if (auto *chooser = qobject_cast<QFileDialog *>(modal)) {
                chooser->selectFile(m_path);
                static_cast<QDialog *>(chooser)->accept();
            }
        });
        m_timer.start(30);
    }
    bool wizardSeen = false;

private:
    std::function<void(TExportWizardDialog &)> m_wizard;
    QString m_path;
    QTimer m_timer;
};

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { SetLanguage(kLanguageEnglish); }

    void wizardListsFollowTheModeAndGrouping_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<int>("reportRows");
        QTest::addColumn<QString>("caption");
        QTest::newRow("workbook, grouped") << int(TExportWizardMode::ReportOnly) << true << 9 << "Report wizard";
        QTest::newRow("workbook, flat") << int(TExportWizardMode::ReportOnly) << false << 6 << "Report wizard";
        QTest::newRow("results as text") << int(TExportWizardMode::ReportAndTemplate) << true << 6 << "Report wizard";
        QTest::newRow("sites as text") << int(TExportWizardMode::TemplateOnly) << true << 6 << "Export format wizard";
    }
    void wizardListsFollowTheModeAndGrouping()
    {
        QFETCH(int, mode);
        QFETCH(bool, grouped);
        QFETCH(int, reportRows);
        QFETCH(QString, caption);
        TApplication app;
        TExportWizardDialog wizard(static_cast<TExportWizardMode>(mode), app.Options().Templates(), grouped);
        QCOMPARE(wizard.windowTitle(), caption);
        QCOMPARE(ShownRows(wizard.ReportList()).size(), reportRows);
        const QStringList templates = ShownRows(wizard.TemplateList());
        if (grouped) {
            QCOMPARE(templates.front(), QStringLiteral("[Default models]"));
            QCOMPARE(templates.size(), 6);   // the heading and the five built-in templates
        }
        QVERIFY(!wizard.OkButton()->isEnabled());
    }

    void wizardButtonsFollowTheChoices()
    {
        TApplication app;
        TExportWizardDialog wizard(TExportWizardMode::ReportAndTemplate, app.Options().Templates(), true);
        wizard.show();
        QCOMPARE(wizard.OkButton()->text(), QStringLiteral("Terminate"));
        QVERIFY(wizard.NextButton()->isVisible());
        QVERIFY(!wizard.NextButton()->isEnabled());
        QCOMPARE(wizard.PageTitle(), QStringLiteral("Report type"));

        wizard.SelectRow(wizard.ReportList(), 2);
        QVERIFY(wizard.NextButton()->isEnabled());
        QTest::mouseClick(wizard.NextButton(), Qt::LeftButton);
        QCOMPARE(wizard.PageTitle(), QStringLiteral("File format"));
        QVERIFY(wizard.PreviousButton()->isEnabled());
        QVERIFY(!wizard.OkButton()->isEnabled());

        wizard.SelectRow(wizard.TemplateList(), 3);
        QVERIFY(wizard.OkButton()->isEnabled());
        QTest::mouseClick(wizard.OkButton(), Qt::LeftButton);
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QCOMPARE(wizard.Report(), 2);
        QCOMPARE(wizard.Template(), 3);
    }

    void wizardIsInFrenchWhenTheInterfaceIs()
    {
        TApplication app;
        SetLanguage(kLanguageFrench);
        TExportWizardDialog wizard(TExportWizardMode::ReportAndTemplate, app.Options().Templates(), true);
        QCOMPARE(wizard.windowTitle().toStdString(), MessageText(801));
        QCOMPARE(wizard.OkButton()->text().toStdString(), MessageText(8));
        QCOMPARE(ShownRows(wizard.ReportList()).at(1).toStdString(), MessageText(815));
    }

    void siteExportGoesThroughTheWizard()
    {
        TApplication app;
        app.AddSite("http://127.0.0.1:9/only-site");
        const QString path = QString::fromStdString(app.folder.File("sites.csv"));
        TExportDriver driver([](TExportWizardDialog &wizard) {
            wizard.SelectRow(wizard.TemplateList(), 0);
            wizard.OkButton()->click();
        }, path);
        app.Window().Action(TCommand::ExportSitesTemplate)->trigger();
        QVERIFY(driver.wizardSeen);
        const std::string written = ReadFile(path.toStdString());
        QVERIFY2(written.find("127.0.0.1:9/only-site") != std::string::npos, written.c_str());
    }

    void cancelledWizardWritesNothing()
    {
        TApplication app;
        app.AddSite("http://127.0.0.1:9/only-site");
        const QString path = QString::fromStdString(app.folder.File("never.csv"));
        TExportDriver driver([](TExportWizardDialog &wizard) { wizard.reject(); }, path);
        app.Window().Action(TCommand::ExportSitesTemplate)->trigger();
        QVERIFY(driver.wizardSeen);
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
