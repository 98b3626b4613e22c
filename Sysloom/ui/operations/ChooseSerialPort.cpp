/*
 * Settles which serial port an anonymous fetch uses. DoModal fills the list first and, with no
 * more than one entry, saves the data and returns IDOK without showing anything. On both ways
 * DoDataExchange produces portName, so GetPortName is meaningful only after a saving exchange.
 */
#include "ui/operations/ChooseSerialPort.h"

#include "ui/operations/TypeChoiceParts.h"
#include "model/products/ModelDocument.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace MFCUtil;

CChooseSerialPort::CChooseSerialPort(QWidget* parent) : CDialogBase(IDD, parent), ports(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Choose Serial Port"));
    auto* text = new QLabel(QStringLiteral("You have configured one or more serial ports using the Advanced Serial "
                                           "Options dialog. Please select the serial port you wish to use for the "
                                           "anonymous fetch."),
                            this);
    text->setWordWrap(true);
    SetControlId(ports, IDC_PORTS);
    // A port's name and what it is assigned to are read whole.
    ports->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok, IDOK);
    ok->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(MakeChoiceIcon(this, IDC_ICON), 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(text, 0, 1, 1, 2);
    layout->addWidget(ports, 1, 1);
    layout->addWidget(ok, 1, 2);
    layout->setColumnStretch(1, 1);
}

void CChooseSerialPort::DoDataExchange(CDataExchange* exchange)
{
    CDialogBase::DoDataExchange(exchange);
    // Only the saving pass does anything here; the list is filled by OnInitDialog.
    if (!exchange->saveAndValidate)
        return;
    // An empty list falls back to the document's current port.
    if (ports->count() == 0) {
        portName = GetModelDocument().GetCommPort();
        return;
    }
    // The entry's text up to its first blank is the port's name.
    portName = ToLatin1(ports->currentText().section(QLatin1Char(' '), 0, 0));
}

bool CChooseSerialPort::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // Emptied first, so that running the initialization again does not list the port twice.
    ports->clear();
    // The blank before the bracket matters: DoDataExchange cuts there, so "COM1 [unassigned]"
    // gives back "COM1".
    ports->addItem(ToQString(Util::String::Format("%s [unassigned]", GetModelDocument().GetCommPort().c_str())), -1);
    ports->setCurrentIndex(0);
    ports->setFocus();
    return false;
}

int CChooseSerialPort::DoModal()
{
    // With one port there is nothing to choose: take it without showing the dialog.
    InitDialog();
    if (ports->count() <= 1) {
        // Saves through DoDataExchange just as OK would, so the caller finds portName set.
        UpdateData(true);
        return IDOK;
    }
    return CDialogBase::DoModal();
}

#include "moc_ChooseSerialPort.cpp"
