#pragma once

// The about box of both programs: the program's display name, icon, version
// and build year.

#include "uiframework/dialogs/DialogBase.h"

namespace MFCUtil {

class CAboutDialog : public CDialogBase {
    Q_OBJECT
public:
    enum : int { IDD = 100 };

    explicit CAboutDialog(QWidget* parent, int templateId = IDD);

    bool OnInitDialog() override;
};

}  // namespace MFCUtil
