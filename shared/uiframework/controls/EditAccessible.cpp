/*
 * Gives line edits, multi-line edits, sliders and scroll bars an accessible interface that works
 * straight on the widget. A shared text base settles what both kinds of edit have in common, and
 * the two classes under it supply the access to the text itself. Reading is open at any time,
 * whereas changes from a reader pass one of two gates: Acts() for the caret, the selection and a
 * slider's value, and Types(), which also asks that the edit is not read-only, for writing text.
 * The factory at the end picks the class by the name Qt asks for.
 */
#include "uiframework/controls/EditAccessible.h"

#include "uiframework/controls/WidgetAccessible.h"

#include <QAbstractSlider>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QAccessibleValueInterface>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QValidator>

#include <algorithm>

namespace MFCUtil {

namespace {

// The caret's rectangle as the line edit draws it, which the toolkit keeps
// for the edit's own subclasses.
class LineEditCaret : public QLineEdit {
public:
    // cursorRect is a protected member of QLineEdit, and naming it through this subclass makes it
    // reachable. The pointer still has the type of a QLineEdit member, so it can be applied to any
    // line edit without casting the edit to a class it is not.
    static QRect Of(const QLineEdit& edit) { return (edit.*&LineEditCaret::cursorRect)(); }
};

// The text interfaces both kinds of edit share: what a reader sets passes
// the press rule, and a text it writes goes only where a user may type.
class TextAccessibleBase : public CWidgetAccessible,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit TextAccessibleBase(QWidget* edit, QAccessible::Role role = QAccessible::EditableText)
        : CWidgetAccessible(edit, role)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Each interface is a separate base at an address of its own inside the object, so the
        // cast has to name the right one; a bare this would give the caller a wrong pointer
        // through void*.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return CWidgetAccessible::interface_cast(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = CWidgetAccessible::state();
        // Read-only and editable are set as exact opposites.
        state.readOnly = ReadOnly();
        state.editable = !ReadOnly();
        state.selectableText = true;
        return state;
    }

    // These edits have one selection, with index 0, so adding one replaces what was selected.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        // The whole text is told as a single run without attributes.
        return {};
    }
    // Deleting and inserting are both special cases of replaceText, one with an empty text and one
    // with an empty stretch, so the gate there covers all three.
    void deleteText(int start, int end) override { replaceText(start, end, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }

protected:
    // Asked on each call, as an edit may turn read-only while its interface lives on.
    virtual bool ReadOnly() const = 0;
    // Whether a reader may write into the edit now.
    bool Types() const { return Acts() && !ReadOnly(); }
};

class LineEditAccessible : public TextAccessibleBase {
public:
    explicit LineEditAccessible(QLineEdit* edit) : TextAccessibleBase(edit)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    // A password's characters are read as stars.
    QString text(QAccessible::Text kind) const override
    {
        QString text;
        // The echo mode decides: normal gives the text, the password modes one star for each
        // character, and NoEcho nothing, so that the base answers.
        if (kind == QAccessible::Value && Edit().echoMode() == QLineEdit::Normal)
            text = Edit().text();
        else if (kind == QAccessible::Value && Edit().echoMode() != QLineEdit::NoEcho)
            text = QString(Edit().text().size(), QLatin1Char('*'));
        if (text.isEmpty())
            text = CWidgetAccessible::text(kind);
        // The placeholder serves as description when the base has none.
        if (text.isEmpty() && kind == QAccessible::Description)
            text = Edit().placeholderText();
        return text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = TextAccessibleBase::state();
        state.passwordEdit = Edit().echoMode() != QLineEdit::Normal;
        return state;
    }

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0 && Edit().hasSelectedText()) {
            *start = Edit().selectionStart();
            *end = Edit().selectionEnd();
        }
    }
    int selectionCount() const override { return Edit().hasSelectedText() ? 1 : 0; }
    void removeSelection(int index) override
    {
        // Another index than 0 names a selection that does not exist and is ignored.
        if (index == 0 && Acts())
            Edit().deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        // QLineEdit wants a length rather than an end: 2 to 5 becomes start 2, length 3.
        if (index == 0 && Acts())
            Edit().setSelection(start, end - start);
    }
    int cursorPosition() const override { return Edit().cursorPosition(); }
    void setCursorPosition(int position) override
    {
        if (Acts())
            Edit().setCursorPosition(position);
    }
    QString text(int start, int end) const override
    {
        // Outside the normal echo mode a stretch reads as empty, not as stars.
        return Edit().echoMode() == QLineEdit::Normal ? Edit().text().mid(start, end - start) : QString();
    }
    int characterCount() const override { return static_cast<int>(Edit().text().size()); }
    // From where the caret is drawn, by the widths of the text between.
    QRect characterRect(int offset) const override
    {
        // The text as drawn, with a password's mask characters, since the widths below have to
        // match the screen.
        const QString shown = Edit().displayText();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics metrics(Edit().font());
        const QRect caret = LineEditCaret::Of(Edit());
        // The caret's place already includes any scrolling, so the offset is measured from it.
        // With the caret at x 50 after three characters 21 wide, the character at offset 1, behind
        // 7 of width, starts at 50 + 7 - 21 = 36.
        const int x = caret.center().x() + metrics.horizontalAdvance(shown.left(offset)) -
                      metrics.horizontalAdvance(shown.left(Edit().cursorPosition()));
        const QRect character(x, caret.top(), metrics.horizontalAdvance(shown.at(offset)), caret.height());
        return QRect(Edit().mapToGlobal(character.topLeft()), character.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return Edit().cursorPositionAt(Edit().mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override
    {
        // Going to the end first and then to the start scrolls towards both; the caret stays at
        // the start.
        setCursorPosition(end);
        setCursorPosition(start);
    }
    void replaceText(int start, int end, const QString& text) override
    {
        // For "abcd", replacing 1 to 3 with "X" gives "aXd". The text is set as a whole, which
        // puts the caret at its end.
        if (Types())
            Edit().setText(Edit().text().replace(start, end - start, text));
    }

protected:
    // A text the edit's rules refuse is not set.
    void SetText(QAccessible::Text kind, const QString& text) override
    {
        if (kind != QAccessible::Value || !Types())
            return;
        // A copy, because validate may alter the text it is given; what it leaves is what gets
        // set. An intermediate result is refused like an invalid one.
        QString checked = text;
        int position = 0;
        if (const QValidator* rules = Edit().validator();
            rules && rules->validate(checked, position) != QValidator::Acceptable)
            return;
        Edit().setText(checked);
    }
    bool ReadOnly() const override { return Edit().isReadOnly(); }

private:
    QLineEdit& Edit() const { return *static_cast<QLineEdit*>(widget()); }
};

// A text of many lines: the toolkit's plain or rich text edit, or a text
// browser (read as a static text).
template <class Edit>
class TextEditAccessible : public TextAccessibleBase {
public:
    // The plain and the rich text edit have the same cursor methods but no common base that
    // declares them, hence the template. The role is a parameter for the text browser.
    explicit TextEditAccessible(Edit* edit, QAccessible::Role role = QAccessible::EditableText)
        : TextAccessibleBase(edit, role)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? Document().toPlainText() : CWidgetAccessible::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = TextAccessibleBase::state();
        state.multiLine = true;
        return state;
    }

    void selection(int index, int* start, int* end) const override
    {
        const QTextCursor cursor = Widget().textCursor();
        *start = *end = 0;
        if (index == 0 && cursor.hasSelection()) {
            *start = cursor.selectionStart();
            *end = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return Widget().textCursor().hasSelection() ? 1 : 0; }
    void removeSelection(int index) override
    {
        if (index != 0 || !Acts())
            return;
        // textCursor() gives a copy, so a change shows in the widget only once the cursor is set
        // back. Clearing the selection leaves the caret where it was.
        QTextCursor cursor = Widget().textCursor();
        cursor.clearSelection();
        Widget().setTextCursor(cursor);
    }
    void setSelection(int index, int start, int end) override
    {
        if (index != 0 || !Acts())
            return;
        // The anchor goes to start and the caret to end, so a start after the end selects
        // backwards.
        Widget().setTextCursor(Stretch(start, end));
    }
    int cursorPosition() const override { return Widget().textCursor().position(); }
    void setCursorPosition(int position) override
    {
        // A stretch of length 0 moves the caret and drops the selection.
        if (Acts())
            Widget().setTextCursor(Stretch(position, position));
    }
    QString text(int start, int end) const override
    {
        // Qt marks paragraph breaks in a selected text with a character of its own. One character
        // is exchanged for one, so a reader's offsets stay right.
        return Stretch(start, end).selectedText().replace(QChar(QChar::ParagraphSeparator), QChar(u'\n'));
    }
    int characterCount() const override
    {
        QTextCursor cursor(&Document());
        // The last caret position leaves out the document's closing paragraph mark: "ab", a break
        // and "c" count as 4.
        cursor.movePosition(QTextCursor::End);
        return cursor.position();
    }
    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset >= characterCount())
            return {};
        const QRect caret = Widget().cursorRect(Stretch(offset, offset));
        const QString character = text(offset, offset + 1);
        // The place comes from the document's layout, the width from the widget's own font,
        // whatever format the character has.
        const QRect area(caret.topLeft(),
                         QSize(QFontMetrics(Widget().font()).horizontalAdvance(character), caret.height()));
        // cursorRect is relative to the viewport, not to the widget with its frame, so the
        // viewport does the mapping.
        return QRect(Widget().viewport()->mapToGlobal(area.topLeft()), area.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return Widget().cursorForPosition(Widget().viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int start, int end) override
    {
        // Gated because it moves the caret and selects the stretch, beyond mere scrolling.
        if (!Acts())
            return;
        Widget().setTextCursor(Stretch(start, end));
        Widget().ensureCursorVisible();
    }
    void replaceText(int start, int end, const QString& text) override
    {
        if (!Types())
            return;
        QTextCursor cursor = Stretch(start, end);
        // Replaces what the cursor selects, and inserts when the stretch is empty. The change goes
        // into the document's undo history, and the text around it keeps its formats.
        cursor.insertText(text);
    }

protected:
    void SetText(QAccessible::Text kind, const QString& text) override
    {
        // Replaces the whole document and, unlike replaceText, clears the undo history.
        if (kind == QAccessible::Value && Types())
            Widget().setPlainText(text);
    }
    bool ReadOnly() const override { return Widget().isReadOnly(); }

private:
    Edit& Widget() const { return *static_cast<Edit*>(widget()); }
    QTextDocument& Document() const { return *Widget().document(); }
    // The text from start to end, as a cursor that selects it.
    QTextCursor Stretch(int start, int end) const
    {
        QTextCursor cursor(&Document());
        // Offsets from a reader may lie outside the text, and a cursor refuses such positions. In
        // a text of 10 characters, 8 to 50 selects 8 to 10.
        const int last = characterCount();
        cursor.setPosition(std::clamp(start, 0, last));
        cursor.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
        return cursor;
    }
};

// A slider or a scroll bar: its value, which a reader sets only while it
// takes presses.
class SliderAccessible : public CWidgetAccessible, public QAccessibleValueInterface {
public:
    SliderAccessible(QAbstractSlider* slider, QAccessible::Role role) : CWidgetAccessible(slider, role)
    {
        addControllingSignal(QStringLiteral("valueChanged(int)"));
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return CWidgetAccessible::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? QString::number(Slider().value()) : CWidgetAccessible::text(kind);
    }

    QVariant currentValue() const override { return Slider().value(); }
    void setCurrentValue(const QVariant& value) override
    {
        // A value that cannot be read as a number counts as 0, and the slider itself holds the
        // result between its minimum and maximum.
        if (Acts())
            Slider().setValue(value.toInt());
    }
    QVariant maximumValue() const override { return Slider().maximum(); }
    QVariant minimumValue() const override { return Slider().minimum(); }
    QVariant minimumStepSize() const override { return Slider().singleStep(); }

private:
    QAbstractSlider& Slider() const { return *static_cast<QAbstractSlider*>(widget()); }
};

// Met at the toolkit's own class in the class line: a class of the
// program's own with an interface of its own is met before.
QAccessibleInterface* EditFactory(const QString& className, QObject* object)
{
    // A spin box's own edit is read through the spin box.
    if (className == QLatin1String("QLineEdit"))
        if (auto* edit = qobject_cast<QLineEdit*>(object); edit && edit->objectName() != "qt_spinbox_lineedit")
            return new LineEditAccessible(edit);
    if (className == QLatin1String("QPlainTextEdit"))
        if (auto* edit = qobject_cast<QPlainTextEdit*>(object))
            return new TextEditAccessible<QPlainTextEdit>(edit);
    if (className == QLatin1String("QTextEdit"))
        if (auto* edit = qobject_cast<QTextEdit*>(object))
            return new TextEditAccessible<QTextEdit>(edit);
    // A browser is also a QTextEdit, but Qt asks for its own name first, so it is met here and
    // gets the static role.
    if (className == QLatin1String("QTextBrowser"))
        if (auto* browser = qobject_cast<QTextBrowser*>(object))
            return new TextEditAccessible<QTextEdit>(browser, QAccessible::StaticText);
    if (className == QLatin1String("QScrollBar"))
        if (auto* bar = qobject_cast<QScrollBar*>(object))
            return new SliderAccessible(bar, QAccessible::ScrollBar);
    if (className == QLatin1String("QSlider"))
        if (auto* slider = qobject_cast<QSlider*>(object))
            return new SliderAccessible(slider, QAccessible::Slider);
    // Null lets Qt go on to other factories and then to the next class up. A CDoubleEdit, for
    // example, gets null for its own name and is met at QLineEdit, unless another factory answers
    // sooner.
    return nullptr;
}

}  // namespace

void InstallEditAccessibility()
{
    // Installed again for each application: an application that ends takes
    // every factory with it. A factory already installed is not added twice.
    QAccessible::installFactory(EditFactory);
}

}  // namespace MFCUtil
