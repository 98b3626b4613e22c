#pragma once

// Answers the next real message box (the toolkit's or the programs' own) as
// a user at the keyboard does: once a box is the active modal window, the key
// is pressed at its focused button. For tests that show the real box (the responder scripted nothing
// and is not unattended), so that what the program does while the box is up
// and as it closes is the program's own.
//
//     UiCheck::MessageBoxKey enter(Qt::Key_Return);
//     ... the step that shows the box ...
//     EXPECT_TRUE(enter.Pressed());
//
// A look, when given, sees the box shown before the key goes to it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QDialog;

namespace UiCheck {

class MessageBoxKey : public QObject {
public:
    using Look = std::function<void(QDialog& box)>;
    explicit MessageBoxKey(int key, Look look = {});

    // The key went to a box.
    bool Pressed() const { return pressed; }
    // The box stayed open after the key (closed by the check so that the test
    // goes on).
    bool LeftOpen() const { return leftOpen; }
    // The text of the box the key went to.
    const QString& Text() const { return text; }

private:
    void LookForABox();

    int key;
    Look look;
    QTimer timer;
    QPointer<QDialog> answered;
    bool pressed = false;
    bool leftOpen = false;
    QString text;
};

}  // namespace UiCheck
