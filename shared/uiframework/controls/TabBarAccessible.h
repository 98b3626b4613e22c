#pragma once

// What a screen reader finds of a tab bar: the bar reads as its current tab,
// and its children are its tabs, each a page tab a reader presses, then the
// bar's scroll buttons. A press chooses its tab only while the bar takes
// presses (PressRule.h); a tab reads focused only while the bar holds the
// keys and the tab is its current one.

#include "uiframework/controls/AccessibleParts.h"
#include "uiframework/controls/WidgetAccessible.h"

#include <QList>

class QTabBar;
class QToolButton;

namespace MFCUtil {

class CTabBarAccessible : public CWidgetAccessible {
public:
    explicit CTabBarAccessible(QTabBar* bar, const QString& name = {});

    QString text(QAccessible::Text kind) const override;
    int childCount() const override;
    QAccessibleInterface* child(int at) const override;
    int indexOfChild(const QAccessibleInterface* wanted) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

protected:
    QTabBar& Bar() const;
    // A child the bar's class adds after the tabs and the scroll buttons
    // (none here).
    virtual QAccessibleInterface* Last() const { return nullptr; }

private:
    // The tab at the index, kept for its place: a bar whose tabs change
    // (another family's palettes) reads the tab now there.
    QAccessibleInterface* Tab(int index) const;
    QList<QToolButton*> ScrollButtons() const;

    CAccessibleParts<int> tabs;
};

// Installs the accessibility factory for Qt's tab bars (once per application;
// a bar class of the program's own gives its own interface).
void InstallTabBarAccessibility();

}  // namespace MFCUtil
