#include "ui/options/CommPortSettingsPage.h"

#include "foundation/Serial.h"
#include "foundation/SerialPorts.h"
#include "foundation/Settings.h"
#include "model/products/ModelDocument.h"
#include "model/products/ProgramSettings.h"
#include "uiframework/controls/SerialPortCombo.h"
#include "uiframework/controls/SpinButton.h"
#include "uiframework/core/DataExchange.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdlib>

using namespace MFCUtil;

namespace {

const int kRates[] = {2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200};
constexpr int kMaxInterval = 100;

Util::String OpenFailureAt9600(const Util::String& port)
{
    WinUtil::CSerial link;
    return link.Open(port.c_str(), 9600, false) ? Util::String() : link.GetErrorText();
}

CCommPortSettingsPage::PortProbe& Probe()
{
    static CCommPortSettingsPage::PortProbe probe = OpenFailureAt9600;
    return probe;
}

using ProgramSettings::CheckPort;
using ProgramSettings::PacketDelay;
using ProgramSettings::TransferRate;

// The whole text as a signed decimal number; false for anything else.
bool ParseInterval(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok, 10);
    return ok;
}

QLabel* Text(QWidget* page, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), page);
    label->setWordWrap(true);
    return label;
}

}  // namespace

void CCommPortSettingsPage::SetPortProbe(PortProbe probe)
{
    Probe() = probe ? std::move(probe) : PortProbe(OpenFailureAt9600);
}

CCommPortSettingsPage::CCommPortSettingsPage(CPropertySheetBase* sheet)
    : CPropertyPageBase(sheet, IDD, "Serial Port"),
      portName(GetModelDocument().GetCommPort()),
      portNote(Text(this, "If a port in the list is marked with an exclamation mark, it cannot currently be "
                          "accessed, usually because another program is using it.")),
      portState(new QLabel(this)),
      ports(new CSerialPortCombo(this)),
      rates(new QComboBox(this)),
      checkPort(new QCheckBox(QStringLiteral("Monitor ports to detect connected products"), this)),
      interval(new QLineEdit(this)),
      spin(new CSpinButtonCtrl(this))
{
    SetControlId(ports, IDC_PORT);
    SetControlId(rates, IDC_TRANSFER_RATE);
    SetControlId(checkPort, IDC_CHECK_PORT);
    SetControlId(interval, IDC_INTERVAL);
    SetControlId(spin, IDC_INTERVAL_SPIN);
    ports->SetPortSource([] { return WinUtil::EnumerateSerialPorts(); }, Probe());
    ports->Refresh(CheckPort());
    ports->setMinimumContentsLength(12);
    interval->setMaxLength(4);
    interval->setMaximumWidth(interval->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                              DialogUnitsToPixelsX(8));
    // The spin sits against the edit at its right, a scroll bar wide.
    spin->setFixedSize(spin->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, spin),
                       interval->sizeHint().height());
    connect(spin, &CSpinButtonCtrl::DeltaPos, this, &CCommPortSettingsPage::StepInterval);
    connect(ports, &QComboBox::currentIndexChanged, this, [this] { OnKickIdle(); });
    connect(ports, &QComboBox::currentTextChanged, this, [this] { OnKickIdle(); });
    connect(ports, &QComboBox::activated, this, [this] { picked = true; });
    if (ports->lineEdit())
        connect(ports->lineEdit(), &QLineEdit::textEdited, this, [this] { picked = true; });
    portNote->setObjectName(QStringLiteral("PortNote"));
    portState->setObjectName(QStringLiteral("PortState"));
    portState->setWordWrap(true);
    portState->setTextInteractionFlags(Qt::TextSelectableByMouse);
    portState->hide();

    auto* portLabel = new QLabel(QStringLiteral("Port:"), this);
    portLabel->setBuddy(ports);
    ports->setAccessibleName(QStringLiteral("Port"));
    // The box's own text field, where a device is typed by its path.
    ports->lineEdit()->setAccessibleName(QStringLiteral("Port"));
    // And the list it pops up, which has the focus while it is open.
    ports->view()->setAccessibleName(QStringLiteral("Port"));
    spin->setAccessibleName(QStringLiteral("Interval"));
    auto* rateLabel = new QLabel(QStringLiteral("Data transfer rate:"), this);
    rateLabel->setBuddy(rates);
    auto* intervalLabel = new QLabel(QStringLiteral("Interval:"), this);
    intervalLabel->setBuddy(interval);

    auto* grid = new QGridLayout;
    grid->addWidget(portLabel, 0, 0);
    grid->addWidget(ports, 0, 1);
    grid->addWidget(portNote, 1, 1);
    grid->addWidget(portState, 2, 1);
    grid->addWidget(rateLabel, 3, 0);
    grid->addWidget(rates, 3, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    auto* intervalRow = new QHBoxLayout;
    intervalRow->addSpacing(DialogUnitsToPixelsX(10));
    intervalRow->addWidget(intervalLabel);
    auto* withSpin = new QHBoxLayout;
    withSpin->setSpacing(0);
    withSpin->addWidget(interval);
    withSpin->addWidget(spin);
    intervalRow->addLayout(withSpin);
    intervalRow->addWidget(new QLabel(QStringLiteral("msec"), this));
    intervalRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text(this, "Select which serial port is to be used to communicate with products:"));
    layout->addLayout(grid);
    layout->addWidget(checkPort);
    layout->addLayout(intervalRow);
    layout->addStretch();
}

bool CCommPortSettingsPage::OnInitDialog()
{
    rates->clear();
    for (int rate : kRates)
        rates->addItem(QString::number(rate), rate);
    spin->SetRange(0, kMaxInterval);
    return CPropertyPageBase::OnInitDialog();
}

void CCommPortSettingsPage::StepInterval(int step)
{
    int value = 0;
    if (!ParseInterval(interval->text(), value))
        value = 0;
    value = std::clamp(value + step, spin->GetMinimum(), spin->GetMaximum());
    interval->setText(QString::number(value));
}

void CCommPortSettingsPage::DoDataExchange(CDataExchange* exchange)
{
    CPropertyPageBase::DoDataExchange(exchange);
    if (!exchange->saveAndValidate) {
        // Read from the settings once; later visits of the tab show what the
        // user left there.
        if (settingsRead)
            return;
        settingsRead = true;
        portName = GetModelDocument().GetCommPort();
        portProblem = Probe()(portName);
        // The chooser fills its list when it is first shown; the port is
        // selected then. A port that does not open stays chosen (OK must not
        // put another in its place); the page says why it cannot be used.
        preselect = true;
        if (ports->count() > 0)
            ports->KeepPort(portName);
        SelectComboData(rates, static_cast<std::uintptr_t>(TransferRate()));
        checkPort->setChecked(CheckPort());
        interval->setText(QString::number(PacketDelay()));
        OnKickIdle();
        return;
    }
    int delay = 0;
    exchange->PrepareCtrl(IDC_INTERVAL);
    if (!ParseInterval(interval->text(), delay) || delay < 0 || delay > kMaxInterval) {
        ShowMessageBox(QStringLiteral("The interval must be an integer between 0 and 100 inclusive"),
                       QStringLiteral("Error"), MB_OK | MB_ICONEXCLAMATION, this);
        exchange->Fail();
    }
}

void CCommPortSettingsPage::OnApply()
{
    int delay = 0;
    if (ParseInterval(interval->text(), delay))
        PacketDelay() = delay;
    // Only a port the user picked is stored: the one shown because it was in
    // use (the start's pick, or the fallback when no port was found) is not
    // made a choice by OK.
    const Util::String chosen = ports->GetSelectedPortName();
    if (!chosen.empty() && (picked || chosen != portName)) {
        GetModelDocument().SetCommPort(chosen);
        // The next start begins on the port chosen here.
        ProgramSettings::CommsPort() = chosen;
        ProgramSettings::CommsPortPicked() = true;
    }
    if (rates->currentIndex() >= 0)
        TransferRate() = static_cast<int>(GetComboSelectedData(rates));
    CheckPort() = checkPort->isChecked();
}

void CCommPortSettingsPage::showEvent(QShowEvent* event)
{
    CPropertyPageBase::showEvent(event);
    if (preselect)
        ports->KeepPort(portName);
    preselect = false;
    OnKickIdle();
}

bool CCommPortSettingsPage::OnCommand(int id)
{
    if (id == IDC_CHECK_PORT) {
        // Refilling selects the first entry; the port shown before stays
        // shown (listed again if it is gone), so OK does not take the first
        // one for a choice the user made.
        const Util::String shown = ports->GetSelectedPortName();
        ports->Refresh(checkPort->isChecked());
        if (shown.empty())
            ports->setCurrentIndex(-1);
        else
            ports->KeepPort(shown);
        OnKickIdle();
        return true;
    }
    return CPropertyPageBase::OnCommand(id);
}

void CCommPortSettingsPage::OnKickIdle()
{
    CPropertyPageBase::OnKickIdle();
    // A USB adapter's link ignores the rate; every other port, a device
    // typed by its path too, runs at it.
    rates->setEnabled((WinUtil::ParsePortName(ports->GetSelectedPortName().c_str()) & WinUtil::kUsbPortBit) == 0);
    ShowPortState();
}

void CCommPortSettingsPage::ShowPortState()
{
    const Util::String selected = ports->GetSelectedPortName();
    Util::String problem = ports->GetSelectedProblem();
    if (problem.empty() && selected == portName)
        problem = portProblem;
    // The page gives one reason: the true one replaces the note's guess.
    portState->setVisible(!problem.empty());
    portNote->setVisible(problem.empty());
    if (!problem.empty())
        portState->setText(ToQString(Util::String::Format("%s cannot be opened now: %s",
                                                          WinUtil::PortDisplayName(selected).c_str(),
                                                          problem.c_str())));
}

#include "moc_CommPortSettingsPage.cpp"
