#pragma once

// The application's document manager: before the document is replaced or the
// program ends, a changed document is offered for saving.

#include "uiframework/app/AppBase.h"

#include <functional>

class CConfigDoc;

class CConfigDocManager final : public MFCUtil::CDocumentManager {
public:
    // settle brings the document to what a save writes before it is asked about.
    CConfigDocManager(std::function<CConfigDoc*()> document, std::function<void()> settle)
        : document(std::move(document)), settle(std::move(settle))
    {
    }

    // Asks "Save changes to <title>?" for a changed document: Yes saves it
    // (false when that fails), No leaves it, Cancel answers false. While the
    // fatal-error report runs, a changed document goes to its recovery copy.
    bool SaveAllModified() override;

private:
    std::function<CConfigDoc*()> document;
    std::function<void()> settle;
};
