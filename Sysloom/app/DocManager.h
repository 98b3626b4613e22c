#pragma once

// The application's document manager: before the document is replaced or the
// program ends, a changed document is offered for saving.

#include "uiframework/app/AppBase.h"

#include <functional>

class CConfigDoc;

class CConfigDocManager final : public MFCUtil::CDocumentManager {
public:
    explicit CConfigDocManager(std::function<CConfigDoc*()> document) : document(std::move(document)) {}

    // Asks "Save changes to <title>?" for a changed document: Yes saves it
    // (false when that fails), No leaves it, Cancel answers false. While the
    // fatal-error report runs, a changed document goes to its recovery copy.
    bool SaveAllModified() override;

private:
    std::function<CConfigDoc*()> document;
};
