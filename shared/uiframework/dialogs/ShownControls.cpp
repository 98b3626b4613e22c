/*
 * Detects user edits by comparing text snapshots of input widgets. Record stores one string per
 * control, built by ControlFace, and Changed builds the strings again and returns the controls
 * whose string differs. Both walk the window through the same filter, so Record has to run first
 * to give Changed a baseline.
 */
#include "uiframework/dialogs/ShownControls.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace MFCUtil {

namespace {

// The controls a user can change: those that take the focus.
template <class Visit>
void EachInputControl(const QWidget& window, Visit visit)
{
    // The search goes down through nested containers but leaves out the window itself. Disabled or
    // hidden controls still count, since neither state alters the focus policy.
    for (const QWidget* control : window.findChildren<QWidget*>())
        if (control->focusPolicy() != Qt::NoFocus)
            visit(*control);
}

}  // namespace

QString ControlFace(const QWidget& control)
{
    if (control.focusPolicy() == Qt::NoFocus)
        return {};
    // A plain push button has no state to compare, so its face stays empty and it never counts as
    // changed.
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control))
        return button->isCheckable() ? QString(button->isChecked() ? QStringLiteral("on") : QStringLiteral("off"))
                                     : QString();
    // Index and text together, as in "2 Red", tell apart entries with equal text and notice text
    // typed without a new choice.
    if (const auto* combo = qobject_cast<const QComboBox*>(&control))
        return QString::number(combo->currentIndex()) + QLatin1Char(' ') + combo->currentText();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&control))
        return spin->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(&control))
        return edit->text();
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(&control))
        return QString::number(slider->value());
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&control))
        return plain->toPlainText();
    if (const auto* rich = qobject_cast<const QTextEdit*>(&control))
        return rich->toPlainText();
    // A control of the programs' own: what a screen reader reads of it.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&control));
    if (!reader)
        return {};
    // A checked control named "Grid" with value "3" gives "Grid", "3" and "on" on separate lines.
    return reader->text(QAccessible::Name) + QLatin1Char('\n') + reader->text(QAccessible::Value) +
           (reader->state().checked ? QStringLiteral("\non") : QString());
}

void CShownControls::Record(const QWidget& window)
{
    // Drops controls that were recorded earlier but are no longer in the window.
    faces.clear();
    EachInputControl(window, [this](const QWidget& control) { faces[&control] = ControlFace(control); });
}

std::set<const QWidget*> CShownControls::Changed(const QWidget& window) const
{
    std::set<const QWidget*> changed;
    EachInputControl(window, [&](const QWidget& control) {
        // A control made since, or before anything was shown, showed the
        // user nothing to change.
        const auto shown = faces.find(&control);
        // Only the end state counts: a box ticked and then unticked again compares equal.
        if (shown != faces.end() && shown->second != ControlFace(control))
            changed.insert(&control);
    });
    return changed;
}

}  // namespace MFCUtil
