/*
 * Measures a shown window's widgets against their text, their neighbours and the style, and tells
 * each fault as one line of text. FindFaults lets the layouts settle, has Walker go down through
 * the children, then has MnemonicFaults look at the Alt+letters; both append to the same list,
 * which LooksRight turns into a test result. The single checks give back an empty string when they
 * find nothing, and their wording continues the sentence that Describe begins. Apart from this,
 * KeysAnswer runs fresh dialogs through ResultOfKey to see what Enter and Escape answer.
 */
#include "uicheck/WindowCheck.h"

#include "uiframework/dialogs/DialogBase.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WrappedTextRole.h"
#include "uiframework/core/WindowUtil.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRubberBand>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <tuple>
#include <map>
#include <set>
#include <sstream>

namespace UiCheck {

namespace {

// Gives a short text to recognise a widget by in a fault. A widget that is no label, button or
// line edit gives its window title, which is often empty; Describe then leaves the text out.
std::string Text(const QWidget& widget)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        text = button->text();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(&widget))
        text = edit->text();
    else
        text = widget.windowTitle();
    // Line breaks and runs of spaces become single spaces, so a fault stays on one line. A text of
    // 41 characters is cut to 37 and three full stops, 40 in all.
    text = text.simplified();
    if (text.size() > 40)
        text = text.left(37) + "...";
    return text.toStdString();
}

// Position first, then size: a rectangle at 3,4 that is 20 wide and 10 high reads "3,4 20x10".
std::string Rect(const QRect& rect)
{
    std::ostringstream out;
    out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
    return out.str();
}

// Hidden on purpose (hide(), setVisible(false), a stacked page not on top),
// as against never shown.
bool HiddenOnPurpose(const QWidget& widget)
{
    // Both attributes are needed: show() sets the explicit one as well, and a child that was never
    // shown is hidden without it. That second kind must get through, for Walker to report it as
    // meant to show.
    return widget.testAttribute(Qt::WA_WState_ExplicitShowHide) && widget.testAttribute(Qt::WA_WState_Hidden);
}

// Children that belong to a control's own drawing, or that are windows of
// their own, are not the window's controls.
bool IsControlPart(const QWidget& widget)
{
    // A child that is a window of its own has a geometry in screen coordinates, which cannot be
    // compared with the parent's rectangle.
    return widget.isWindow() || qobject_cast<const QSizeGrip*>(&widget) || qobject_cast<const QFocusFrame*>(&widget) ||
           qobject_cast<const QRubberBand*>(&widget);
}

// A composite control: its children are its own business.
bool IsComposite(const QWidget& widget)
{
    // Walker still checks such a control itself, but does not go into it. Clipping uses the same
    // list to keep its last, general height check away from these controls.
    return qobject_cast<const QAbstractScrollArea*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget) ||
           qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QLineEdit*>(&widget) ||
           qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QLabel*>(&widget) ||
           qobject_cast<const QTabBar*>(&widget) || qobject_cast<const QAbstractSlider*>(&widget) ||
           qobject_cast<const QProgressBar*>(&widget);
}

// The least width at which the button's text shows whole: text, icon and the style's margin on
// both sides. With a text of 50 px, an icon of 16 and a margin of 6 that is 50 + 20 + 12 = 82.
int ButtonTextWidth(const QAbstractButton& button)
{
    QString text = button.text();
    // Takes out the marks that are not drawn: "&Save" is measured as "Save", and "A && B" loses
    // only the second "&", leaving the one that shows.
    text.remove(QRegularExpression("&(?!&)"));
    int width = button.fontMetrics().horizontalAdvance(text);
    if (!button.icon().isNull())
        width += button.iconSize().width() + 4;
    QStyleOptionButton option;
    option.initFrom(&button);
    return width + 2 * button.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
}

// Why the control's text does not fit its rectangle; empty when it does.
std::string Clipping(const QWidget& widget)
{
    // The order of the cases matters: check boxes and radio buttons are buttons too, and must be
    // measured with their indicator by the size hint before the general button case sees them.
    const QSize size = widget.size();
    std::ostringstream out;
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        // Scaled contents adapt to the label's size, and a label with neither text nor picture has
        // nothing to cut.
        if (label->hasScaledContents() || (label->text().isEmpty() && label->pixmap().isNull()))
            return {};
        // A wrapped label can trade width for height, so its size hint says little; what counts is
        // the height at the width it really has. With 48 px needed at that width and 32 given, the
        // text is cut.
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(size.width());
            if (needed > size.height())
                out << "needs " << needed << " px of height at its width, has " << size.height();
            return out.str();
        }
    }
    // Labels that do not wrap come here as well, and need both the width and the height of their
    // hint.
    if (qobject_cast<const QLabel*>(&widget) || qobject_cast<const QCheckBox*>(&widget) ||
        qobject_cast<const QRadioButton*>(&widget)) {
        const QSize needed = widget.sizeHint();
        if (needed.width() > size.width() || needed.height() > size.height())
            out << "needs " << needed.width() << "x" << needed.height() << ", has " << size.width() << "x"
                << size.height();
        return out.str();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        const auto* tool = qobject_cast<const QToolButton*>(button);
        // An icon-only tool button may hold a text that it does not draw, so that text cannot be
        // cut.
        if (button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly))
            return {};
        const int needed = ButtonTextWidth(*button);
        if (needed > size.width())
            out << "text needs " << needed << " px, has " << size.width();
        return out.str();
    }
    // An editable box is left out: its line edit scrolls, so a long entry can still be read there.
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget); combo && !combo->isEditable()) {
        // Any entry the user picks shows in the closed box.
        QStyleOptionComboBox option;
        // The frame is not among what initFrom fills in, and the style needs it to work out the
        // room left for the text beside the frame and the arrow.
        option.initFrom(combo);
        option.frame = combo->hasFrame();
        const int room =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
        for (int index = 0; index < combo->count(); ++index) {
            const int needed = combo->fontMetrics().horizontalAdvance(combo->itemText(index)) +
                               (combo->itemIcon(index).isNull() ? 0 : combo->iconSize().width() + 4);
            // The first entry that is too wide is enough: one fault for the box, not one for each
            // entry.
            if (needed > room) {
                out << "entry '" << combo->itemText(index).toStdString() << "' needs " << needed << " px, has "
                    << room;
                break;
            }
        }
        return out.str();
    }
    // What remains are plain widgets that draw for themselves and tell a height for a width. One
    // with a layout is judged through its children instead.
    if (!widget.layout() && !IsComposite(widget) && widget.hasHeightForWidth()) {
        const int needed = widget.heightForWidth(size.width());
        if (needed > size.height())
            out << "needs " << needed << " px of height at its width, has " << size.height();
    }
    return out.str();
}


// Qt marks text it shortened with an ellipsis character; the program's own
// texts use three full stops.
constexpr QChar ellipsis(0x2026);

// A label, line edit or button showing text that was shortened to fit, with
// no tooltip to read the whole.
std::string Shortened(const QWidget& widget)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        text = label->text();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(&widget))
        text = edit->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        text = button->text();
    // Any other kind of widget leaves the text empty and so passes here.
    if (!text.contains(ellipsis) || !widget.toolTip().isEmpty())
        return {};
    return "shows a shortened text with no tooltip to read it whole";
}

// The width a word-wrapped label lays its lines out in.
int WrapWidth(const QLabel& label)
{
    // The margin is taken off on both sides, the indent once: contents 200 px wide with a margin
    // of 4 and an indent of 10 leave 182. A negative indent means that none was set, so it is not
    // subtracted.
    int width = label.contentsRect().width() - 2 * label.margin();
    if (label.indent() > 0)
        width -= label.indent();
    return width;
}

// Where text wrapped at width breaks inside a word or a path (in a word, not
// at a space and not after a hyphen; in a path, a word that holds a "/", not
// anywhere but after a "/", with or without the zero-width space that offers
// the break there); empty when it does not.
std::string BreakInside(const QString& text, const QFont& font, int width)
{
    // Lays the text out again as the label or the view would, and looks at the characters around
    // the start of each line. Only the first bad break is told.
    if (width <= 0)
        return {};
    // Each line of the text is laid out by itself, so a break the text asks for is never taken for
    // a wrap, and positions count from the paragraph's start.
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        // This mode breaks at a word boundary where it can and anywhere else where it must; the
        // second kind is what this check is after.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        std::vector<int> starts;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the next line is created, as that line starts where
            // this one ended.
            line.setLineWidth(width);
            starts.push_back(line.textStart());
        }
        layout.endLayout();
        for (int start : starts) {
            // The first line starts at 0, which is no break.
            if (start <= 0 || start >= paragraph.size())
                continue;
            if (paragraph[start - 1].isSpace() || paragraph[start].isSpace())
                continue;
            // Widens from the break to the spaces on either side, giving the whole word or path as
            // [from, to).
            int from = start;
            while (from > 0 && !paragraph[from - 1].isSpace())
                --from;
            int to = start;
            while (to < paragraph.size() && !paragraph[to].isSpace())
                ++to;
            const QString word = MFCUtil::WithoutPathJoiners(paragraph.mid(from, to - from));
            // A zero-width space only offers the break, so the character before it decides: in a
            // path broken after "/" and that space, the "/" is the one looked at.
            int beforeAt = start - 1;
            if (paragraph[beforeAt] == QChar(0x200B) && beforeAt > from)
                --beforeAt;
            const QChar before = paragraph[beforeAt];
            // A hyphen excuses a break only in a word without "/". "well-known" may break after
            // "well-", but "my-dir/file" broken at the same kind of place is told, since a path
            // may break only after its "/".
            if (before == (word.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('-')))
                continue;
            // A name (a path's part between its "/") wider than the whole
            // line cannot show but broken.
            int nameFrom = start;
            while (nameFrom > from && paragraph[nameFrom - 1] != QLatin1Char('/'))
                --nameFrom;
            int nameTo = start;
            while (nameTo < to && paragraph[nameTo] != QLatin1Char('/'))
                ++nameTo;
            const QString name = MFCUtil::WithoutPathJoiners(paragraph.mid(nameFrom, nameTo - nameFrom));
            // At 100 px a name of 120 px has to break somewhere, so it is let off; a name of 80 px
            // could have gone whole to the next line.
            if (QFontMetrics(font).horizontalAdvance(name) > width)
                continue;
            return "breaks '" + word.toStdString() + "' inside itself at " + std::to_string(width) + " px";
        }
    }
    return {};
}

// A word-wrapped plain-text label whose lines break inside a word or a path.
std::string BrokenWord(const QLabel& label)
{
    // In rich text the tags would be measured as if they were drawn, so the breaks found would not
    // be those on the screen.
    if (!label.wordWrap() || label.text().isEmpty() || Qt::mightBeRichText(label.text()) ||
        label.textFormat() == Qt::RichText)
        return {};
    return BreakInside(label.text(), label.font(), WrapWidth(label));
}

// A picture label whose image is smaller than the place it was given, or made
// for a coarser screen than the window's (so scaled up and blurred).
std::string PoorPicture(const QLabel& label)
{
    const QPixmap picture = label.pixmap();
    if (picture.isNull() || label.hasScaledContents())
        return {};
    const qreal ratio = picture.devicePixelRatio();
    // The size in the label's units: a picture of 32x32 pixels with a pixel ratio of 2 covers
    // 16x16.
    const QSize logical = (QSizeF(picture.size()) / ratio).toSize();
    std::ostringstream out;
    // Equal minimum and maximum sizes mean a place of fixed size, which the picture should fill. A
    // label that a layout may stretch can be larger than its picture without fault.
    if (label.minimumSize() == label.maximumSize() &&
        (logical.width() < label.width() || logical.height() < label.height()))
        out << "draws a " << logical.width() << "x" << logical.height() << " picture in a " << label.width() << "x"
            << label.height() << " place";
    else if (ratio < label.devicePixelRatioF())
        out << "draws a picture made for a pixel ratio of " << ratio << " scaled up to " << label.devicePixelRatioF();
    return out.str();
}

// Cells of a list, tree or table that are cut (the view shortens them) with no
// tooltip to read them; rows cut at the top after the view scrolled, or at the
// bottom when it scrolled to its end; a scroll bar shown with nothing to scroll.
void ViewFaults(const QAbstractItemView& view, std::vector<std::string>& found)
{
    // Goes through the cells now in the viewport, at any depth of the tree, and keeps the
    // first-column cells to judge the top and bottom edges afterwards. The scroll bars come first
    // because they can be checked without a model.
    const QWidget* viewport = view.viewport();
    const QAbstractItemModel* model = view.model();
    for (const QScrollBar* bar : {view.verticalScrollBar(), view.horizontalScrollBar()}) {
        if (bar && bar->isVisible() && bar->maximum() == bar->minimum())
            found.push_back(std::string("shows a ") +
                            (bar->orientation() == Qt::Vertical ? "vertical" : "horizontal") +
                            " scroll bar with nothing to scroll");
    }
    if (!model || !viewport || !view.itemDelegate())
        return;
    QStyleOptionViewItem option;
    // The delegate measures with this option, so it must carry the view's own font and icon size;
    // 16x16 stands in when the view sets no icon size.
    option.initFrom(&view);
    option.font = view.font();
    option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(16, 16);
    std::vector<QModelIndex> rows;
    // The invalid index is the model's root. Rows with children are added as they are met, so
    // trees are covered without recursion.
    std::vector<QModelIndex> pending{QModelIndex()};
    // The limit counts visible rows and is looked at between parents, so the rows of a parent once
    // begun are all gone through.
    while (!pending.empty() && rows.size() < 2000) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            for (int column = 0; column < model->columnCount(parent); ++column) {
                const QModelIndex index = model->index(row, column, parent);
                const QRect cell = view.visualRect(index);
                // Rows under a closed branch have an empty rectangle, and those scrolled away lie
                // outside the viewport; neither is on the screen to be cut.
                if (cell.isEmpty() || !viewport->rect().intersects(cell))
                    continue;
                if (column == 0)
                    rows.push_back(index);
                const QString text = index.data(Qt::DisplayRole).toString();
                // A tooltip lets the user read the cell whole, so a cut there is no fault.
                if (text.isEmpty() || !index.data(Qt::ToolTipRole).toString().isEmpty())
                    continue;
                // A wrapping view lays the text out in lines within the cell (less its margins).
                if (const auto* list = qobject_cast<const QListView*>(&view); list && list->wordWrap()) {
                    // When the model gives a separate text for wrapping, that one is measured, as
                    // it can hold break places the display text lacks. The fault still quotes the
                    // display text.
                    const QVariant wrapped = index.data(MFCUtil::WrappedTextRole);
                    const QString drawn = wrapped.isValid() ? wrapped.toString() : text;
                    if (const std::string broken = BreakInside(drawn, view.font(), cell.width() - 8); !broken.empty())
                        found.push_back("'" + text.left(40).toStdString() + "' " + broken);
                    // A wrapped cell is not compared by width below: its text runs over several
                    // lines, so its one-line width says nothing.
                    continue;
                }
                const int needed = view.itemDelegate()->sizeHint(option, index).width();
                if (needed > cell.width())
                    found.push_back("cuts the cell '" + text.toStdString() + "' (needs " + std::to_string(needed) +
                                    " px, has " + std::to_string(cell.width()) + ") with no tooltip to read it");
            }
            const QModelIndex first = model->index(row, 0, parent);
            if (model->hasChildren(first))
                pending.push_back(first);
        }
    }
    // Besides having nothing to judge, an empty list would give no element for the searches below
    // to point at.
    if (rows.empty())
        return;
    const QScrollBar* bar = view.verticalScrollBar();
    // visualRect counts from the viewport's top, so a row partly scrolled away above has a
    // negative top.
    auto byTop = [&view](const QModelIndex& a, const QModelIndex& b) { return view.visualRect(a).top() < view.visualRect(b).top(); };
    const QModelIndex top = *std::min_element(rows.begin(), rows.end(), byTop);
    const QModelIndex bottom = *std::max_element(rows.begin(), rows.end(), byTop);
    // Only a view that has been scrolled is judged at its top.
    if (bar && bar->value() > bar->minimum() && view.visualRect(top).top() < 0)
        found.push_back("cuts its top line '" + top.data().toString().toStdString() + "'");
    // Away from the end a half-shown last row is normal, as the user can scroll on. Rows count
    // from 0, so in a viewport 100 px high the last pixel is 99 and a bottom of 100 is already
    // cut.
    if (bar && bar->value() == bar->maximum() && view.visualRect(bottom).bottom() >= viewport->height())
        found.push_back("cuts its bottom line '" + bottom.data().toString().toStdString() + "'");
}

// Two push buttons side by side (or one above the other) closer than the
// style keeps them.
std::string Crowded(const QWidget& a, const QWidget& b)
{
    // Takes two children of the same parent, as their geometries are compared directly.
    if (!qobject_cast<const QPushButton*>(&a) || !qobject_cast<const QPushButton*>(&b))
        return {};
    const QRect one = a.geometry();
    const QRect two = b.geometry();
    // Sharing some height makes two buttons neighbours in a row, sharing some width neighbours in
    // a column. Both at once means they overlap, neither means they lie diagonally; in these cases
    // the gap stays -1 and nothing is told.
    const bool sideBySide = one.top() <= two.bottom() && two.top() <= one.bottom();
    const bool stacked = one.left() <= two.right() && two.left() <= one.right();
    int gap = -1;
    int wanted = 0;
    if (sideBySide && !stacked) {
        // QRect's right edge is its last pixel, hence the 1 taken off: a button from 0 to 79 and
        // one starting at 85 leave 85 - 79 - 1 = 5 px. Whichever lies left, the other difference
        // is negative, so the larger is the gap.
        gap = std::max(two.left() - one.right(), one.left() - two.right()) - 1;
        wanted = MFCUtil::ButtonSpacing(&a, Qt::Horizontal);
    } else if (stacked && !sideBySide) {
        gap = std::max(two.top() - one.bottom(), one.top() - two.bottom()) - 1;
        wanted = MFCUtil::ButtonSpacing(&a, Qt::Vertical);
    }
    if (gap < 0 || gap >= wanted)
        return {};
    return "lies " + std::to_string(gap) + " px from " + Describe(b) + ", closer than the style's " +
           std::to_string(wanted) + " px";
}

// Holds references to the options and the fault list, so both must outlive it. FindFaults makes
// one for a single walk.
class Walker {
public:
    Walker(const Options& options, std::vector<std::string>& faults) : options(options), faults(faults) {}

    void Walk(const QWidget& parent)
    {
        // The siblings already checked. Comparing each child only with these looks at every pair
        // once.
        std::vector<const QWidget*> shown;
        for (const QObject* object : parent.children()) {
            const auto* child = qobject_cast<const QWidget*>(object);
            if (!child || IsControlPart(*child) || HiddenOnPurpose(*child))
                continue;
            // No one hid this child, yet it does not show, as happens to a widget added to a
            // parent already on the screen without show(). Without a settled geometry the checks
            // below would mislead.
            if (!child->isVisible()) {
                Fault(*child, "is meant to show but is not visible");
                continue;
            }
            if (child->width() <= 0 || child->height() <= 0) {
                Fault(*child, "has no size (" + Rect(child->geometry()) + ")");
                continue;
            }
            // A child's geometry is in its parent's coordinates, so it can be held against the
            // parent's own rectangle.
            if (!parent.rect().contains(child->geometry()))
                Fault(*child, "reaches outside " + Describe(parent) + " (" + Rect(child->geometry()) + " in " +
                                  Rect(parent.rect()) + ")");
            if (const std::string clipped = Clipping(*child); !clipped.empty())
                Fault(*child, "is cut off: " + clipped);
            if (const std::string shortened = Shortened(*child); !shortened.empty())
                Fault(*child, shortened);
            if (const auto* label = qobject_cast<const QLabel*>(child)) {
                for (const std::string& fault : {BrokenWord(*label), PoorPicture(*label)}) {
                    if (!fault.empty())
                        Fault(*child, fault);
                }
            }
            if (const auto* view = qobject_cast<const QAbstractItemView*>(child)) {
                std::vector<std::string> found;
                ViewFaults(*view, found);
                for (const std::string& fault : found)
                    Fault(*child, fault);
            }
            for (const QWidget* sibling : shown) {
                // An allowed overlap goes on to the spacing check, which tells nothing for two
                // buttons that overlap.
                if (sibling->geometry().intersects(child->geometry()) && !Allowed(sibling, child))
                    Fault(*child, "overlaps " + Describe(*sibling) + " (" + Rect(child->geometry()) + " and " +
                                      Rect(sibling->geometry()) + ")");
                else if (const std::string crowded = Crowded(*child, *sibling); !crowded.empty())
                    Fault(*child, crowded);
            }
            // Added only after the comparison, so a child is never compared with itself.
            shown.push_back(child);
            if (!IsComposite(*child))
                Walk(*child);
        }
    }

private:
    // The caller may name the two widgets of a pair in either order.
    bool Allowed(const QWidget* a, const QWidget* b) const
    {
        return std::any_of(options.overlapsAllowed.begin(), options.overlapsAllowed.end(), [&](const auto& pair) {
            return (pair.first == a && pair.second == b) || (pair.first == b && pair.second == a);
        });
    }

    void Fault(const QWidget& widget, const std::string& what) { faults.push_back(Describe(widget) + " " + what); }

    const Options& options;
    std::vector<std::string>& faults;
};

}  // namespace

// Names a widget in every fault, for example "QPushButton 'OK' (id 1)". The object name is used
// only when the control id is 0.
std::string Describe(const QWidget& widget)
{
    std::ostringstream out;
    out << widget.metaObject()->className();
    if (const std::string text = Text(widget); !text.empty())
        out << " '" << text << "'";
    if (const int id = MFCUtil::GetControlId(&widget))
        out << " (id " << id << ")";
    else if (!widget.objectName().isEmpty())
        out << " (" << widget.objectName().toStdString() << ")";
    return out.str();
}

namespace {

// The mnemonic letter of a text ("&Name" gives n), or 0.
QChar Mnemonic(const QString& text)
{
    // Stopping one short of the end keeps the look at the next character in range, so a lone "&"
    // at the end gives no letter. In "A && &B" the pair is stepped over and the result is b.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        // Lower case, so that "&Name" and "&new" count as the same key.
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i;  // "&&" is an ampersand
    }
    return {};
}

// The control a label stands beside, as a reader pairs them: the nearest one
// that takes the focus on the label's line to its right, else the nearest one
// below it that starts under its text; null when there is none.
const QWidget* NamedControl(const QWidget& window, const QLabel& label,
                            const std::function<bool(const QWidget&)>& shown)
{
    // Label and control may have different parents, so both are brought into the window's
    // coordinates before they are compared.
    const QRect text(label.mapTo(&window, QPoint(0, 0)), label.size());
    const QWidget* beside = nullptr;
    const QWidget* below = nullptr;
    int besideGap = 0;
    int belowGap = 0;
    for (const QWidget* control : window.findChildren<const QWidget*>()) {
        if (control == &label || qobject_cast<const QLabel*>(control) || !shown(*control))
            continue;
        // A wrapper that takes no focus itself counts by its focus proxy, so that a composite
        // built around an edit can still be the label's control.
        const QWidget* taker = control->focusPolicy() == Qt::NoFocus ? control->focusProxy() : control;
        if (!taker || !(taker->focusPolicy() & Qt::TabFocus))
            continue;
        // The parts of a composite control (a spin box's edit, a list's
        // viewport) are the control's own.
        bool part = false;
        for (const QWidget* up = control->parentWidget(); up && up != &window; up = up->parentWidget())
            part = part || qobject_cast<const QComboBox*>(up) || qobject_cast<const QAbstractSpinBox*>(up) ||
                   qobject_cast<const QAbstractScrollArea*>(up);
        if (part)
            continue;
        const QRect box(control->mapTo(&window, QPoint(0, 0)), control->size());
        // The comparison is strict: a control that only touches the label's line with its edge is
        // not on it.
        const bool sameLine = box.top() < text.bottom() && box.bottom() > text.top();
        if (sameLine && box.left() >= text.right() - 1) {
            // The condition above allows one pixel of overlap. Of several controls on the line,
            // the smallest gap wins, and the first found wins a tie.
            const int gap = box.left() - text.right();
            if (!beside || gap < besideGap)
                std::tie(beside, besideGap) = std::make_pair(control, gap);
        } else if (box.top() >= text.bottom() - 1 && box.left() <= text.left() + text.height() &&
                   box.right() >= text.left()) {
            // A control below may be indented by up to the label's height and still belong to it;
            // one that starts further right is taken to belong to something else.
            const int gap = box.top() - text.bottom();
            if (!below || gap < belowGap)
                std::tie(below, belowGap) = std::make_pair(control, gap);
        }
    }
    // A control on the label's line wins even when one below is nearer.
    return beside ? beside : below;
}

// In a dialog, a label's Alt+letter focuses the control the label stands
// beside, not one elsewhere.
void LabelTargetFaults(const QWidget& window, const QWidget& label, const std::function<bool(const QWidget&)>& shown,
                       std::vector<std::string>& faults)
{
    const auto* text = qobject_cast<const QLabel*>(&label);
    if (!text || !text->buddy())
        return;
    const QWidget* focused = text->buddy();
    const QWidget* named = NamedControl(window, *text, shown);
    // The buddy need not be the very widget found: a container of it, a part of it or either one's
    // focus proxy leads to the same place for the user. With no control found there is nothing to
    // compare with.
    if (!named || named == focused || named->isAncestorOf(focused) || focused->isAncestorOf(named) ||
        named->focusProxy() == focused || focused->focusProxy() == named)
        return;
    faults.push_back(Describe(label) + "'s key focuses " + Describe(*focused) + ", not " + Describe(*named) +
                     " beside it");
}

// In a dialog, a label's Alt+letter gives the focus to its control (through
// the control's focus proxy): one that is not shown (hidden, or on a page not
// shown) takes none, and the key shown under the label does nothing.
void UnreachedTargetFaults(const QLabel& label, const std::function<bool(const QWidget&)>& shown,
                           std::vector<std::string>& faults)
{
    // Focus is passed on along the proxies, so the last one in the chain is the widget that must
    // be shown.
    const QWidget* target = label.buddy();
    while (target && target->focusProxy())
        target = target->focusProxy();
    if (!target || shown(*target))
        return;
    faults.push_back(Describe(label) + "'s key " + QString(Mnemonic(label.text())).toStdString() +
                     " reaches nothing: it focuses " + Describe(*target) + ", which is not shown");
}

// In a dialog, two controls a user can see that answer the same Alt+letter:
// the key reaches only the first. A property sheet's pages are each checked
// with the sheet's own controls, as each would be shown (no page is switched:
// leaving a page stores its settings).
void MnemonicFaults(const QWidget& window, std::vector<std::string>& faults)
{
    if (!qobject_cast<const QDialog*>(&window))
        return;
    const QTabWidget* sheet = nullptr;
    // A tab widget with a single page needs no page-by-page check. If several qualify, the last
    // one found is taken as the sheet.
    for (const QTabWidget* candidate : window.findChildren<const QTabWidget*>())
        if (candidate->isVisible() && candidate->window() == &window && candidate->count() > 1)
            sheet = candidate;
    // Whether the user would see the child if this page were on top. The other checks are given
    // this test too, so they judge a page not now shown as if it were.
    const auto shownWith = [&](const QWidget* page, const QWidget& child) {
        if (child.window() != &window)
            return false;
        if (sheet && sheet->isAncestorOf(&child)) {
            // Climbs to the child's page, the widget directly in the sheet's own stack. Children
            // of a page not on top are not visible, so isVisibleTo asks whether they would be once
            // the page is. The tab bar lies on no page and goes by its real visibility below.
            for (const QWidget* up = &child; up && up != sheet; up = up->parentWidget())
                if (up->parentWidget() && up->parentWidget()->inherits("QStackedWidget") &&
                    up->parentWidget()->parentWidget() == sheet)
                    return up == page && child.isVisibleTo(page);
        }
        return child.isVisible();
    };
    // Keeps a fault of the same wording from being told twice: of three buttons described alike,
    // the second and the third both clash with the first, but give one line.
    std::set<std::string> seen;
    // Without a sheet there is one round with a null page, which the test above then does not use.
    for (int index = 0; index < (sheet ? sheet->count() : 1); ++index) {
        const QWidget* page = sheet ? sheet->widget(index) : nullptr;
        // New for each page, since two pages are not on the screen together and may use the same
        // letters.
        std::map<QChar, std::string> owners;
        const auto note = [&](const QString& text, const std::string& owner) {
            const QChar letter = Mnemonic(text);
            if (letter.isNull())
                return;
            // emplace leaves the first owner in place, so all later clashes on a letter name the
            // same control.
            const auto [at, added] = owners.emplace(letter, owner);
            if (!added) {
                std::string fault = owner + " shares the mnemonic " + QString(letter).toStdString() + " with " + at->second;
                if (sheet)
                    fault = "on the page \"" + sheet->tabText(index).toStdString() + "\": " + fault;
                if (seen.insert(fault).second)
                    faults.push_back(fault);
            }
        };
        for (const QWidget* child : window.findChildren<const QWidget*>()) {
            if (!shownWith(page, *child))
                continue;
            if (const auto* button = qobject_cast<const QAbstractButton*>(child))
                note(button->text(), Describe(*child));
            else if (const auto* label = qobject_cast<const QLabel*>(child); label && label->buddy()) {
                // A label without a buddy is passed over, as its letter moves the focus nowhere.
                note(label->text(), Describe(*child));
                // Each label's target is checked in one round only: labels on a page in that
                // page's round, those outside the pages in the first. Otherwise a label beside the
                // sheet would be told of once for each page.
                if (!Mnemonic(label->text()).isNull() && (index == 0 || (sheet && sheet->widget(index)->isAncestorOf(label)))) {
                    const auto shownHere = [&](const QWidget& control) { return shownWith(page, control); };
                    LabelTargetFaults(window, *child, shownHere, faults);
                    UnreachedTargetFaults(*label, shownHere, faults);
                }
            }
            else if (const auto* group = qobject_cast<const QGroupBox*>(child))
                note(group->title(), Describe(*child));
            else if (const auto* bar = qobject_cast<const QTabBar*>(child))
                for (int tab = 0; tab < bar->count(); ++tab)
                    note(bar->tabText(tab), "tab \"" + bar->tabText(tab).toStdString() + "\"");
        }
    }
}

}  // namespace

std::vector<std::string> FindFaults(QWidget& window, const Options& options)
{
    // Layouts settle on posted events.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    std::vector<std::string> faults;
    // A window that is not shown is still walked, so its children's faults follow in the same
    // list.
    if (!window.isVisible())
        faults.push_back(Describe(window) + " is not shown");
    else if (window.width() <= 0 || window.height() <= 0)
        faults.push_back(Describe(window) + " has no size");
    Walker(options, faults).Walk(window);
    MnemonicFaults(window, faults);
    return faults;
}

testing::AssertionResult LooksRight(QWidget& window, const Options& options)
{
    const std::vector<std::string> faults = FindFaults(window, options);
    if (faults.empty())
        return testing::AssertionSuccess();
    testing::AssertionResult result = testing::AssertionFailure();
    // The window and its size head the message, as most faults depend on the size; each fault then
    // has a line of its own.
    result << Describe(window) << " (" << window.width() << "x" << window.height() << "):";
    for (const std::string& fault : faults)
        result << "\n  " << fault;
    return result;
}

// Runs the dialog and presses one key in it, returning what DoModal answers. KeysAnswer reads
// KEY_LEFT_OPEN as a dialog the key did not close.
int ResultOfKey(MFCUtil::CDialogBase& dialog, int key)
{
    // The script has to be in place before DoModal, which returns only when the dialog is done.
    MFCUtil::CResponder::Instance().ScriptDialog(KEY_LEFT_OPEN, [key](QWidget* window) {
        // The application's focus may be nowhere or in another window, as when the dialog is not
        // the active one. Then the dialog's own remembered focus widget gets the key, else the
        // dialog itself.
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != window)
            target = window->focusWidget() ? window->focusWidget() : window;
        // Return and Escape carry the character a keyboard would send with them; any other key
        // comes without text.
        const QString text = key == Qt::Key_Escape ? QStringLiteral("\x1b")
                             : key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("\r")
                                                                              : QString();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        // sendEvent returns after the press was handled, so a dialog that it closed is already
        // hidden and gets no release.
        if (window->isVisible()) {
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(target, &release);
        }
    });
    return dialog.DoModal();
}

testing::AssertionResult KeysAnswer(const std::function<std::unique_ptr<MFCUtil::CDialogBase>()>& make,
                                    int enterAnswer, int escapeAnswer)
{
    // Each key gets a dialog of its own, so what Enter did to the first cannot colour the answer
    // to Escape. Both are run before either is judged, so a failure tells both answers.
    const std::unique_ptr<MFCUtil::CDialogBase> forEnter = make();
    const int enter = ResultOfKey(*forEnter, Qt::Key_Return);
    const std::unique_ptr<MFCUtil::CDialogBase> forEscape = make();
    const int escape = ResultOfKey(*forEscape, Qt::Key_Escape);
    if (enter == enterAnswer && escape == escapeAnswer)
        return testing::AssertionSuccess();
    // Puts words in place of the marker for a dialog left open, as its bare number would look like
    // an answer.
    auto name = [](int answer) { return answer == KEY_LEFT_OPEN ? std::string("nothing (left open)") : std::to_string(answer); };
    return testing::AssertionFailure() << "Enter answered " << name(enter) << " (expected " << name(enterAnswer)
                                       << "), Escape answered " << name(escape) << " (expected "
                                       << name(escapeAnswer) << ")";
}

}  // namespace UiCheck
