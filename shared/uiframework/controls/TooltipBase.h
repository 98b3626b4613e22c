#pragma once

// The help pop-up: one window per process that shows hover tips for whatever
// control lies under the mouse and the context help a dialog asks for (F1).
// Its window is made by the first CWndHelper::PreTranslateMessage and lives
// until the process ends.

#include "foundation/String.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QIcon>
#include <QPoint>
#include <QWidget>

namespace MFCUtil {

class CTooltipBase : public QWidget {
    Q_OBJECT
public:
    static CTooltipBase& Instance();

    enum : unsigned { NEVER_HIDE = 0xFFFFFFFFu };

    bool IsCreated() const { return created; }
    // Makes the pop-up window (a tool window over the desktop) and starts its
    // 50 ms timer.
    void Create(QWidget* parent);
    void Hide();
    // Shows the text at the screen point once the show delay has passed and
    // hides it after the hide delay (NEVER_HIDE: only a press or key hides it).
    // Icon index 0, 1, 2: the application's information, warning or error icon;
    // 3: none. An empty text hides the pop-up.
    void Show(const Util::String& text, int x, int y, unsigned showDelay, unsigned hideDelay, int iconIndex);
    // The hover logic: answers whether the control under the cursor has a text.
    bool UpdateFromCursor();
    // The text found by the last UpdateFromCursor.
    const Util::String& GetFoundText() const { return foundText; }

    bool automaticHoverTips = true;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CTooltipBase();
    void OnTimer();

    bool created = false;
    QPoint lastCursor{INT_MIN, INT_MIN};
    int lastItemCode = 0;
    QIcon icon;
    unsigned showDelay = 0;
    unsigned hideDelay = 0;
    QElapsedTimer requested;
    QBasicTimer timer;
    Util::String foundText;
};

// Among the window's children, the deepest visible one under the screen point
// that is neither a group box nor a tab control; the window itself when none.
QWidget* ChildFromPoint(QWidget* window, const QPoint& screenPoint);

// The control of the current dialog (else the main window) under the screen
// point; null when the point is not over that window.
QWidget* ControlFromPoint(const QPoint& screenPoint);

}  // namespace MFCUtil
