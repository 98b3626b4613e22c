#pragma once

// "General", the first page of the program's options sheet: the automatic
// update check, the diagram's repositioning and the hover help as check boxes,
// and "Reset Dialogs", which forgets every remembered message-box answer. The
// hover help follows its box at once; the other two are saved with the sheet.

#include "ui/options/GeneralOptions.h"
#include "uiframework/dialogs/PropertySheet.h"

class QCheckBox;

class CGeneralOptionsPage : public MFCUtil::CPropertyPageBase {
    Q_OBJECT
public:
    enum : int {
        IDD = 602,
        IDC_AUTO_CHECK = 2538,
        IDC_AUTO_POSITION = 601,
        IDC_HOVER_HELP = 2604,
        IDC_RESET_DIALOGS = 2289,
    };

    explicit CGeneralOptionsPage(MFCUtil::CPropertySheetBase* sheet);

    bool OnCommand(int id) override;
    void OnResetDialogs();
    void OnContextHelp();
    void OnApply() override;

protected:
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

private:
    CGeneralOptions options;
    QCheckBox* autoCheck;
    QCheckBox* autoPosition;
    QCheckBox* hoverHelp;
    // What the update-check box showed when it was loaded.
    bool updateCheckShown = false;
    // The settings are read into the boxes once; later visits of the tab
    // show what the user left there.
    bool settingsRead = false;
};
