#pragma once

// What a screen reader finds in a tree: each shown item as a tree item that
// opens and closes, ticked or not where it carries a tick, focused only while
// the tree is shown and holds the keys and the item is the current one, and
// invisible while the tree is not shown (a page behind another).

namespace MFCUtil {

// Gives every tree its interface (once per application: each tree installs
// it as it is made); a tree of its own kind that installs its own factory
// afterwards keeps that one.
void InstallTreeAccessibility();

}  // namespace MFCUtil
