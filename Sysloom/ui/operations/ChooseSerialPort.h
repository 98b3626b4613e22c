#pragma once

// The serial-port chooser of a fetch that looks for the product: its list
// holds only the application's current port, so it takes that port at once
// without showing itself.

#include "foundation/String.h"
#include "uiframework/dialogs/DialogBase.h"

class QComboBox;

class CChooseSerialPort : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int { IDD = 657, IDC_PORTS = 2568, IDC_ICON = 20012 };

    explicit CChooseSerialPort(QWidget* parent);

    int DoModal() override;
    bool OnInitDialog() override;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;
    // Empty until the dialog's data were saved.
    Util::String GetPortName() const { return portName; }

private:
    Util::String portName;
    QComboBox* ports;
};
