#pragma once

// "Connect Laserdisc": how a laserdisc player's AC-3 RF output reaches the
// controller: through an RF demodulator card in the controller, through the
// demodulator product, or not at all. It has OK and a close box, no Cancel.

#include "uiframework/dialogs/DialogBase.h"

class CCardType;
class QRadioButton;

class CConnectLaserdiscDialog final : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int { IDD = 3205, IDC_CARD = 2520, IDC_DEMODULATOR = 2521, IDC_NONE = 2522 };

    CConnectLaserdiscDialog(const CCardType& card, QWidget* parent);

    bool OnInitDialog() override;
    void OnOK() override;
    // 0 the card, 1 the demodulator, 2 leave unconnected; 1 until OK.
    int GetChoice() const { return choice; }
    QRadioButton* GetButton(int index) const { return buttons[index]; }

private:
    QRadioButton* buttons[3];
    int choice = 1;
};
