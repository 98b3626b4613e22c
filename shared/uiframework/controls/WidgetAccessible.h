#pragma once

// The interface of a widget as a screen reader finds it, with the one door
// through which a reader acts on it: its actions (the focus among them), a
// text or a value it sets, a row it selects. Each passes the press rule
// (PressRule.h) here: a widget not shown, or disabled, does nothing and
// keeps the keys where they are.

#include "uiframework/controls/PressRule.h"

#include <QAccessibleWidget>

namespace MFCUtil {

class CWidgetAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    void doAction(const QString& action) final
    {
        if (Acts())
            Act(action);
    }
    void setText(QAccessible::Text kind, const QString& text) final
    {
        if (Acts())
            SetText(kind, text);
    }

protected:
    // Whether a reader's action, text or value may reach the widget now.
    bool Acts() const { return TakesPress(*widget()); }

    // What an action does, once the press rule lets it: the focus as the
    // toolkit gives it.
    virtual void Act(const QString& action) { QAccessibleWidget::doAction(action); }
    // What a text set by a reader does, once the press rule lets it.
    virtual void SetText(QAccessible::Text, const QString&) {}
};

// Installs the accessibility factory for the toolkit's plain widgets (a
// widget, a frame, a dialog, a splitter and its handles, a tool bar): each
// reads as Qt's own reads it, through this door (once per application).
void InstallWidgetAccessibility();

}  // namespace MFCUtil
