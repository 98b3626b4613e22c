#pragma once

// The two questions before a measurement: which loudspeakers to measure (with
// how long it will take), and a countdown before the loud test signal starts
// that begins the measurement by itself when nobody answers.

#include "uiframework/dialogs/DialogBase.h"

#include <cstdint>

class QLabel;
class QPushButton;
class QTimer;

namespace MFCUtil {
class CListCtrlBase;
}

namespace Tulme {

class CMeasurement;
class CSpeakerCheckList;

class CDialogBeginMeasurement : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int { IDD = 3154, IDC_TEXT = 3320, IDC_ICON = 20012, countdownTimer = 1 };

    CDialogBeginMeasurement(int countdownSeconds, int estimatedSeconds, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    // Every 100 ms: the Begin button counts down, and presses itself at 0.
    void OnTimer(int id);
    // The minutes the text gives for an estimate in seconds (at least 1).
    static int Minutes(int estimatedSeconds);

private:
    int countdown;
    int estimate;
    std::int64_t startMs = 0;
    int shown = -1;
    QPushButton* begin;
    QLabel* text;
    QTimer* timer;
};

class CDialogSelectMeasurementChannels : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int { IDD = 3146, IDC_LIST = 2516, IDC_ESTIMATE = 2546, IDC_ICON = 20012 };

    // selection: 24 bytes, 3 × channel + measurement layout, filled here.
    CDialogSelectMeasurementChannels(const CMeasurement* measurement, unsigned char* selection, bool remeasure,
                                     QWidget* parent = nullptr);
    ~CDialogSelectMeasurementChannels() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnKickIdle() override;
    MFCUtil::CListCtrlBase* GetList() const;
    QLabel* GetEstimate() const { return estimate; }

private:
    void CopyTicks();
    void ShowEstimate();

    const CMeasurement* measurement;
    unsigned char* selection;
    CSpeakerCheckList* list;
    QLabel* estimate;
};

}  // namespace Tulme
