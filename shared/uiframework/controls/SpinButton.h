#pragma once

// An up-down button pair beside an edit. It never holds a position of its own:
// every click is sent on to its peer as a step (DeltaPos), and the peer moves
// its value itself. It never takes the focus, so clicking it leaves the edit
// (and an in-place edit) going.

#include "uiframework/core/WndHelper.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class QToolButton;

namespace MFCUtil {

class CSpinButtonCtrl : public CWndMixin<QWidget> {
    Q_OBJECT

public:
    struct Accel {
        int seconds;
        int increment;
    };

    explicit CSpinButtonCtrl(QWidget* parent);
    Q_DISABLE_COPY_MOVE(CSpinButtonCtrl)

    void SetRange(int minimum, int maximum);
    int GetMinimum() const { return minimum; }
    int GetMaximum() const { return maximum; }
    void SetPos(int position) { this->position = position; }
    int GetPos() const { return position; }
    // The steps by how long a button has been held (the current clock,
    // platform/Clock.h): each repeat of a held button steps by the increment of
    // the last entry whose time has passed since the press.
    void SetAccel(const std::vector<Accel>& table);
    const std::vector<Accel>& GetAccel() const { return accel; }

    // A button going down under the mouse starts the held time; a click (each
    // repeat of a held button) on the up (direction 1) or down (-1) button steps.
    void Press();
    void Click(int direction);
    int CurrentIncrement() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A click's step; the peer moves its value.
    void DeltaPos(int step);

private:
    QToolButton* up;
    QToolButton* down;
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    std::vector<Accel> accel{{0, 1}};
    std::int64_t pressedAt = -1;  // microseconds; -1 before the first press
};

}  // namespace MFCUtil
