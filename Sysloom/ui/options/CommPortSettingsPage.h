#pragma once

// "Serial Port", the options page of the link to the products: the port (with
// the ports another program holds marked), the transfer rate of a COM port,
// whether the ports are watched for connected products, and the pause between
// packets. The port and rate take effect for the next link opened.

#include "foundation/String.h"
#include "uiframework/dialogs/PropertySheet.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace MFCUtil {
class CSerialPortCombo;
class CSpinButtonCtrl;
}  // namespace MFCUtil

class CCommPortSettingsPage : public MFCUtil::CPropertyPageBase {
    Q_OBJECT
public:
    enum : int {
        IDD = 438,
        IDC_PORT = 2363,
        IDC_TRANSFER_RATE = 3233,
        IDC_CHECK_PORT = 2603,
        IDC_INTERVAL = 1108,
        IDC_INTERVAL_SPIN = 1110,
    };

    explicit CCommPortSettingsPage(MFCUtil::CPropertySheetBase* sheet);

    // Whether the port opens at 9600 baud (a serial link opened and closed
    // again); only a port that opens is preselected. Tests replace it.
    using PortProbe = std::function<bool(const Util::String& port)>;
    static void SetPortProbe(PortProbe probe);

    MFCUtil::CSerialPortCombo& GetPortChooser() { return *ports; }
    bool OnCommand(int id) override;
    void OnKickIdle() override;

protected:
    bool OnInitDialog() override;
    void showEvent(QShowEvent* event) override;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

private:
    void StepInterval(int step);

    Util::String portName;  // the port when the page was made
    bool preselect = false;  // the port opens: selected once the chooser is filled
    MFCUtil::CSerialPortCombo* ports;
    QComboBox* rates;
    QCheckBox* checkPort;
    QLineEdit* interval;
    MFCUtil::CSpinButtonCtrl* spin;
};
