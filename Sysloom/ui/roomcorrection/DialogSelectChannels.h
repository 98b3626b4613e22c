#pragma once

// Asks which channels of a measurement layout a new filter goes to: one ticked
// row per channel that can still take a filter within the profile's limits.
// With no such channel it says so and answers Cancel without showing itself.

#include "uiframework/dialogs/DialogBase.h"

#include <array>

namespace Tulme {

class CChannelCheckList;
class CProfile;

class CDialogSelectChannels : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int { IDD = 3176, IDC_LIST = 2516, IDC_TEXT = 2368, IDC_ICON = 20012 };

    CDialogSelectChannels(int layout, const CProfile* profile, QWidget* parent = nullptr);
    ~CDialogSelectChannels() override;

    int DoModal() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnKickIdle() override;

    // After OK: whether the filter goes to each output channel.
    bool IsChosen(int channel) const { return channel >= 0 && channel < 8 && flags[channel]; }
    CChannelCheckList* GetList() const { return list; }

private:
    int TickedCount() const;

    int layout;
    const CProfile* profile;
    std::array<bool, 8> flags{};
    CChannelCheckList* list;
};

}  // namespace Tulme
