/*
 * Turns each command-table row into a QAction, then keeps those actions in step with the language,
 * the hint mode and the session. CreateCommandActions fills the array in three passes over the
 * table: it makes and wires the actions, then makes them checkable and groups them, then gives
 * them keys. Each later pass reads the array that the first pass filled, so the actions must exist
 * before any grouping or shortcut is set. RelabelCommandActions rewrites captions and tooltips.
 * ApplyCommandState is called once per row to enable or disable that row's action.
 */
#include "gui/main/CommandActions.h"

#include "core/forms/CommandAvailability.h"
#include "core/i18n/Messages.h"
#include "gui/main/Icons.h"
#include "gui/widgets/TaskDialog.h"

#include <QAction>
#include <QActionGroup>
#include <QWidget>

namespace skiffmark {

namespace {

QString Text(int message)
{
    return DialogText(MessageText(message));
}

}  // namespace

void CreateCommandActions(QWidget &window, TCommandActionArray &actions, const std::function<void(TCommand)> &run)
{
    for (const TCommandRow &row : CommandTable()) {
        auto *action = new QAction(&window);
        action->setIcon(CommandIcon(QLatin1String(row.icon)));
        const TCommand command = row.id;
        // The lambda copies run by value, so the function passed in need not outlive this call.
        QObject::connect(action, &QAction::triggered, &window, [run, command] { run(command); });
        actions[static_cast<std::size_t>(command)] = action;
    }
    // The site list's styles and the refresh rates are each one choice of a set.
    auto *styles = new QActionGroup(&window);
    auto *rates = new QActionGroup(&window);
    for (const TCommandRow &row : CommandTable()) {
        QAction *action = actions[static_cast<std::size_t>(row.id)];
        action->setCheckable(row.check != TCheck::None);
        if (row.check == TCheck::SiteStyle)
            styles->addAction(action);
        else if (row.check == TCheck::RefreshRate)
            rates->addAction(action);
    }
    // These start checked; this happens after setCheckable, because setChecked does nothing on an
    // action that is not checkable.
    actions[static_cast<std::size_t>(TCommand::RefreshMedium)]->setChecked(true);
    actions[static_cast<std::size_t>(TCommand::ViewReport)]->setChecked(true);
    for (const TCommandRow &row : CommandTable()) {
        QAction *action = actions[static_cast<std::size_t>(row.id)];
        // A row without a key gives an empty sequence, and that action is not added to the window.
        action->setShortcut(row.shortcut.Sequence());
        if (!action->shortcut().isEmpty())
            window.addAction(action);  // shortcuts work whatever has the focus
    }
}

void RelabelCommandActions(const TCommandActionArray &actions, int hintMode)
{
    for (const TCommandRow &row : CommandTable()) {
        QAction *action = actions[static_cast<std::size_t>(row.id)];
        action->setText(Text(row.caption));
        QString tip;
        if (hintMode == 0 || hintMode == 1) {
            // The tooltip is rich text, so the caption is HTML-escaped inside the bold tags. With
            // any hint mode other than 0 or 1, tip stays empty.
            tip = QStringLiteral("<b>%1</b>").arg(Text(row.caption).toHtmlEscaped());
            if (hintMode == 0 && row.hint != 0)
                tip += QStringLiteral("<br>") + Text(row.hint).toHtmlEscaped();
        }
        action->setToolTip(tip);
    }
}

void ApplyCommandState(const TCommandActionArray &actions, const TCommandRow &row, const TCommandStates &states,
                       const TResultPane &results)
{
    // row.state points to a bool member of TCommandStates and row.ready is a check on the result
    // pane. A null one of either places no condition, and both must pass.
    const bool enabled = (!row.state || states.*row.state) && (!row.ready || row.ready(results));
    actions[static_cast<std::size_t>(row.id)]->setEnabled(enabled);
}

}  // namespace skiffmark
