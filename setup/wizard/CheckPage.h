#pragma once

// "Check for Updates": the update check as the page's operation. The update
// area's (or the -w folder's) "components.xml" becomes the downloadable tree;
// then the wizard moves on to the component choice, or, when checking on
// request found nothing newer, only Finish is left.

#include "setup/wizard/ProgressPages.h"

class CCheckProgressPage : public CProgressPage {
    Q_OBJECT
public:
    enum : int { IDD = 233 };
    explicit CCheckProgressPage(MFCUtil::CPropertySheetBase* sheet);

    void Run() override;
    void OnRunComplete() override;
    Util::String GetPrompt() override;
    bool OnSetActive() override;
    bool IsPageApplicable() override;

protected:
    const char* OperationName() const override { return "Update check"; }

private:
    static bool AnyComponents();
};
