#pragma once

// What a screen reader finds in the component tree: each shown item as a
// check box that is ticked, unticked or partly ticked, toggled by its action
// or the space bar, and told when its tick changes.

class CStatusTree;
class QTreeWidgetItem;

// Gives the tree its interface, and tells a reader when a group opens or
// closes. One Qt made for it while it was still being built (an item view
// tells a listening reader of its model then, before the tree is a
// CStatusTree) stays with it, under the class it was then.
void InstallStatusTreeAccessibility(CStatusTree& tree);

// Tells a reader that the item's tick changed (an item not shown is not told).
void TellTickChanged(CStatusTree& tree, QTreeWidgetItem* item);
