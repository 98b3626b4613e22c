#pragma once

// Before a fetch: the user chooses between the product's current settings and
// one of its stored user types. After IDOK, chosenType holds the type (-1:
// the current settings).

#include "uiframework/dialogs/DialogBase.h"

class CTypeable;
class QComboBox;

class CChooseFetchTypeDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDD = 598,
        IDC_CURRENT_SETTINGS = 2406,
        IDC_USER_TYPE = 2407,
        IDC_TYPE_LIST = 2249,
        IDC_ICON = 20012,
    };

    // The typeable part whose directory was just read (not owned).
    CChooseFetchTypeDialog(const CTypeable* typeable, int typeInUse, QWidget* parent);

    bool OnInitDialog() override;
    void OnOK() override;

    int chosenType = -1;

private:
    const CTypeable* typeable;
    int typeInUse;
    QComboBox* typeList;
};
