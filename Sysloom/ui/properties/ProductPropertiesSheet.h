#pragma once

// A product's modal properties sheet, "<description> Properties": the pages
// that fit the product (identification, one list per settings category,
// cards, sources, types, connections) in that order. The pages change the model as the user works,
// so the sheet has one "&Close" button and nothing to apply or cancel.

#include "foundation/String.h"
#include "uiframework/dialogs/PropertySheet.h"

class CProduct;

class CProductPropertiesSheet : public MFCUtil::CPropertySheetBase {
    Q_OBJECT

public:
    // pageName: the title of the page to open on; empty for the page last
    // shown under this caption.
    CProductPropertiesSheet(CProduct& product, QWidget* parent, const Util::String& pageName = {});

    int DoModal() override;
    CProduct& GetProduct() const { return product; }

protected:
    bool OnInitDialog() override;

private:
    void AddPages();

    CProduct& product;
    Util::String pageName;
};

// The properties sheet of the product, opened on the named page: true when it
// ended with OK.
bool ShowProductProperties(CProduct& product, const Util::String& pageName, QWidget* parent);
