/*
 * Runs the application's life around the main window. StartUp opens the settings store and secret
 * store, builds the options and makes them the global instance, applies the language, then builds
 * the main window and hands it the About, What's-new and help handlers. It then plays the optional
 * splash steps, warns of a settings-store problem, and shows the window. Timers later run the
 * one-time start-up checks and open a session file. ShutDown saves every option once, whether it
 * is reached through the window's Closed signal or through the destructor.
 */
#include "gui/app/ApplicationShell.h"

#include "core/config/StartupLists.h"
#include "core/i18n/Messages.h"
#include "core/platform/HttpLibrary.h"
#include "core/platform/Version.h"
#include "core/rules/RuleLists.h"
#include "core/text/Format.h"
#include "core/workspace/StartupChecks.h"
#include "gui/app/AboutBox.h"
#include "gui/app/SplashScreen.h"
#include "gui/app/WhatsNewBox.h"
#include "gui/main/MainWindow.h"
#include "gui/widgets/TaskDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

namespace skiffmark {

namespace {

// Where the user guide is: installed beside the program, or in the source tree.
QString GuideRoot()
{
    // Candidates are tried in order, installed location first, then the source-tree path fixed by
    // a compile-time macro. A folder counts only if it holds an "en" subfolder, and the result is
    // empty when neither does.
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QStringList candidates = {
        programFolder + QStringLiteral("/../share/skiffmark/guide"),
        QStringLiteral(SKIFFMARK_SOURCE_GUIDE),
    };
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate + QStringLiteral("/en")).isDir())
            return QDir(candidate).absolutePath();
    }
    return {};
}

}  // namespace

TApplicationShell::TApplicationShell(TShellStart start, QObject *parent) : QObject(parent), m_start(std::move(start)) {}

// Saves first, which does nothing if the window's close already saved. The window is destroyed
// while the global options instance is still set, and only then is the instance cleared.
TApplicationShell::~TApplicationShell()
{
    ShutDown();
    m_window.reset();
    TOptions::SetInstance(nullptr);
}

// With no splash there is neither text nor pause. processEvents lets the splash show its text, and
// the sleep then blocks the GUI thread for the whole pause.
void TApplicationShell::SplashStep(int message, const QString &argument, int pauseMilliseconds)
{
    if (!m_splash)
        return;
    QString text = DialogText(MessageText(message));
    if (!argument.isEmpty())
        text = DialogText(FormatText(MessageText(message), {argument.toStdString()}));
    m_splash->SetProgressText(text);
    QCoreApplication::processEvents();
    QThread::msleep(static_cast<unsigned long>(pauseMilliseconds));
}

bool TApplicationShell::StartUp()
{
    // The option store first: it sets the interface language.
    const std::string path = m_start.hivePath.isEmpty() ? THive::DefaultPath() : m_start.hivePath.toStdString();
    // An empty start path falls back to THive::DefaultPath().
    m_hive = THive::Open(path);
    m_secrets = CreateDesktopSecretStore();
    m_options = std::make_unique<TOptions>(*m_hive, *m_secrets, TOptionEnvironment::OfThisMachine(),
                                           StandardListHooks(*m_hive));
    // Registered before the language is applied and before the window is built, both of which work
    // from these options.
    TOptions::SetInstance(m_options.get());
    ApplyLanguage();

    m_window = std::make_unique<TMainWindow>(*m_options);
    m_window->SetShellHandlers([this] { ShowAbout(); }, [this] { ShowWhatsNew(); },
                               [this](int message, const QString &anchor) { OpenHelp(message, anchor); });
    // Saving when the window closes sets m_savedOnClose, so the destructor's later call saves
    // nothing.
    connect(m_window.get(), &TMainWindow::Closed, this, [this] { ShutDown(); });
    connect(m_window.get(), &TMainWindow::LanguageChanged, this, [this] { ApplyLanguage(); });

    // The pauses add up to 350 + 200 + 200 + 200 + 100 + 75 + 400 = 1525 ms of start-up spent
    // behind the splash.
    if (m_start.splash) {
        m_splash = std::make_unique<TSplashScreen>();
        m_splash->show();
        SplashStep(Msg::SplashInitialization, {}, 350);
        SplashStep(Msg::SplashRegex, {}, 200);
        SplashStep(Msg::SplashSsl, {}, 200);
        SplashStep(Msg::SplashForms, {}, 200);
        SplashStep(Msg::SplashModule, QStringLiteral("WhatsNewBox"), 100);
        SplashStep(Msg::SplashModule, QStringLiteral("RegExForm"), 75);
        SplashStep(Msg::SplashLaunching, {}, 400);
        // The splash goes before any warning dialog or the main window appears, so it cannot stay
        // on top of them.
        m_splash->close();
        m_splash.reset();
    }
    // A problem found while opening the settings store is shown once, with the warning text as
    // both title and instruction and the store's own description as content.
    if (m_hive->Problem() != THiveProblem::None) {
        TTaskDialog dialog;
        dialog.title = MessageText(Msg::Warning);
        dialog.instruction = MessageText(Msg::Warning);
        dialog.content = m_hive->ProblemText();
        dialog.icon = TDialogIcon::Warning;
        m_window->UserInterface().ShowTaskDialog(dialog);
    }
    m_window->showMaximized();
    // Delayed by a second so the checks run after the maximised window is up. With this as the
    // timer's context, the call is dropped if the shell is gone first.
    if (m_start.startupChecks)
        QTimer::singleShot(1000, this, [this] { RunStartupChecks(); });
    if (!m_start.sessionFile.isEmpty()) {
        // Made absolute now, against the current folder at start-up. The zero-delay timer then
        // loads it once the event loop runs, after the window is shown.
        const std::string session = QFileInfo(m_start.sessionFile).absoluteFilePath().toStdString();
        QTimer::singleShot(0, this, [this, session] { m_window->Workspace().Session().LoadSessionFile(session); });
    }
    return true;
}

// The previous translator is removed first, so leaving French returns Qt's dialogs to their
// untranslated texts. Only French loads a catalogue, from Qt's installed translations folder.
void TApplicationShell::ApplyLanguage()
{
    // Qt's own standard dialogs speak the interface language too.
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
        m_qtTranslator.reset();
    }
    if (CurrentLanguage() == kLanguageFrench) {
        m_qtTranslator = std::make_unique<QTranslator>();
        if (m_qtTranslator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(m_qtTranslator.get());
    }
}

// m_firstShow makes this run once. The screen size and TLS availability go in as facts, and the
// update check and post-installation steps go in as actions for the checks to call. Afterwards the
// title is refreshed from the status presenter.
void TApplicationShell::RunStartupChecks()
{
    if (!m_firstShow || !m_window)
        return;
    m_firstShow = false;
    TStartupFacts facts;
    if (const QScreen *screen = m_window->screen()) {
        facts.screenWidth = screen->size().width();
        facts.screenHeight = screen->size().height();
    }
    facts.tlsAvailable = TlsAvailable();
    TStartupActions actions;
    actions.silentUpdateCheck = [this] { m_window->Update().CheckForUpdate(false); };
    // A release installed or updated brings the stored rules up to date and shows what changed.
    actions.afterInstallation = [this] { m_window->Update().RunPostInstallation(UpgradeRuleSets); };
    skiffmark::RunStartupChecks(m_window->Workspace(), *m_options, m_window->UserInterface(), facts, actions);
    m_window->setWindowTitle(QString::fromStdString(m_window->Workspace().Status().Caption()));
}

void TApplicationShell::ShowWhatsNew()
{
    TWhatsNewBox box(m_options->Boolean(Opt::GroupedViews), m_window.get());
    box.exec();
}

void TApplicationShell::ShowAbout()
{
    TAboutBox box(m_window.get());
    box.exec();
}

// Everything from the first '$' is cut off, and the address's last path segment becomes the file
// name. For example, an address ending in "options.html$" names "options.html", looked up under
// the /fr/ folder for French and /en/ otherwise. The result is empty when the root, the name or
// the file is missing.
QString TApplicationShell::GuidePage(int message, int language)
{
    // The installed pages carry the names of the web addresses of the catalogue.
    std::string address = MessageText(message, language);
    if (const auto dollar = address.find('$'); dollar != std::string::npos)
        address.erase(dollar);
    const QString name = QUrl(QString::fromStdString(address)).fileName();
    const QString root = GuideRoot();
    if (root.isEmpty() || name.isEmpty())
        return {};
    const QString page = root + (language == kLanguageFrench ? QStringLiteral("/fr/") : QStringLiteral("/en/")) + name;
    return QFileInfo::exists(page) ? page : QString();
}

void TApplicationShell::OpenHelp(int message, const QString &anchor)
{
    // An installed page wins and receives the anchor directly.
    const QString page = GuidePage(message, CurrentLanguage());
    if (!page.isEmpty()) {
        m_window->UserInterface().OpenGuidePage(page, anchor);
        return;
    }
    // Without the installed guide, the maker's page, with the query the web site counts.
    std::string address = MessageText(message);
    const std::string suffix =
        "?utm_source=Skiffmark3&utm_medium=software&utm_campaign=Desktop_Edition&utm_content=" + anchor.toStdString();
    if (const auto dollar = address.find('$'); dollar != std::string::npos)
        address.replace(dollar, 1, suffix);
    m_window->UserInterface().OpenAddress(address);
}

// Does nothing a second time, and does nothing when StartUp never built the options.
void TApplicationShell::ShutDown()
{
    if (m_savedOnClose || !m_options)
        return;
    m_savedOnClose = true;
    // Every option and the persisted rule lists, in one go.
    m_options->SaveAll(true);
}

}  // namespace skiffmark
