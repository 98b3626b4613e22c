#pragma once

// One category of a product's settings as a page of the main window (offered
// while View > Property Pages is on). The main window's information bar
// carries the page's sentence, so the page shows its list alone, no larger
// than a page of the properties sheet would make it. It prints its list.

#include "ui/pageinfo/PrintingDelegatedToList.h"
#include "ui/properties/AnyView.h"
#include "ui/properties/ListPropertiesPage.h"

class CListPropertiesView : public CAnyView<CListPropertiesPage>, public CPrintingDelegatedToList {
    Q_OBJECT

public:
    enum : int { MAX_LIST_WIDTH = 600, MAX_LIST_HEIGHT = 440 };

    CListPropertiesView(CProduct* product, const Util::String& category);

    Util::String GetInfoText() const override;
    bool IsAvailable() const override;
    bool IsPageApplicable() override { return IsAvailable(); }
    // "<product> <category word> properties".
    Util::String GetTitle() const override;
    // The page's rules for the product's category, built or not.
    static bool IsAvailableFor();
    static Util::String TitleFor(const CProduct* product, const Util::String& category);
    static Util::String InfoTextFor(const CProduct* product, const Util::String& category);

protected:
    bool OnInitDialog() override;
    // The list sits at the top-left corner, as large as the page allows up to
    // the maximum size.
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceList();
};
