#pragma once

// What a screen reader finds in a window: the accessible tree walked from the
// window down, every visible control that needs a name listed when it has
// none, and the named ones counted by role.
//
//     UiCheck::AccessibleWalk walk(dialog);
//     EXPECT_EQ(walk.unnamed, std::vector<std::string>{});
//
// Containers (windows, dialogs and pages, panes, groupings, tool bars, tab
// lists) need a name only when they have no children; separators, frame
// lines, scroll bars, grips, small icons, empty texts and the empty lines
// between a list's lines (that cannot be chosen) are decoration, and
// an empty cell past a row's first is an empty value. An item view's first rows stand for
// the rest.

#include <QAccessible>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QWidget;

namespace MFCUtil {
class CPropertySheetBase;
}

namespace UiCheck {

struct AccessibleWalk {
    explicit AccessibleWalk(QWidget& window);
    AccessibleWalk() = default;

    void Visit(QAccessibleInterface* node, const std::string& path);

    // The path of each control without a name: roles and classes from the window.
    std::vector<std::string> unnamed;
    std::map<QAccessible::Role, int> named;
    // The path of each enabled control that acts (a button, a box, a cell or
    // row of a list, a plan) that only a mouse reaches: neither it nor the
    // widget that holds it takes the focus by Tab.
    std::vector<std::string> mouseOnly;
    // Every visible node met, named or not, in the order of the walk.
    std::vector<QAccessibleInterface*> nodes;
};

// Every control of the window (or of an area of one, the area too) that Tab
// reaches, shown or not (a page shows
// some only for some products, a list only in one view), whose accessible
// interface has no name, or one without a letter or digit ("..."): its
// class, object name and the caption of its window. A combo box's popup list
// is not counted.
std::vector<std::string> UnnamedFocusable(QWidget& window);

// UnnamedFocusable over every page of the sheet, each led by its page's
// title; shown runs on each page once it is active (to switch its view, or
// to check it further).
std::vector<std::string> UnnamedFocusableOnEveryPage(MFCUtil::CPropertySheetBase& sheet,
                                                     const std::function<void(QWidget& page)>& shown = {});

}  // namespace UiCheck
