#pragma once

// Free functions every window class uses: control ids and window classes,
// dialog units, geometry and visibility, walks over window trees, window text,
// measuring and drawing text, combo-box item data and context help texts.
// Every function that takes a window does nothing (or answers the empty result)
// for a null window.

#include "foundation/String.h"
#include "uiframework/core/Messages.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QFontMetrics;
class QPainter;
class QWidget;

namespace MFCUtil {

// Control ids: a child window's number within its dialog (0 when it has none).
void SetControlId(QWidget* control, int id);
int GetControlId(const QWidget* control);
// The first descendant of the window (not entering other top-level windows)
// with the id; null when none.
QWidget* GetDlgItem(const QWidget* window, int id);

// The child windows of a window in stacking order from the first created.
std::vector<QWidget*> ChildWindows(const QWidget* window);

// Window classes: "Static" (labels), "Button" (push buttons, check boxes, radio
// buttons, group boxes), "Edit", "ComboBox", "ListBox", "SysTabControl32",
// "SysListView32", "SysTreeView32", "ScrollBar", "msctls_progress32",
// "msctls_updown32", "#32770" (dialogs); other widgets answer their Qt class
// name. A window can name its class with SetWindowClassName.
Util::String GetWindowClassName(const QWidget* window);
void SetWindowClassName(QWidget* window, const char* className);
bool IsTabControl(const QWidget* window);
bool IsGroupBox(const QWidget* window);
bool IsRadioButton(const QWidget* window);

// Dialog units of the default GUI font.
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);
// The gap the window's style keeps between two push buttons side by side
// (horizontal) or one above the other, as a button box lays them out.
int ButtonSpacing(const QWidget* window, Qt::Orientation orientation);

// Geometry and visibility.
QRect GetWindowRectInParent(const QWidget* window);
QSize GetWindowSize(const QWidget* window);
void InvalidateTree(QWidget* window);
void ShowWindow(QWidget* window, bool show);
void HideWindow(QWidget* window, bool hide);
void EnableWindow(QWidget* window, bool enable);
// Puts the focus where the keys act in an area of a window: on the control
// inside it that last had the focus, else the area itself when Tab stops on
// it, else its first control Tab reaches; when it holds none, its first shown
// text, else the area itself.
void FocusInside(QWidget* area);

// Walks. ForEachWindow flags:
enum : unsigned {
    FEW_POSTORDER = 0x01,        // call the callback after a window's children
    FEW_STOP_AT_FALSE = 0x02,    // end the walk at the first false answer
    FEW_STOP_AT_TRUE = 0x04,     // end the walk at the first true answer
    FEW_SKIP_CHILDREN = 0x08,    // pre-order: skip the children of a window answering false
    FEW_SKIP_START = 0x10,       // no callback for the start window itself
};
using WindowCallback = std::function<bool(QWidget* window)>;
bool ForEachWindow(QWidget* start, const WindowCallback& callback, unsigned flags);

// SendMessageToTree flags: bit 0 stop below a non-zero answer (the windows
// inside the one that gave it are not asked), bit 1 visible only (a hidden
// window and the windows inside it are not asked), bit 2 stop below a window
// that takes the message as its own (it answers for the windows inside it).
enum : unsigned {
    SMT_STOP_AT_NONZERO = 0x01,
    SMT_VISIBLE_ONLY = 0x02,
    SMT_STOP_AT_HANDLER = 0x04,
};
LRESULT SendMessageToTree(QWidget* window, unsigned message, WPARAM wParam, LPARAM lParam, unsigned flags);

// Window text: a label's or button's text, a group box's title, an edit's or
// combo box's text, a window's title.
Util::String GetWindowText(const QWidget* window);
QString WindowText(const QWidget* window);
void SetWindowText(QWidget* window, const QString& text);

// Text measuring and drawing.
enum : int {
    MT_LINES = 1,   // split at each line feed
    MT_WORDS = 2,   // split at each white-space character
};
QSize MeasureText(const QFontMetrics& metrics, const Util::String& text, int mode);
// Draws the text with the Qt alignment and text flags, vertically centred in
// the rectangle when it needs less height; answers the text's height.
int DrawTextCentered(QPainter& painter, const Util::String& text, const QRect& rectangle, int flags);

// Context help: the control's string-table text (first line with a full stop
// when it has several and the first does not end with one); answers the control
// id, 0 when the control has no text.
int GetControlHelpText(const QWidget* control, Util::String& text);

// Combo-box item data (a pointer-sized value in each entry's user data).
std::uintptr_t GetComboSelectedData(const QComboBox* combo);
int FindComboData(const QComboBox* combo, std::uintptr_t data);
void SelectComboData(QComboBox* combo, std::uintptr_t data);

// Writes one line about the window to the trace stream when tracing is on.
void TraceWindow(const QWidget* window);

}  // namespace MFCUtil
