#pragma once

// Checks of a shown window as a user sees it, for every window and dialog the
// programs build:
//
//     dialog.show();
//     EXPECT_TRUE(UiCheck::LooksRight(dialog));
//     EXPECT_TRUE(UiCheck::KeysAnswer(makeDialog, IDOK, IDCANCEL));
//
// LooksRight walks the window's children: every child that is meant to show
// (not hidden on purpose) is visible, has a size, lies inside its parent and
// overlaps none of its siblings, and no label, check box or button text, nor
// any entry of a combo box shown in the closed box, is cut off. Further, what
// a user would see wrong:
// - a text shortened with an ellipsis (a label or edit, or a list, tree or
//   table cell too narrow for it) without a tooltip to read it whole;
// - push buttons closer to one another than the style's button spacing;
// - a word-wrapped label that breaks a word, or a path anywhere but after a
//   "/", inside itself;
// - a picture smaller than its fixed place, or made for a coarser screen than
//   the window's (scaled up, so blurred, at 2x);
// - a list scrolled so that its top line is cut, or scrolled to its end with
//   its last line cut; a scroll bar shown with nothing to scroll;
// - in a dialog, two controls shown at once (buttons, labels of controls,
//   group boxes, tabs) with the same mnemonic letter;
// - in a dialog, a label whose Alt+letter focuses a control other than the
//   one it stands beside (on its line to its right, else below it), whether
//   the dialog chose the label's target or the mnemonic pass did, or a
//   control that is not shown, so that the key does nothing.
// The parts of a composite control (the viewport of a list, the buttons of a
// spin box) are the control's own business and are not walked.

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace MFCUtil {
class CDialogBase;
}

namespace UiCheck {

struct Options {
    // Windows that are meant to lie over one another (a small button drawn
    // over the corner of a pane).
    std::vector<std::pair<const QWidget*, const QWidget*>> overlapsAllowed;
};

// One line per fault, naming the control; empty when the window looks right.
std::vector<std::string> FindFaults(QWidget& window, const Options& options = {});

testing::AssertionResult LooksRight(QWidget& window, const Options& options = {});

// What DoModal answered when the key was pressed in the running dialog;
// KEY_LEFT_OPEN when the key did not close it.
inline constexpr int KEY_LEFT_OPEN = -4711;
int ResultOfKey(MFCUtil::CDialogBase& dialog, int key);

// Enter answers enterAnswer and Escape escapeAnswer, each in a fresh dialog
// from make.
testing::AssertionResult KeysAnswer(const std::function<std::unique_ptr<MFCUtil::CDialogBase>()>& make,
                                    int enterAnswer, int escapeAnswer);

// "QLabel 'Serial:' (id 1002)": a control as a fault line names it.
std::string Describe(const QWidget& widget);

}  // namespace UiCheck
