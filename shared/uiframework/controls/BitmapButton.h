#pragma once

// A push button that shows a bitmap resource (or, without one, its text) on a
// standard button face. In toggle mode it keeps a checked state of its own: a
// press flips it and sends the button's command; the release is ignored.

#include "uiframework/core/WndHelper.h"

#include <QPixmap>
#include <QPushButton>

namespace MFCUtil {

class CSimpleBitmapButton : public CWndMixin<QPushButton> {
    Q_OBJECT
public:
    explicit CSimpleBitmapButton(int bitmapId, QWidget* parent = nullptr);

    // Toggle mode (the push-like style).
    void SetToggleMode(bool toggle) { toggleMode = toggle; }
    bool IsToggleMode() const { return toggleMode; }
    // In toggle mode the own checked state; otherwise the button's.
    int GetCheck() const;
    // Sets the state without sending a command.
    void SetCheck(int check);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool checked = false;
    bool toggleMode = false;
    int bitmapId;
    QPixmap bitmap;
};

}  // namespace MFCUtil
