#pragma once

// Two questions around building filters: which target decay a build aims at
// (automatic, or a manual time the user remembers between builds), and
// whether an automatic profile with more biquads than the lip-sync delay
// allows is built again with fewer.

#include "uiframework/dialogs/DialogBase.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace MFCUtil {
class CSpinButtonCtrl;
}

namespace Tulme {

class CMeasurement;
class CProfile;

class CDialogChooseRebuildFilters : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int { IDD = 660, IDC_ICON = 20011, IDC_TEXT = 2368, IDC_REBUILD = 2510, IDC_KEEP = 2511 };

    CDialogChooseRebuildFilters(const CProfile* profile, int templateId = IDD, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    // After OK: "Re-build" was chosen.
    bool IsRebuild() const { return rebuild; }

private:
    const CProfile* profile;
    QLabel* text;
    QRadioButton* rebuildButton;
    bool rebuild = true;
};

class CTargetDecayDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDD = 651,
        IDC_ICON = 20012,
        IDC_AUTOMATIC = 3280,
        IDC_MANUAL = 3281,
        IDC_TIME = 3245,
        IDC_TIME_SPIN = 2534,
    };
    static constexpr int minimumMs = 100, maximumMs = 1000;

    CTargetDecayDialog(const CProfile* profile, const CMeasurement* measurement, QWidget* parent = nullptr);

    // The remembered setting: its magnitude the last manual time in
    // milliseconds, negative for Automatic.
    static int& GetSetting();

    bool OnInitDialog() override;
    void OnOK() override;
    void OnKickIdle() override;
    // After OK: the setting (the time, negative for Automatic).
    int GetTargetDecay() const { return GetSetting(); }

private:
    // The edit's whole number within 100..1000.
    bool ReadTime(int& milliseconds) const;
    void Step(int step);

    const CProfile* profile;
    QRadioButton* automatic;
    QRadioButton* manual;
    QLineEdit* time;
    MFCUtil::CSpinButtonCtrl* spin;
};

}  // namespace Tulme
