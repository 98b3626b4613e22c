/*
 * Works in two steps from one repeating timer. The first tick that finds a visible modal box keeps
 * its text and sends it the key; the tick after that stops the timer and rejects the box if it is
 * still up, so that its event loop ends.
 */
#include "uicheck/MessageBoxKey.h"

#include "uiframework/core/Text.h"
#include "uiframework/dialogs/MessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

#include <utility>

namespace UiCheck {

MessageBoxKey::MessageBoxKey(int key, Look look) : key(key), look(std::move(look))
{
    // Looks again and again until a box shows: the box runs its own event
    // loop, which keeps the timer going.
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, &MessageBoxKey::LookForABox);
    timer.start();
}

void MessageBoxKey::LookForABox()
{
    if (pressed) {
        timer.stop();
        // answered is a QPointer and turns null if the box was destroyed meanwhile.
        if (answered && answered->isVisible()) {
            leftOpen = true;
            answered->reject();
        }
        return;
    }
    QWidget* top = QApplication::activeModalWidget();
    auto* system = qobject_cast<QMessageBox*>(top);
    auto* own = dynamic_cast<MFCUtil::CMessageBox*>(top);
    // With no modal widget both casts give null, so top is not dereferenced.
    if ((!system && !own) || !top->isVisible())
        return;
    pressed = true;
    answered = qobject_cast<QDialog*>(top);
    // The text is copied before the key is sent, as the box may be gone afterwards.
    text = system ? MFCUtil::WithoutPathJoiners(system->text()) : MFCUtil::ToQString(own->GetText());
    QDialog* box = answered;
    if (look)
        look(*box);
    QWidget* target = box->focusWidget() ? box->focusWidget() : box;
    const QString typed = key == Qt::Key_Escape ? QStringLiteral("\x1b") : QStringLiteral("\r");
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
    QApplication::sendEvent(target, &release);
}

}  // namespace UiCheck
