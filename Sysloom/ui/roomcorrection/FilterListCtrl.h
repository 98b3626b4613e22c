#pragma once

// The filters of a profile as a list: centre frequency, gain, the three
// bandwidths, the two decay times and the channels each acts on. A row carries
// its filter; selecting a row tells the filter editor, Delete asks the editor
// to delete it. Without an editor the list only prints.

#include "uiframework/lists/ListCtrlBase.h"

namespace Tulme {

class CBiquad;
class CEditFiltersDialog;
class CProfile;

class CFilterListCtrl : public MFCUtil::CTListCtrlBase<CBiquad> {
    Q_OBJECT
public:
    enum : int { IDC_LIST = 3256, ID_DELETE = 3184 };

    CFilterListCtrl(CProfile* profile, CEditFiltersDialog* editor, QWidget* parent = nullptr);

    // The eight columns.
    void InsertColumns();
    // Shows every filter of the profile, in its order.
    void SetProfile(CProfile* profile);
    CProfile* GetProfile() const { return profile; }
    // The row of the filter, -1 when it has none.
    int FindRow(const CBiquad* filter) const;

    Util::String GetCellText(int row, int column) override;
    int GetItemIconId(int row) override;
    void OnSelectRow(int row) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CProfile* profile;
    CEditFiltersDialog* editor;
};

}  // namespace Tulme
