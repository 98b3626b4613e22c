#pragma once

// The "Cards" page of a product's properties sheet: the fitted cards as a list
// (card, jumper, slots, description) or as the picture of the chassis slots,
// switched from either view's context menu and remembered for every product
// ("View"/"Graphic"). Cards are added, removed and opened from the menus.

#include "foundation/String.h"
#include "ui/properties/WatchedRows.h"
#include "uiframework/dialogs/PropertySheet.h"
#include "uiframework/lists/ListCtrlBase.h"

#include <functional>

class CCard;
class CCardContainer;
class CWndNovraSlots;
class QLabel;

class CCardList : public MFCUtil::CTListCtrlBase<CCard, 0> {
    Q_OBJECT

public:
    enum : int { ID_ADD = 1, ID_REMOVE = 2, ID_PROPERTIES = 3, ID_DETAILS = 4, ID_GRAPHIC = 5 };
    enum : int { IDB_CARD = 414 };

    explicit CCardList(CCardContainer& container, QWidget* parent = nullptr);

    void Refresh() override;
    int ShowItemMenu(int x, int y, int row, int column, QMenu* menu) override;
    void OnDoubleClickRow(int row) override;
    Util::String GetCellText(int row, int column) override;
    int GetItemIconId(int row) override;

    // "&Graphic" from the menu.
    std::function<void()> onShowGraphic;

private:
    CCardContainer& container;
    // A card that goes leaves the list at once.
    CWatchedRows<CCard> watchedRows{*this};
    int cardColumn = -1;
    int jumperColumn = -1;
    int slotsColumn = -1;
    int descriptionColumn = -1;
};

class CCardPage : public MFCUtil::CPropertyPageBase {
    Q_OBJECT

public:
    enum : int { IDD = 523, IDC_INFO_ICON = 20012, IDC_TEXT = 2366, IDC_LIST = 2147, IDC_GRAPHIC = 2132 };
    enum : int { SLOT_COUNT = 28 };

    CCardPage(MFCUtil::CPropertySheetBase* sheet, CCardContainer& container);

    // The slot picture (on) or the list; the choice is kept for every product.
    // A product without the slot picture always shows the list.
    void ShowGraphic(bool on);
    bool OnSetActive() override;

    CCardList* GetList() const { return list; }
    // Null for a product without numbered slots.
    CWndNovraSlots* GetGraphic() const { return graphic; }

protected:
    bool OnInitDialog() override;

private:
    CCardContainer& container;
    bool& graphicChosen;
    QLabel* text;
    CCardList* list;
    CWndNovraSlots* graphic = nullptr;
};
