#pragma once

// A product's page in the main window's list before it is first shown or
// printed. Making a page builds all its controls, and a document brings
// dozens of pages that most users never open; the stand-in answers the top
// bar and the page steps (title, information text, availability, sort order,
// done) by the page kind's own rules, and the main window builds the page in
// its place when it is needed (CMainFrame::Made).

#include "foundation/String.h"
#include "ui/pageinfo/PropertyPageInfo.h"

#include <QWidget>

#include <functional>

class CPageStandIn : public QWidget, public CPropertyPageInfo {
public:
    // What a page of one kind answers, built or not.
    struct Rules {
        Util::String (*title)(const CProduct& product, const Util::String& category);
        Util::String (*infoText)(const CProduct& product, const Util::String& category);
        bool (*available)(const CProduct& product);
        int sortOrder;
    };

    CPageStandIn(CProduct& product, const Util::String& category, const Rules& rules,
                 std::function<CPropertyPageInfo*()> build);

    Util::String GetTitle() const override { return rules.title(*GetOwner(), category); }
    Util::String GetInfoText() const override { return rules.infoText(*GetOwner(), category); }
    bool IsAvailable() const override { return rules.available(*GetOwner()); }
    int GetSortOrder() const override { return rules.sortOrder; }

    // The page itself, new; the caller takes it.
    CPropertyPageInfo* Build() const { return build(); }

private:
    Util::String category;
    const Rules& rules;
    std::function<CPropertyPageInfo*()> build;
};
