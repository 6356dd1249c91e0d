/*
 * Carries out the user-interface calls with Qt: task and progress dialogs, file choosers, the
 * clipboard, opening addresses and a busy cursor. The hooks m_fileChooser, m_siteEditor and
 * m_optionsOpener take over when they are set. Addresses, including links clicked in task dialogs,
 * are opened only for the http, https and mailto schemes.
 */
#include "gui/platform/QtUserInterface.h"

#include "core/i18n/Messages.h"
#include "gui/widgets/TaskDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QUrl>

namespace skiffmark {

// Turns "Pages|*.htm;*.html|All files|*.*" into "Pages (*.htm *.html);;All files (*.*)"; an
// unpaired last part is dropped.
QString QtFileFilter(const std::string &filter)
{
    // Pairs of description and pattern, all separated by "|".
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString description = parts[i];
        // The catalogue's descriptions may already name the pattern in brackets.
        const int bracket = description.indexOf(QLatin1String(" ("));
        // Only a bracket after the first character counts; "Pages (*.htm)" becomes "Pages" before
        // the patterns are added.
        if (bracket > 0)
            description.truncate(bracket);
        filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

TQtUserInterface::TQtUserInterface(QObject *parent) : QObject(parent) {}

TDialogAnswer TQtUserInterface::ShowTaskDialog(const TTaskDialog &dialog)
{
    TTaskDialogWindow window(dialog, m_owner);
    connect(&window, &TTaskDialogWindow::LinkActivated, this,
            [this](const QString &address) { OpenAddress(address.toStdString()); });
    window.exec();
    return window.Answer();
}

TDialogAnswer TQtUserInterface::ShowProgressDialog(const TProgressDialog &dialog)
{
    TTaskDialog shown = dialog.dialog;
    // The progress dialog offers only Cancel, whatever buttons the dialog lists.
    shown.cancelOnly = true;
    TTaskDialogWindow window(shown, m_owner);
    window.SetProgressSource(dialog.progress);
    if (dialog.footer)
        window.SetFooterSource([footer = dialog.footer] { return DialogText(footer()); });
    window.exec();
    return window.Answer();
}

std::unique_ptr<QFileDialog> MakeFileChooser(const TFileChoice &choice, QWidget *owner)
{
    auto chooser = std::make_unique<QFileDialog>(owner, QString::fromStdString(choice.title),
                                                 QString::fromStdString(choice.initialFolder));
    chooser->setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (choice.folder) {
        // A folder to write into: it may be one the user makes in the chooser.
        chooser->setFileMode(QFileDialog::Directory);
        chooser->setOption(QFileDialog::ShowDirsOnly);
        // Directory mode is used with open even for a save, so an existing or newly made folder
        // can be accepted.
        chooser->setAcceptMode(QFileDialog::AcceptOpen);
    } else {
        chooser->setNameFilter(QtFileFilter(choice.filter));
        chooser->setFileMode(choice.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    if (!choice.askBeforeOverwrite)
        chooser->setOption(QFileDialog::DontConfirmOverwrite);
    return chooser;
}

std::optional<std::string> TQtUserInterface::ChooseFile(const TFileChoice &choice)
{
    if (m_fileChooser)
        return m_fileChooser(choice);
    const auto chooser = MakeFileChooser(choice, m_owner);
    // A cancelled chooser or an empty selection gives no file.
    if (chooser->exec() != QDialog::Accepted || chooser->selectedFiles().isEmpty())
        return std::nullopt;
    if (choice.chosenFilter)
        *choice.chosenFilter = static_cast<int>(chooser->nameFilters().indexOf(chooser->selectedNameFilter()));
    return chooser->selectedFiles().front().toStdString();
}

bool TQtUserInterface::EditSiteSettings(TSiteDialog &dialog)
{
    // Without an editor, the settings count as not edited.
    return m_siteEditor && m_siteEditor(dialog);
}

void TQtUserInterface::OpenOptionsDialog(const std::string &page)
{
    if (m_optionsOpener)
        m_optionsOpener(page);
}

bool TQtUserInterface::SetClipboardText(const std::string &text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    // Always reports success.
    return true;
}

std::optional<std::string> TQtUserInterface::ClipboardText()
{
    const QString text = QGuiApplication::clipboard()->text();
    // A null string gives no text; an empty but non-null string is returned as empty.
    if (text.isNull())
        return std::nullopt;
    return text.toStdString();
}

bool TQtUserInterface::OpenAddress(const std::string &address)
{
    const QUrl url(QString::fromStdString(address), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // Only web pages and mail go to the system: anything else taken from a
    // page could start a program.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
        return false;
    // Returns whether the system could open the address.
    return QDesktopServices::openUrl(url);
}

bool TQtUserInterface::OpenGuidePage(const QString &path, const QString &anchor)
{
    QUrl url = QUrl::fromLocalFile(path);
    // The anchor lets the guide open at a section.
    url.setFragment(anchor);
    return QDesktopServices::openUrl(url);
}

void TQtUserInterface::SetBusyCursor(bool busy)
{
    if (busy) {
        // Nested calls are counted, so the cursor is set on the first busy call and restored only
        // at the matching last release. For example, busy twice and then released twice restores
        // it on the second release; a release at depth 0 is ignored.
        if (m_busyDepth++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busyDepth > 0 && --m_busyDepth == 0) {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace skiffmark
