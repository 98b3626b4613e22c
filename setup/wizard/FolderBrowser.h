#pragma once

// The folder question: a directory dialog through the responder, so that tests
// answer it.

#include "foundation/String.h"

class QWidget;

namespace Setup {

// The chosen folder, starting at start; empty when the user cancelled.
Util::String BrowseForFolder(QWidget* owner, const Util::String& start);

}  // namespace Setup
