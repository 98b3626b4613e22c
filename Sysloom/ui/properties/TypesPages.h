#pragma once

// The types a product offers: its factory types with what each sets it up
// for and, for a product that keeps user types, each stored user type with
// the document stored with it and which type is in use. A row's menu deletes,
// renames or resets to the type through the operation dialogs; the "Types"
// page of a product with user types also reads the information again from
// the product and deletes every user type. A run that puts the system back
// as it was takes the product away: the list then shows nothing and reads
// nothing of it.

#include "foundation/String.h"
#include "model/products/ProductWatch.h"
#include "uiframework/dialogs/PropertySheet.h"
#include "uiframework/lists/ListCtrlBase.h"

class CProduct;
class CTypeable;
class QLabel;
class QPushButton;

namespace MFCUtil {
class CWndIcon;
}

class CTypesList : public MFCUtil::CListCtrlBase {
    Q_OBJECT

public:
    enum : int { ID_DELETE = 1, ID_RESET = 2, ID_RENAME = 3 };
    enum : int { IDB_TYPE = 32283 };

    explicit CTypesList(CProduct& product, QWidget* parent = nullptr);

    void Refresh() override;
    int ShowItemMenu(int x, int y, int row, int column, QMenu* menu) override;
    Util::String GetCellText(int row, int column) override;
    int GetItemIconId(int row) override;

    // The type number a row shows.
    int GetRowType(int row) const;
    bool HasUserTypes() const { return typeable != nullptr; }
    // Whether the product has gone (or is about to).
    bool IsProductGone() const { return watch.IsGone(); }

private:
    bool IsUserTypeRow(int type) const;

    CProduct& product;
    CTypeable* typeable;
    CProductWatch watch;
};

class CTypesPage : public MFCUtil::CPropertyPageBase {
    Q_OBJECT

public:
    enum : int {
        IDD = 482,
        IDC_LIST = 2404,
        IDC_REFRESH = 2413,
        IDC_DELETE_ALL = 2414,
        IDC_TEXT = 2489,
        IDC_ICON = 20011,
    };

    CTypesPage(MFCUtil::CPropertySheetBase* sheet, CTypeable& typeable);

    bool OnSetActive() override;
    bool OnCommand(int id) override;
    // Shows the list, or only the request to refresh while nothing was read
    // from the product or written to it yet.
    void UpdateView();

    CTypesList* GetList() const { return list; }

protected:
    bool OnInitDialog() override;

private:
    void OnRefresh();
    void OnDeleteAll();

    CTypeable& typeable;
    // The page's icon (the dialog's own banner once it is set up).
    MFCUtil::CWndIcon* GetIcon() const;

    CTypesList* list;
    QLabel* text;
    QPushButton* refresh;
    QPushButton* deleteAll;
};

class CFactoryTypesPage : public MFCUtil::CPropertyPageBase {
    Q_OBJECT

public:
    enum : int { IDD = 3203, IDC_LIST = 2404, IDC_TEXT = 2489, IDC_ICON = 20012 };

    CFactoryTypesPage(MFCUtil::CPropertySheetBase* sheet, CProduct& product);

    CTypesList* GetList() const { return list; }

protected:
    bool OnInitDialog() override;

private:
    CTypesList* list;
};
