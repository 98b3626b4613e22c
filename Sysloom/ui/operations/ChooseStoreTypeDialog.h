#pragma once

// Before a store: the user chooses where in the product the settings go: the
// current settings only, an existing user type, or a new user type with its
// name. After IDOK, chosenType holds the type (-1: current settings only) and
// name the type's name.

#include "foundation/String.h"
#include "uiframework/dialogs/DialogBase.h"

class CTypeable;
class QComboBox;

class CChooseStoreTypeDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDD = 597,
        IDC_CURRENT_SETTINGS = 2406,
        IDC_EXISTING_TYPE = 2407,
        IDC_NEW_TYPE = 2408,
        IDC_NEW_NAME = 2409,
        IDC_TYPE_LIST = 2249,
        IDC_ICON = 20012,
    };
    static constexpr int maxNameLength = 16;

    CChooseStoreTypeDialog(const CTypeable* typeable, QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;
    void OnOK() override;

    int chosenType = -1;
    Util::String name;

private:
    const CTypeable* typeable;
    QComboBox* typeList;
};
