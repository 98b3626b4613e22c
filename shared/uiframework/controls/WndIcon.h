#pragma once

// A small window that shows an icon: the information and warning banners of
// dialogs and the icon of status boxes.

#include "uiframework/core/WndHelper.h"

#include <QIcon>

namespace MFCUtil {

class CWndIcon : public CWndBase {
    Q_OBJECT
public:
    // One of the application's standard icons (ICON_INFORMATION, ICON_WARNING,
    // ICON_ERROR).
    explicit CWndIcon(int standardIcon, QWidget* parent = nullptr);
    explicit CWndIcon(const QIcon& icon, QWidget* parent = nullptr);

    // The icon becomes the application's standard icon of the index, and a
    // screen reader names it by what that icon means ("Information",
    // "Warning", "Error"; ICON_NONE: no name); the window is repainted when
    // that changes it.
    void SetStandardIcon(int index);
    // Nothing when it is the current icon; otherwise the window is repainted.
    void SetIcon(const QIcon& icon);
    const QIcon& GetIcon() const { return currentIcon; }

protected:
    // On the parent's background: the icon at the left edge, vertically
    // centred, 16 pixels in a window less than 32 high, else 32.
    void paintEvent(QPaintEvent* event) override;

    QIcon currentIcon;
};

class CWndInfo : public CWndIcon {
    Q_OBJECT
public:
    explicit CWndInfo(QWidget* parent = nullptr);
    // 32 x 32 pixels, where it stands.
    void SetDefaultSize();
};

class CWndWarn : public CWndIcon {
    Q_OBJECT
public:
    explicit CWndWarn(QWidget* parent = nullptr);
};

// The application's standard icon of the index; a null icon without application.
QIcon StandardIcon(int index);

}  // namespace MFCUtil
