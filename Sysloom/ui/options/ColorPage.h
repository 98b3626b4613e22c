#pragma once

// "Colours", the options page of the diagram's colour table: one swatch each
// for the maker's products, other makers' products and connections, each with
// a list of what it colours. Choosing an entry shows its colour; clicking the
// swatch changes it, and every window is drawn again in it at once. The page
// remembers the entries chosen last (section "Colors").

#include "uiframework/dialogs/PropertySheet.h"

class CColorBox;
class QComboBox;

class CColorPage : public MFCUtil::CPropertyPageBase {
    Q_OBJECT
public:
    enum : int {
        IDD = 624,
        IDC_ORVANE_BOX = 2421,
        IDC_GENERIC_BOX = 2422,
        IDC_CONNECTOR_BOX = 2428,
        IDC_ORVANE_LIST = 2423,
        IDC_GENERIC_LIST = 2424,
        IDC_CONNECTOR_LIST = 2426,
    };

    explicit CColorPage(MFCUtil::CPropertySheetBase* sheet);

    bool OnCommand(int id) override;
    // The sheet's OK: the lists' selections are remembered for next time.
    void OnApply() override;

protected:
    bool OnInitDialog() override;

private:
    struct Swatch {
        QComboBox* list;
        CColorBox* box;
        int& remembered;  // the index of the list's selection
        int firstEntry;   // the colour-table entry of item data 0
    };
    Swatch& SwatchOf(int boxId);
    static int EntryOf(const Swatch& swatch);
    void ShowColour(Swatch& swatch);
    void ChangeColour(Swatch& swatch);

    Swatch swatches[3];
};
