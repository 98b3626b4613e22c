#pragma once

// What the pages ask of the main window that holds them: the toolbar buttons
// of the page, showing a page, dragging an object onto a window of the
// diagram, the one in-place cell editor. The main window registers itself;
// while there is none (tests, a program without windows) every request does
// nothing.
//
// Dragging: BeginDrag sends the target WM_APP+21 (wParam 0); while the mouse
// moves or a key changes, the target gets WM_APP+23 (wParam the source
// window) and answers what a drop there would do: 0 nothing (the "no drop"
// cursor shows), else one plus the index of the MFCUtil::CAppBase cursor to
// show; a release away from the start point sends WM_APP+24 (the drop) when
// the target is visible under the pointer and answered non-zero; at the end the
// source gets WM_APP+22 with wParam 1 and the target with wParam 0. lParam is
// always the dragged object, which the drag never owns.

class CDropObject;
class CPropertyPageInfo;
class QWidget;

// The page toolbar sets, for SetPageToolbar.
namespace PageToolbar {
inline constexpr int Products = 300;
inline constexpr int Browser = 301;
inline constexpr int None = 302;
inline constexpr int UndoRedo = 304;
}  // namespace PageToolbar

class IMainWindowServices {
public:
    // The drag messages.
    enum : unsigned {
        WM_DRAG_BEGIN = 0x8000 + 21,
        WM_DRAG_END = 0x8000 + 22,
        WM_DRAG_OVER = 0x8000 + 23,
        WM_DRAG_DROP = 0x8000 + 24,
    };

    virtual ~IMainWindowServices() = default;

    // The page's buttons between "Options" and context help: a PageToolbar set.
    virtual void SetPageToolbar(int set) = 0;
    virtual bool ShowPage(CPropertyPageInfo* page, bool skipLeaveCheck) = 0;
    virtual void BeginDrag(QWidget* source, QWidget* target, const CDropObject* object) = 0;
    virtual void EndDrag() = 0;
    virtual bool IsDragging() const = 0;
};

void SetMainWindowServices(IMainWindowServices* services);
// The main window's services; null while there is no main window.
IMainWindowServices* GetMainWindowServices();
