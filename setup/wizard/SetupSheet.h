#pragma once

// The setup wizard: a property sheet in wizard style that is setup's main
// window, with the main-window system menu (right click outside the controls,
// or Alt+Space) extended by "&About Setup...".

#include "uiframework/app/MainDialog.h"
#include "uiframework/dialogs/PropertySheet.h"

class CSetupSheet : public MFCUtil::CPropertySheetBase, public MFCUtil::CMainDialog {
    Q_OBJECT
public:
    enum : int { IDM_ABOUTBOX = 0x10 };

    explicit CSetupSheet(const Util::String& caption);
    ~CSetupSheet() override;

    // Runs the system menu at the window's corner.
    void ShowSystemMenu();
    // A system command: 0x10 (low four bits aside) opens the about box.
    bool OnSysCommand(unsigned command);
    bool OnWndMsg(unsigned message, MFCUtil::WPARAM wParam, MFCUtil::LPARAM lParam, MFCUtil::LRESULT* result) override;

protected:
    bool OnInitDialog() override;
    // The finish page starts its programs first.
    void OnWizardFinish() override;
    // Refused while a progress page runs its operation.
    void reject() override;
    // A right click on a page's empty area (or the strip around the buttons)
    // opens the system menu there.
    void contextMenuEvent(QContextMenuEvent* event) override;
};
