/*
 * Gives Qt widgets the window operations the framework works with: numeric control ids, class
 * names, tree walks, text access, measuring and focus. Ids and class names are stored on the
 * widgets as dynamic properties, so any QWidget can carry them. ChildWindows defines what counts
 * as a child, and the id search, the repainting and the message walk build on it. Most functions
 * accept a null widget and then do nothing or answer an empty value.
 */
#include "uiframework/core/WindowUtil.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "uiframework/app/StringTable.h"
#include "uiframework/core/Text.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>
#include <cctype>

namespace MFCUtil {

namespace {

// Setters and getters must use the same keys, as Qt finds dynamic properties by name.
const char* const kControlIdProperty = "orvaneControlId";
const char* const kClassNameProperty = "orvaneWindowClass";

}  // namespace

void SetControlId(QWidget* control, int id)
{
    if (control)
        control->setProperty(kControlIdProperty, id);
}

int GetControlId(const QWidget* control)
{
    // A widget without the property yields an invalid QVariant, whose toInt() is 0, so 0 also
    // means that no id was set.
    return control ? control->property(kControlIdProperty).toInt() : 0;
}

// Tests the direct children before going deeper, so a near control wins over a nested one with the
// same id. The second pass searches the whole subtree of one child before turning to the next. The
// window itself is not tested, and id 0 finds the first child that has no id.
QWidget* GetDlgItem(const QWidget* window, int id)
{
    if (!window)
        return nullptr;
    for (QWidget* child : ChildWindows(window)) {
        if (GetControlId(child) == id)
            return child;
    }
    for (QWidget* child : ChildWindows(window)) {
        if (QWidget* found = GetDlgItem(child, id))
            return found;
    }
    return nullptr;
}

// Returns a snapshot in the order of Qt's child list, which changes when siblings are raised or
// lowered. The pointers are not guarded: a caller that deletes a child during its loop must not go
// on to use that child's entry.
std::vector<QWidget*> ChildWindows(const QWidget* window)
{
    std::vector<QWidget*> children;
    if (!window)
        return children;
    for (QObject* object : window->children()) {
        if (object->isWidgetType()) {
            auto* child = static_cast<QWidget*>(object);
            // A dialog or popup can have this widget as its parent and still be a window of its
            // own; such children are left out.
            if (!child->isWindow())
                children.push_back(child);
        }
    }
    return children;
}

Util::String GetWindowClassName(const QWidget* window)
{
    if (!window)
        return {};
    // A name given through SetWindowClassName takes precedence over the widget's Qt type.
    const QVariant named = window->property(kClassNameProperty);
    if (named.isValid())
        return named.toByteArray().constData();
    struct Known {
        bool (*matches)(const QWidget*);
        const char* name;
    };
    // The first match wins, so derived types must come before their bases: QListWidget is a
    // QListView and would be reported as "SysListView32" if the two entries changed places. Types
    // that match no entry get their Qt class name.
    static const Known known[] = {
        {[](const QWidget* w) { return qobject_cast<const QLabel*>(w) != nullptr; }, "Static"},
        {[](const QWidget* w) { return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QGroupBox*>(w); },
         "Button"},
        {[](const QWidget* w) {
             return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
                    qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
         },
         "Edit"},
        {[](const QWidget* w) { return qobject_cast<const QComboBox*>(w) != nullptr; }, "ComboBox"},
        {[](const QWidget* w) { return qobject_cast<const QListWidget*>(w) != nullptr; }, "ListBox"},
        {[](const QWidget* w) { return qobject_cast<const QTabWidget*>(w) || qobject_cast<const QTabBar*>(w); },
         "SysTabControl32"},
        {[](const QWidget* w) { return qobject_cast<const QTreeView*>(w) != nullptr; }, "SysTreeView32"},
        {[](const QWidget* w) { return qobject_cast<const QTableView*>(w) || qobject_cast<const QListView*>(w); },
         "SysListView32"},
        {[](const QWidget* w) { return qobject_cast<const QScrollBar*>(w) != nullptr; }, "ScrollBar"},
        {[](const QWidget* w) { return qobject_cast<const QProgressBar*>(w) != nullptr; }, "msctls_progress32"},
        {[](const QWidget* w) { return qobject_cast<const QDialog*>(w) != nullptr; }, "#32770"},
    };
    for (const Known& entry : known) {
        if (entry.matches(window))
            return entry.name;
    }
    return window->metaObject()->className();
}

void SetWindowClassName(QWidget* window, const char* className)
{
    if (window)
        window->setProperty(kClassNameProperty, QByteArray(className));
}

// Goes by the class name, so a custom widget named "SysTabControl32" counts too, unlike the two
// tests below, which look at the Qt type.
bool IsTabControl(const QWidget* window)
{
    return GetWindowClassName(window) == "SysTabControl32";
}

bool IsGroupBox(const QWidget* window)
{
    return qobject_cast<const QGroupBox*>(window) != nullptr;
}

bool IsRadioButton(const QWidget* window)
{
    return qobject_cast<const QRadioButton*>(window) != nullptr;
}

namespace {

const QFontMetrics& GuiFontMetrics()
{
    // Taken once at first use: the QApplication must exist by then, and a later change of the
    // application font has no effect on the dialog units.
    static const QFontMetrics metrics(QApplication::font());
    return metrics;
}

}  // namespace

int DialogUnitsToPixelsX(int units)
{
    static const int averageWidth = GuiFontMetrics().averageCharWidth();
    // A horizontal unit is a quarter of the average character width. Adding 3 rounds positive
    // sizes up: 5 units at width 7 are 38 / 4 = 9 pixels.
    return (units * averageWidth + 3) / 4;
}

int DialogUnitsToPixelsY(int units)
{
    static const int height = GuiFontMetrics().height();
    // A vertical unit is an eighth of the font height, also rounded up for positive sizes: 14
    // units at height 15 are 217 / 8 = 27 pixels.
    return (units * height + 7) / 8;
}

int ButtonSpacing(const QWidget* window, Qt::Orientation orientation)
{
    const QStyle* style = window ? window->style() : QApplication::style();
    const int metric = style->pixelMetric(orientation == Qt::Horizontal ? QStyle::PM_LayoutHorizontalSpacing
                                                                         : QStyle::PM_LayoutVerticalSpacing,
                                          nullptr, window);
    // A style answers a negative metric when its spacing depends on the kinds of controls
    // involved. It is then asked for the distance between two push buttons, and a negative answer
    // to that becomes 0.
    if (metric >= 0)
        return metric;
    return std::max(0, style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, orientation, nullptr,
                                            window));
}

QRect GetWindowRectInParent(const QWidget* window)
{
    // geometry() leaves out a top-level window's frame, whereas GetWindowSize below includes it.
    return window ? window->geometry() : QRect();
}

QSize GetWindowSize(const QWidget* window)
{
    return window ? window->frameGeometry().size() : QSize();
}

// Only schedules the repainting, which happens when control returns to the event loop. Separate
// windows parented to this one are not reached.
void InvalidateTree(QWidget* window)
{
    if (!window)
        return;
    window->update();
    for (QWidget* child : ChildWindows(window))
        InvalidateTree(child);
}

void ShowWindow(QWidget* window, bool show)
{
    if (window)
        window->setVisible(show);
}

void HideWindow(QWidget* window, bool hide)
{
    if (window)
        window->setVisible(!hide);
}

void EnableWindow(QWidget* window, bool enable)
{
    if (window)
        window->setEnabled(enable);
}

// Tries in turn the control that last had the focus inside the area, the area itself, the next
// suitable control in tab order, a label with text, and finally the area whatever its focus
// policy.
void FocusInside(QWidget* area)
{
    if (!area)
        return;
    const auto takesKeys = [area](QWidget* control) {
        // isVisibleTo(area) ignores whether the area itself is shown yet, so this also works on a
        // page about to appear. Testing the TabFocus bit passes over controls that take the focus
        // only by a click.
        return control->isEnabled() && control->isVisibleTo(area) && (control->focusPolicy() & Qt::TabFocus);
    };
    QWidget* last = area->focusWidget();
    if (last && area->isAncestorOf(last) && takesKeys(last)) {
        last->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (area->focusPolicy() & Qt::TabFocus) {
        area->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The focus chain is a ring through the whole window, so it also holds controls outside the
    // area, which isAncestorOf filters out; coming back to the area ends the search.
    for (QWidget* next = area->nextInFocusChain(); next && next != area; next = next->nextInFocusChain())
        if (area->isAncestorOf(next) && takesKeys(next)) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    // Nothing takes keys: the area's first shown text, which a reader then
    // reads, rather than the area, which has no name of its own.
    for (QLabel* text : area->findChildren<QLabel*>()) {
        if (text->isVisibleTo(area) && !text->text().trimmed().isEmpty()) {
            // setFocus works whatever the widget's focus policy, so a plain label can receive it.
            text->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    area->setFocus(Qt::OtherFocusReason);
}

// Walks the tree depth first, calling back before the children or, with FEW_POSTORDER, after them.
// Unless a stop flag ends it early, the result is true only if no callback answered false; a walk
// that calls nothing answers true. The callback also receives a null start, which has no children.
bool ForEachWindow(QWidget* start, const WindowCallback& callback, unsigned flags)
{
    // With neither stop flag set this is false for both answers, and the walk runs to its end.
    const auto ends = [flags](bool answer) {
        return (!answer && (flags & FEW_STOP_AT_FALSE)) || (answer && (flags & FEW_STOP_AT_TRUE));
    };
    bool result = true;
    const bool callStart = !(flags & FEW_SKIP_START);
    if (callStart && !(flags & FEW_POSTORDER)) {
        const bool answer = callback(start);
        if (ends(answer))
            return answer;
        result = answer;
        // A false answer skips this window's children only; the caller one level up goes on with
        // the siblings. In post-order the children have been visited already, so the flag has no
        // effect there.
        if (!answer && (flags & FEW_SKIP_CHILDREN))
            return false;
    }
    for (QWidget* child : ChildWindows(start)) {
        // Only the outermost window may be skipped, so the flag is removed for the levels below.
        const bool answer = ForEachWindow(child, callback, flags & ~FEW_SKIP_START);
        if (ends(answer))
            return answer;
        result = result && answer;
    }
    if (callStart && (flags & FEW_POSTORDER)) {
        const bool answer = callback(start);
        if (ends(answer))
            return answer;
        result = result && answer;
    }
    return result;
}

// Answers the result of the last window that was sent the message, or 0 if none was.
LRESULT SendMessageToTree(QWidget* window, unsigned message, WPARAM wParam, LPARAM lParam, unsigned flags)
{
    LRESULT last = 0;
    ForEachWindow(
        window,
        [&](QWidget* target) {
            if (!target)
                return true;
            // A hidden window's children are hidden too.
            if ((flags & SMT_VISIBLE_ONLY) && !target->isVisible())
                return false;
            // Each target gets a fresh event, so neither the result nor the handled mark carries
            // over from the window before.
            CMessageEvent event(message, wParam, lParam);
            QCoreApplication::sendEvent(target, &event);
            last = event.result;
            // Answering false keeps the message from the target's children. Its siblings still
            // receive it, as the walk runs without a stop flag, and their results replace last.
            return !((flags & SMT_STOP_AT_NONZERO) && last != 0) && !((flags & SMT_STOP_AT_HANDLER) && event.handled);
        },
        FEW_SKIP_CHILDREN);
    return last;
}

// Picks the text by widget type, in the same order as SetWindowText, and returns it with any
// mnemonic marks still in it. Widgets of other types answer their window title.
QString WindowText(const QWidget* window)
{
    if (!window)
        return {};
    if (auto* label = qobject_cast<const QLabel*>(window))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(window))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(window))
        return group->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(window))
        return edit->text();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(window))
        return edit->toPlainText();
    if (auto* edit = qobject_cast<const QTextEdit*>(window))
        return edit->toPlainText();
    if (auto* combo = qobject_cast<const QComboBox*>(window))
        return combo->currentText();
    return window->windowTitle();
}

Util::String GetWindowText(const QWidget* window)
{
    // Characters outside Latin-1 are lost here; WindowText keeps them.
    return ToLatin1(WindowText(window));
}

// For a combo box that is not editable, setCurrentText selects the entry with that text and
// changes nothing if there is none.
void SetWindowText(QWidget* window, const QString& text)
{
    if (!window)
        return;
    if (auto* label = qobject_cast<QLabel*>(window))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(window))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(window))
        group->setTitle(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(window))
        edit->setText(text);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(window))
        edit->setPlainText(text);
    else if (auto* edit = qobject_cast<QTextEdit*>(window))
        edit->setPlainText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(window))
        combo->setCurrentText(text);
    else
        window->setWindowTitle(text);
}

// Gives the size of the parts stacked one per line: the widest part by the number of parts times
// the font height. Any other mode answers an invalid QSize.
QSize MeasureText(const QFontMetrics& metrics, const Util::String& text, int mode)
{
    std::vector<Util::String> parts;
    if (mode == MT_LINES) {
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            parts.push_back(text.substr(start, end - start));
        // The rest is added even when empty, so "ab\n" measures two lines and an empty text one.
        parts.push_back(text.substr(start));
    } else if (mode == MT_WORDS) {
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            // The cast is needed because std::isspace is undefined for negative values, which
            // Latin-1 letters have where char is signed. Two spaces in a row yield an empty word
            // that still counts as a line, while whitespace at the end adds none.
            if (std::isspace(static_cast<unsigned char>(text[i]))) {
                parts.push_back(text.substr(start, i - start));
                start = i + 1;
            }
        }
        if (start < text.size())
            parts.push_back(text.substr(start));
    } else {
        return QSize();
    }
    int width = 0;
    for (const Util::String& part : parts)
        width = std::max(width, metrics.horizontalAdvance(ToQString(part)));
    return QSize(width, static_cast<int>(parts.size()) * metrics.height());
}

int DrawTextCentered(QPainter& painter, const Util::String& text, const QRect& rectangle, int flags)
{
    const QString qtext = ToQString(text);
    // Measured with the same flags as the drawing below, so that wrapping agrees.
    const int height = painter.boundingRect(rectangle, flags, qtext).height();
    QRect target = rectangle;
    if (height < target.height()) {
        // Takes the same amount off top and bottom. A text 15 high in a rectangle of 40 gives half
        // = 12 and leaves 16, so an odd difference never makes the target smaller than the text.
        const int half = (target.height() - height) / 2;
        target.adjust(0, half, 0, -half);
    }
    painter.drawText(target, flags, qtext);
    return height;
}

int GetControlHelpText(const QWidget* control, Util::String& text)
{
    if (!control)
        return 0;
    const int id = GetControlId(control);
    // Ids 0 and 1 are looked up for real buttons only. Group boxes also report the class "Button"
    // and so need a test of their own.
    if ((id == 0 || id == 1) && (GetWindowClassName(control) != "Button" || IsGroupBox(control)))
        return 0;
    Util::String help = LoadString(id);
    help.Trim();
    if (help.empty())
        return 0;
    const size_t lineBreak = help.find_first_of("\r\n");
    // A first line without a full stop is cut off and given one: "Open\nOpens a file" becomes
    // "Open.". If the first line already ends in a full stop, the whole text is kept.
    if (lineBreak != std::string::npos && lineBreak > 0 && help[lineBreak - 1] != '.')
        help = help.substr(0, lineBreak) + ".";
    text = help;
    return id;
}

std::uintptr_t GetComboSelectedData(const QComboBox* combo)
{
    // 0 is also what an entry without data gives, so callers cannot tell the two apart.
    if (!combo || combo->currentIndex() < 0)
        return 0;
    return combo->currentData().value<std::uintptr_t>();
}

int FindComboData(const QComboBox* combo, std::uintptr_t data)
{
    if (!combo)
        return -1;
    for (int i = 0; i < combo->count(); ++i) {
        // Entries without data compare as 0, so a search for 0 finds the first of them.
        if (combo->itemData(i).value<std::uintptr_t>() == data)
            return i;
    }
    return -1;
}

void SelectComboData(QComboBox* combo, std::uintptr_t data)
{
    if (!combo)
        return;
    const int index = FindComboData(combo, data);
    // Unknown data selects the first entry; an empty combo box stays without a selection.
    combo->setCurrentIndex(index < 0 ? 0 : index);
}

void TraceWindow(const QWidget* window)
{
    // Leaves before any text is gathered or formatted when no debugger is listening.
    if (!Util::IsDebuggerAttached())
        return;
    Util::String line;
    if (!window) {
        line = "<null>\n";
    } else {
        const Util::String text = GetWindowText(window);
        const int id = GetControlId(window);
        // On 64-bit platforms the cast keeps the low 32 bits of the address, which fits %x but
        // only serves to tell windows apart in the trace.
        const auto handle = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(window));
        const Util::String className = GetWindowClassName(window);
        if (text.empty())
            line.AssignFormat("hwnd=0x%x class=%s ID=%d [0x%x]\n", handle, className.c_str(), id, id);
        else
            line.AssignFormat("hwnd=0x%x class=%s text=\"%s\" ID=%d [0x%x]\n", handle, className.c_str(),
                              text.c_str(), id, id);
    }
    Util::GetTraceStream().Write(line.data(), line.size());
}

}  // namespace MFCUtil
