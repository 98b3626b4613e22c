#pragma once

// The small dialog in which the user decides, once, whether the program looks
// for updates by itself at every start.

#include "uiframework/dialogs/DialogBase.h"

namespace MFCUtil {

class CChooseCheckForUpdates : public CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDD = 20039,
        IDC_AUTOMATIC = 20040,
        IDC_ON_REQUEST = 20041,
        IDC_CHECK_NOW = 20042,
    };

    explicit CChooseCheckForUpdates(QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    bool OnCommand(int id) override;

    bool automatic = false;
    bool checkNow = false;
};

}  // namespace MFCUtil
