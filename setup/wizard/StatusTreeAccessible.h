#pragma once

// What a screen reader finds in the component tree: each shown item as a
// check box that is ticked, unticked or partly ticked, toggled by its action
// or the space bar, and told when its tick changes.

class CStatusTree;
class QTreeWidgetItem;

void InstallStatusTreeAccessibility();

// Tells a reader that the item's tick changed (an item not shown is not told).
void TellTickChanged(CStatusTree& tree, QTreeWidgetItem* item);
