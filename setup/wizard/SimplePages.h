#pragma once

// The wizard pages that run no operation: the welcome page of an existing
// installation, the choice whether to check the web for updates, the licence,
// and the personal details; and the dialog that shows a component's description.

#include "setup/wizard/WizardPage.h"
#include "uiframework/dialogs/DialogBase.h"

namespace MFCUtil {
class CHtmlCtrl;
}

class QAbstractButton;

class CWelcomePage : public Setup::CWizardPage {
    Q_OBJECT
public:
    enum : int {
        IDD = 229,
        IDC_REPAIR = 1115,
        IDC_REMOVE = 1116,
        IDC_COPY_ONLY = 1119,
        IDC_REMOVE_ICON = 1117,
        IDC_REPAIR_ICON = 1118,
        IDC_COPY_ICON = 1120,
    };
    explicit CWelcomePage(MFCUtil::CPropertySheetBase* sheet);
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnCommand(int id) override;
};

class CChooseCheckPage : public Setup::CWizardPage {
    Q_OBJECT
public:
    enum : int { IDD = 239, IDC_CHECK_WEB = 1146, IDC_LOCAL_ONLY = 1147, IDC_LOCAL_ICON = 1117, IDC_WEB_ICON = 1118 };
    explicit CChooseCheckPage(MFCUtil::CPropertySheetBase* sheet);
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    int OnWizardNext() override;
    bool OnCommand(int id) override;
    bool IsPageApplicable() override;

private:
    bool IsWebChosen() const;
};

class CLicencePage : public Setup::CWizardPage {
    Q_OBJECT
public:
    enum : int { IDD = 240, IDC_LICENCE = 1053 };
    explicit CLicencePage(MFCUtil::CPropertySheetBase* sheet);
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    int OnWizardNext() override;
    bool IsPageApplicable() override;

    bool accepted = false;

private:
    MFCUtil::CHtmlCtrl* html = nullptr;
};

class CDetailsPage : public Setup::CWizardPage {
    Q_OBJECT
public:
    enum : int { IDD = 234, IDC_NAME = 1004, IDC_COMPANY = 1005, IDC_ALL_USERS = 1006 };
    explicit CDetailsPage(MFCUtil::CPropertySheetBase* sheet);
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;
};

class CDetailsDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int { IDD = 211 };
    CDetailsDialog(const Util::String& html, const Util::String& caption, QWidget* parent);
    bool OnInitDialog() override;

    MFCUtil::CHtmlCtrl* GetHtml() const { return control; }

private:
    Util::String text;
    Util::String caption;
    MFCUtil::CHtmlCtrl* control = nullptr;
};

namespace Setup {
// A radio button whose first line is its label and whose further lines (after
// a blank line) are an explanation below it, with an icon at its left; the
// icon's and the button's ids as given. Added to the grid at row.
QAbstractButton* AddChoice(QWidget* page, QGridLayout* grid, int row, int id, int iconId, const char* text,
                           const QIcon& icon);
bool IsChecked(const QWidget* page, int id);
void SetChecked(QWidget* page, int id, bool checked);
}  // namespace Setup
