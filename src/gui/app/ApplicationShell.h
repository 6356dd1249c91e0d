// The frame around the work: the start-up behind the splash, the checks once
// the main window is on screen, the help pages, and the orderly shutdown.
#pragma once

#include "core/config/Options.h"
#include "core/platform/Hive.h"
#include "core/platform/SecretStore.h"

#include <QObject>
#include <QString>

#include <memory>

class QTranslator;

namespace skiffmark {

class TMainWindow;
class TSplashScreen;

struct TShellStart {
    QString hivePath;     // empty: $SKIFFMARK_HIVE, else the user's settings file
    QString sessionFile;  // a session to open once the window is up
    bool splash = true;   // the splash and its pauses
    bool startupChecks = true;
};

class TApplicationShell final : public QObject {
    Q_OBJECT

public:
    explicit TApplicationShell(TShellStart start, QObject *parent = nullptr);
    ~TApplicationShell() override;

    // Builds everything and shows the main window; false when it cannot.
    bool StartUp();
    TMainWindow &Window() { return *m_window; }
    TOptions &Options() { return *m_options; }

    // The What's-new and About boxes, and a help page (message id of its
    // address, anchor of the window), as the commands open them.
    void ShowWhatsNew();
    void ShowAbout();
    void OpenHelp(int message, const QString &anchor);
    // The installed user guide page for a help message, empty when none.
    static QString GuidePage(int message, int language);
    // The Qt translations of the interface language.
    void ApplyLanguage();

private:
    void SplashStep(int message, const QString &argument, int pauseMilliseconds);
    void RunStartupChecks();
    void ShutDown();

    TShellStart m_start;
    std::unique_ptr<THive> m_hive;
    std::unique_ptr<TSecretStore> m_secrets;
    std::unique_ptr<TOptions> m_options;
    std::unique_ptr<TMainWindow> m_window;
    std::unique_ptr<TSplashScreen> m_splash;
    std::unique_ptr<QTranslator> m_qtTranslator;
    bool m_firstShow = true;
    bool m_savedOnClose = false;
};

}  // namespace skiffmark
