/*
 * A 10 ms timer drives the choice from inside the dialog's event loop. Look waits for the dialog
 * and its rows, reads them once and lets Choose open one; the next tick judges whether the dialog
 * closed. The timer then stops for good, so an object serves one dialog, and its answers are final
 * only after that last tick.
 */
#include "uicheck/FileDialogChoice.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>

#include <utility>

namespace UiCheck {

namespace {

// Looks every 10 ms; a list that is not there after 20 seconds never comes.
constexpr int lookLimit = 2000;

// Sent directly, not posted, so the list has handled the key on return and Choose can read the
// current row at once.
void PressKey(QWidget* widget, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

void DoubleClick(QWidget* widget, QPoint at)
{
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    // The second value is what stays held after the event, hence no button on a release.
    for (const auto& [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                        std::pair{QEvent::MouseButtonRelease, Qt::NoButton},
                                        std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                        std::pair{QEvent::MouseButtonDblClick, Qt::LeftButton},
                                        std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
        QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

}  // namespace

FileDialogChoice::FileDialogChoice(int rowsAwaited, QString name, int nth, Route route)
    : rowsAwaited(rowsAwaited), name(std::move(name)), nth(nth), route(route)
{
    // The dialog runs its own event loop, which keeps the timer going.
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, &FileDialogChoice::Look);
    timer.start();
}

void FileDialogChoice::Look()
{
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (opened) {
        // The route closes the dialog at once; one still open did not open the row.
        timer.stop();
        // Rejecting ends the dialog's loop, so a failed route cannot leave the caller waiting.
        if (dialog && dialog->isVisible()) {
            opened = false;
            dialog->reject();
        }
        return;
    }
    if (!dialog || !dialog->isVisible())
        return;
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    const int shown = list ? list->model()->rowCount(list->rootIndex()) : 0;
    // Looks are counted only while a dialog is up with another number of rows. At the limit the
    // code goes on, keeps whatever rows are there and cancels.
    if (shown != rowsAwaited && ++looks < lookLimit)
        return;
    for (int row = 0; row < shown; ++row)
        rows << list->model()->index(row, 0, list->rootIndex()).data().toString();
    if (shown == rowsAwaited && !name.isEmpty())
        Choose(*dialog);
    // Reached without a name, without the awaited rows, or when Choose could not get to the row.
    if (!opened) {
        timer.stop();
        dialog->reject();
    }
}

void FileDialogChoice::Choose(QFileDialog& dialog)
{
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    int target = -1;
    for (int row = 0, alike = 0; row < rows.size() && target < 0; ++row) {
        // The count rises only on a match: for rows a, b, a with name a and nth 1, row 2 is the
        // target.
        if (rows[row] == name && alike++ == nth)
            target = row;
    }
    if (target < 0)
        return;
    list->setFocus(Qt::TabFocusReason);
    PressKey(list, Qt::Key_Home);
    // Bounded by the row count, so a list that ignores the key cannot hold the loop.
    for (int step = 0; step < rows.size() && list->currentIndex().row() != target; ++step)
        PressKey(list, Qt::Key_Down);
    const QModelIndex row = list->currentIndex();
    if (row.row() != target)
        return;
    nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    // Set before the route is taken, so that a tick during it judges the outcome and does not
    // choose again.
    opened = true;
    switch (route) {
    case Route::OpenButton:
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
        break;
    case Route::EnterKey:
        PressKey(list, Qt::Key_Return, QStringLiteral("\r"));
        break;
    case Route::DoubleClick:
        DoubleClick(list->viewport(), list->visualRect(row).center());
        break;
    }
}

}  // namespace UiCheck
