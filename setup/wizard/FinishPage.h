#pragma once

// The last page: the outcome, a restart when files wait for one, otherwise a
// box per installed program to start it and the Explore button.

#include "foundation/FileName.h"
#include "setup/wizard/WizardPage.h"

#include <vector>

class CInstallInfo;
class QCheckBox;
class QVBoxLayout;

class CFinishPage : public Setup::CWizardPage {
    Q_OBJECT
public:
    enum : int {
        IDD = 231,
        IDC_RUN_FIRST = 1008,
        IDC_EXPLORE = 1050,
        IDC_REBOOT_NOW = 1126,
        IDC_REBOOT_LATER = 1127,
        IDC_RESTART_ICON = 1128,
    };
    explicit CFinishPage(MFCUtil::CPropertySheetBase* sheet);

    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnCommand(int id) override;
    // Starts the checked programs and restarts when chosen; true (the wizard closes).
    bool OnWizardFinish();
    void OnExplore();

    // The program a component's run box starts, when it gets one: a regular
    // executable file inside the install folder. Empty otherwise.
    static Util::FileName RunnableProgram(const CInstallInfo& record);
    const std::vector<QCheckBox*>& GetRunBoxes() const { return runBoxes; }

private:
    void AddRunBoxes();
    // Calls visit(record, n) for each component record of the local and then
    // the downloadable tree, n counting from 0.
    template <class Visit>
    static void ForEachComponent(Visit visit);

    std::vector<QCheckBox*> runBoxes;
    QWidget* runTemplate = nullptr;
    QVBoxLayout* runColumn = nullptr;
};
