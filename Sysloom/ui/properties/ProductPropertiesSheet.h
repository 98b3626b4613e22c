#pragma once

// A product's modal properties sheet, "<description> Properties": the pages
// that fit the product (identification, one list per settings category,
// cards, sources, types, connections) in that order. The pages change the model as the user works,
// so the sheet has one "&Close" button and nothing to apply or cancel. A
// sheet whose product goes (a run from one of its pages put the system back
// as it was before the run) closes before the product goes, as Cancel closes
// it.

#include "foundation/String.h"
#include "model/products/ProductWatch.h"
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
    // Whether the product has gone (or is about to): the sheet has closed.
    bool IsProductGone() const { return watch.IsGone(); }

protected:
    bool OnInitDialog() override;

private:
    void AddPages();

    CProduct& product;
    CProductWatch watch;
    Util::String pageName;
};

// The properties sheet of the product, opened on the named page: true when it
// ended with OK.
bool ShowProductProperties(CProduct& product, const Util::String& pageName, QWidget* parent);
