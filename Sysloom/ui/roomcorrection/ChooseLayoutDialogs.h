#pragma once

// Two small choices the room-correction page asks for: the measurement layout
// a new profile serves (answered at once, unshown, when there is only one),
// and the measurement set a build of filters uses.

#include "uiframework/dialogs/DialogBase.h"

#include <vector>

class QComboBox;

namespace MFCUtil {
class CListCtrlBase;
}

namespace Tulme {

class CMeasurement;
class CMeasurementSetList;

class CChooseLayout : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int { IDD = 649, IDC_LAYOUTS = 2526 };

    explicit CChooseLayout(QWidget* parent = nullptr);

    int DoModal() override;
    bool OnInitDialog() override;
    void OnOK() override;
    // After OK: the measurement layout chosen.
    int GetLayout() const { return layout; }

private:
    QComboBox* layouts;
    int layout = 0;
};

class CDialogSelectMeasurementBuild : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int { IDD = 3162, IDC_LIST = 3261 };

    CDialogSelectMeasurementBuild(std::vector<CMeasurement*> measurements, QWidget* parent = nullptr);
    ~CDialogSelectMeasurementBuild() override;

    bool OnInitDialog() override;
    void OnKickIdle() override;
    void OnOK() override;
    // After OK: the measurement of the chosen row.
    CMeasurement* GetMeasurement() const { return chosen; }
    MFCUtil::CListCtrlBase* GetList() const;

private:
    std::vector<CMeasurement*> measurements;
    CMeasurementSetList* list;
    CMeasurement* chosen = nullptr;
};

}  // namespace Tulme
