#pragma once

// What a screen reader reads of the cells of every item view in a window,
// shown or not: a cell reads focused only when its view is shown, holds the
// keys and the cell is its current one, and every cell of a view that is not
// shown (a hidden page's list) reads invisible.
//
//     EXPECT_EQ(UiCheck::CellStateFaults(sheet), std::vector<std::string>{});

#include <string>
#include <vector>

class QWidget;

namespace UiCheck {

// Each cell whose state breaks the rule: its view's class and object name, the
// cell's place and what it reads wrongly.
std::vector<std::string> CellStateFaults(QWidget& window);

}  // namespace UiCheck
