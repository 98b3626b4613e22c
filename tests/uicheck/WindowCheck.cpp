#include "uicheck/WindowCheck.h"

#include "uiframework/dialogs/DialogBase.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/WindowUtil.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRubberBand>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <sstream>

namespace UiCheck {

namespace {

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
    text = text.simplified();
    if (text.size() > 40)
        text = text.left(37) + "...";
    return text.toStdString();
}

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
    return widget.testAttribute(Qt::WA_WState_ExplicitShowHide) && widget.testAttribute(Qt::WA_WState_Hidden);
}

// Children that belong to a control's own drawing, or that are windows of
// their own, are not the window's controls.
bool IsControlPart(const QWidget& widget)
{
    return widget.isWindow() || qobject_cast<const QSizeGrip*>(&widget) || qobject_cast<const QFocusFrame*>(&widget) ||
           qobject_cast<const QRubberBand*>(&widget);
}

// A composite control: its children are its own business.
bool IsComposite(const QWidget& widget)
{
    return qobject_cast<const QAbstractScrollArea*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget) ||
           qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QLineEdit*>(&widget) ||
           qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QLabel*>(&widget) ||
           qobject_cast<const QTabBar*>(&widget) || qobject_cast<const QAbstractSlider*>(&widget) ||
           qobject_cast<const QProgressBar*>(&widget);
}

int ButtonTextWidth(const QAbstractButton& button)
{
    QString text = button.text();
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
    const QSize size = widget.size();
    std::ostringstream out;
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (label->hasScaledContents() || (label->text().isEmpty() && label->pixmap().isNull()))
            return {};
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(size.width());
            if (needed > size.height())
                out << "needs " << needed << " px of height at its width, has " << size.height();
            return out.str();
        }
    }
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
        if (button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly))
            return {};
        const int needed = ButtonTextWidth(*button);
        if (needed > size.width())
            out << "text needs " << needed << " px, has " << size.width();
        return out.str();
    }
    if (!widget.layout() && !IsComposite(widget) && widget.hasHeightForWidth()) {
        const int needed = widget.heightForWidth(size.width());
        if (needed > size.height())
            out << "needs " << needed << " px of height at its width, has " << size.height();
    }
    return out.str();
}

class Walker {
public:
    Walker(const Options& options, std::vector<std::string>& faults) : options(options), faults(faults) {}

    void Walk(const QWidget& parent)
    {
        std::vector<const QWidget*> shown;
        for (const QObject* object : parent.children()) {
            const auto* child = qobject_cast<const QWidget*>(object);
            if (!child || IsControlPart(*child) || HiddenOnPurpose(*child))
                continue;
            if (!child->isVisible()) {
                Fault(*child, "is meant to show but is not visible");
                continue;
            }
            if (child->width() <= 0 || child->height() <= 0) {
                Fault(*child, "has no size (" + Rect(child->geometry()) + ")");
                continue;
            }
            if (!parent.rect().contains(child->geometry()))
                Fault(*child, "reaches outside " + Describe(parent) + " (" + Rect(child->geometry()) + " in " +
                                  Rect(parent.rect()) + ")");
            if (const std::string clipped = Clipping(*child); !clipped.empty())
                Fault(*child, "is cut off: " + clipped);
            for (const QWidget* sibling : shown) {
                if (sibling->geometry().intersects(child->geometry()) && !Allowed(sibling, child))
                    Fault(*child, "overlaps " + Describe(*sibling) + " (" + Rect(child->geometry()) + " and " +
                                      Rect(sibling->geometry()) + ")");
            }
            shown.push_back(child);
            if (!IsComposite(*child))
                Walk(*child);
        }
    }

private:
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

std::vector<std::string> FindFaults(QWidget& window, const Options& options)
{
    // Layouts settle on posted events.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    std::vector<std::string> faults;
    if (!window.isVisible())
        faults.push_back(Describe(window) + " is not shown");
    else if (window.width() <= 0 || window.height() <= 0)
        faults.push_back(Describe(window) + " has no size");
    Walker(options, faults).Walk(window);
    return faults;
}

testing::AssertionResult LooksRight(QWidget& window, const Options& options)
{
    const std::vector<std::string> faults = FindFaults(window, options);
    if (faults.empty())
        return testing::AssertionSuccess();
    testing::AssertionResult result = testing::AssertionFailure();
    result << Describe(window) << " (" << window.width() << "x" << window.height() << "):";
    for (const std::string& fault : faults)
        result << "\n  " << fault;
    return result;
}

int ResultOfKey(MFCUtil::CDialogBase& dialog, int key)
{
    MFCUtil::CResponder::Instance().ScriptDialog(KEY_LEFT_OPEN, [key](QWidget* window) {
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != window)
            target = window->focusWidget() ? window->focusWidget() : window;
        const QString text = key == Qt::Key_Escape ? QStringLiteral("\x1b")
                             : key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("\r")
                                                                              : QString();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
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
    const std::unique_ptr<MFCUtil::CDialogBase> forEnter = make();
    const int enter = ResultOfKey(*forEnter, Qt::Key_Return);
    const std::unique_ptr<MFCUtil::CDialogBase> forEscape = make();
    const int escape = ResultOfKey(*forEscape, Qt::Key_Escape);
    if (enter == enterAnswer && escape == escapeAnswer)
        return testing::AssertionSuccess();
    auto name = [](int answer) { return answer == KEY_LEFT_OPEN ? std::string("nothing (left open)") : std::to_string(answer); };
    return testing::AssertionFailure() << "Enter answered " << name(enter) << " (expected " << name(enterAnswer)
                                       << "), Escape answered " << name(escape) << " (expected "
                                       << name(escapeAnswer) << ")";
}

}  // namespace UiCheck
