#pragma once

// The Sources page of a product with a "Sources" folder: the keys of the
// system remote on the left, the selected key's source in the sources grid on
// the right. Every switch, rename and delete changes the model at once;
// leaving the page keeps only the selected row (Options > PexilSel).

#include "uiframework/dialogs/PropertySheet.h"

class CPexilList;
class CProduct;
class CSourcePropertyList;
class QLabel;

class CLogicalConnectionsPage : public MFCUtil::CPropertyPageBase {
    Q_OBJECT

public:
    enum : int { IDD = 3199, IDC_KEYS = 2165, IDC_GRID = 2166, IDC_INFO_ICON = 20012, IDC_INFO_TEXT = 2368 };

    // sheet: none when the page is a page of the main window.
    CLogicalConnectionsPage(MFCUtil::CPropertySheetBase* sheet, CProduct* product);

    bool OnSetActive() override;
    bool OnKillActive() override;

    // "This page displays the properties associated with each source ...".
    Util::String GetInfoSentence() const;
    static Util::String InfoSentenceFor(const CProduct& product);
    CPexilList* GetKeyList() const { return keys; }
    CSourcePropertyList* GetGrid() const { return grid; }
    CProduct* GetProduct() const { return product; }

    // The row of the key list selected when the page was last left.
    static int& RememberedSelection();

protected:
    bool OnInitDialog() override;
    QWidget* GetInfoIcon() const;

    QLabel* infoText;
    CSourcePropertyList* grid;
    CPexilList* keys;

private:
    CProduct* product;
};
