#pragma once

// "Choose Installation Location": the install folder, the start-menu entry and
// (after the copy-files-only choice) all users. Before the wizard moves on the
// folder must be usable, reachable, large enough and writable.

#include "setup/wizard/WizardPage.h"

#include <cstdint>

class CInstallChooseFolderPage : public Setup::CWizardPage {
    Q_OBJECT
public:
    enum : int {
        IDD = 230,
        IDC_FOLDER = 1001,
        IDC_BROWSE = 1002,
        IDC_START_MENU_NAME = 1003,
        IDC_ALL_USERS = 1006,
        IDC_CREATE_START_MENU = 1049,
    };
    explicit CInstallChooseFolderPage(MFCUtil::CPropertySheetBase* sheet);

    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    int OnWizardNext() override;
    bool OnCommand(int id) override;
    bool IsPageApplicable() override;

    void OnBrowse();
    void OnFolderChanged();

    // The installed size of every selected component of both trees that is
    // not installed yet.
    static std::int64_t SpaceRequired();
    // The nearest existing folder at or above folder; empty when none.
    static Util::FileName NearestExistingFolder(const Util::FileName& folder);

private:
    // Whether the checks before moving on pass; each refusal asks its question.
    bool CheckFolder();
    void UpdateNameEdit();
};
