#pragma once

// The setup wizard: a property sheet in wizard style that is setup's main
// window. Its own system menu (Alt+Space, or the right button on the heading)
// holds "&About Setup...".

#include "uiframework/dialogs/PropertySheet.h"

class CSetupSheet : public MFCUtil::CPropertySheetBase {
    Q_OBJECT
public:
    enum : int { IDM_ABOUTBOX = 0x10 };

    explicit CSetupSheet(const Util::String& caption);
    ~CSetupSheet() override;

    // Shows the system menu; answers the command chosen (0 for none) after
    // carrying it out.
    int ShowSystemMenu();
    // A system command: 0x10 (low four bits aside) opens the about box.
    bool OnSysCommand(unsigned command);

protected:
    bool OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The finish page starts its programs first.
    void OnWizardFinish() override;
    // Refused while a progress page runs its operation.
    void reject() override;
};
