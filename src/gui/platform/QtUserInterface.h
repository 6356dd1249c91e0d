// What the session asks of the desktop: task dialogs, file choosers, the
// clipboard, the system's browser and the busy cursor, on Qt's widgets.
#pragma once

#include "core/forms/UserInterface.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QFileDialog;

namespace skiffmark {

// The file dialog a choice asks for, set up but not shown.
std::unique_ptr<QFileDialog> MakeFileChooser(const TFileChoice &choice, QWidget *owner);

class TQtUserInterface final : public QObject, public TUserInterface {
    Q_OBJECT

public:
    explicit TQtUserInterface(QObject *parent = nullptr);

    // The window the dialogs belong to.
    void SetOwner(QWidget *owner) { m_owner = owner; }
    // The windows that edit site settings and options, once they exist.
    void SetSiteSettingsEditor(std::function<bool(TSiteDialog &)> editor) { m_siteEditor = std::move(editor); }
    void SetOptionsOpener(std::function<void(const std::string &)> opener) { m_optionsOpener = std::move(opener); }
    // Replaces the file dialog (tests answer file choices without one).
    void SetFileChooser(std::function<std::optional<std::string>(const TFileChoice &)> chooser)
    {
        m_fileChooser = std::move(chooser);
    }

    TDialogAnswer ShowTaskDialog(const TTaskDialog &dialog) override;
    TDialogAnswer ShowProgressDialog(const TProgressDialog &dialog) override;
    std::optional<std::string> ChooseFile(const TFileChoice &choice) override;
    bool EditSiteSettings(TSiteDialog &dialog) override;
    void OpenOptionsDialog(const std::string &page) override;
    bool SetClipboardText(const std::string &text) override;
    std::optional<std::string> ClipboardText() override;
    bool OpenAddress(const std::string &address) override;
    void SetBusyCursor(bool busy) override;

    // Opens a page of the installed user guide (a local file of ours).
    bool OpenGuidePage(const QString &path, const QString &anchor);

private:
    QPointer<QWidget> m_owner;
    std::function<bool(TSiteDialog &)> m_siteEditor;
    std::function<void(const std::string &)> m_optionsOpener;
    std::function<std::optional<std::string>(const TFileChoice &)> m_fileChooser;
    int m_busyDepth = 0;
};

// "description|pattern" of the catalogue as a Qt filter "description (pattern)".
QString QtFileFilter(const std::string &filter);

}  // namespace skiffmark
