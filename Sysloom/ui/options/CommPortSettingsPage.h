#pragma once

// "Serial Port", the options page of the link to the products: the port (with
// the ports another program holds marked), the transfer rate of a COM port,
// whether the ports are watched for connected products, and the pause between
// packets. The port and rate take effect for the next link opened.

#include "foundation/String.h"
#include "uiframework/dialogs/PropertySheet.h"

#include <functional>

class QCheckBox;
class QLabel;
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

    // Why the port does not open at 9600 baud (a serial link opened and closed
    // again), "" when it opens. The port in use stays selected either way and
    // the page says why it cannot be used. Tests replace it.
    using PortProbe = std::function<Util::String(const Util::String& port)>;
    static void SetPortProbe(PortProbe probe);

    MFCUtil::CSerialPortCombo& GetPortChooser() { return *ports; }
    bool OnCommand(int id) override;
    void OnKickIdle() override;
    // The sheet's OK: the interval (checked when the tab was left), the
    // port, the rate and the port monitoring become the settings.
    void OnApply() override;

protected:
    bool OnInitDialog() override;
    void showEvent(QShowEvent* event) override;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

private:
    void StepInterval(int step);

    void ShowPortState();

    Util::String portName;  // the port when the page was made
    Util::String portProblem;  // why it did not open when the page was loaded
    bool preselect = false;  // selected once the chooser is filled
    bool picked = false;  // the user chose or typed a port in the chooser
    bool settingsRead = false;  // the controls show the settings or the user's changes
    QLabel* portNote;  // what a marked port usually means
    QLabel* portState;  // why the chosen port cannot be opened
    MFCUtil::CSerialPortCombo* ports;
    QComboBox* rates;
    QCheckBox* checkPort;
    QLineEdit* interval;
    MFCUtil::CSpinButtonCtrl* spin;
};
