#pragma once

// What a screen reader and the keys meet in a window's lists: every ticked
// row reads as a check box that is ticked or not as drawn, and the space bar
// on a row that can be ticked is told; the editor of every editable cell is
// named, and when it closes (Escape or Enter) the keys are back on the list.
//
//     EXPECT_EQ(UiCheck::ListKeysFaults(page), std::vector<std::string>{});

#include <string>
#include <vector>

class QWidget;

namespace UiCheck {

// The faults found in every visible list of the window (or area), each as
// the list's name and what is wrong. Ticks are toggled twice and edits closed
// as they came, so the lists' data stay as they were; the first rows stand
// for the rest.
std::vector<std::string> ListKeysFaults(QWidget& window);

}  // namespace UiCheck
