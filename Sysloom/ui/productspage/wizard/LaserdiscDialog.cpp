/*
 * Asks one question with three radio buttons and an OK button. The constructor lays out the
 * controls, OnInitDialog preselects the card answer, and OnOK stores the index of the checked
 * button for GetChoice to return.
 */
#include "ui/productspage/wizard/LaserdiscDialog.h"

#include "model/system/CardType.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace MFCUtil;

CConnectLaserdiscDialog::CConnectLaserdiscDialog(const CCardType& card, QWidget* parent) : CDialogBase(IDD, parent)
{
    setWindowTitle(QStringLiteral("Connect Laserdisc"));
    const QString code = ToQString(card.GetCode());
    auto* text = new QLabel(QStringLiteral("A laserdisc player can be connected by using the Pello demodulator "
                                           "or the %1 RF demodulator card in the controller.")
                                .arg(code),
                            this);
    text->setWordWrap(true);
    // The order of these texts carries the meaning of the answer: their index becomes GetChoice's
    // value, and IDC_CARD + i gives the ids 2520, 2521 and 2522 that the header names.
    const QString texts[3] = {
        QStringLiteral("Insert %1\n\nAn AC-3 RF demodulator card will be added to the controller.").arg(code),
        QStringLiteral("Insert Pello\n\nA Orvane Pello Laserdisc Demodulator will be added to the system."),
        QStringLiteral("Leave unconnected\n\nThe laserdisc player will not be connected to the controller.")};
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new QRadioButton(texts[i], this);
        SetControlId(buttons[i], IDC_CARD + i);
        layout->addWidget(buttons[i]);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok, IDOK);
    ok->setDefault(true);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(ok);
    layout->addLayout(buttonRow);
    setMinimumWidth(DialogUnitsToPixelsX(220));
}

bool CConnectLaserdiscDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    buttons[0]->setChecked(true);
    if (QWidget* ok = GetDlgItem(this, IDOK))
        ok->setFocus();
    // False because the focus was already placed on OK, as in MFC.
    return false;
}

void CConnectLaserdiscDialog::OnOK()
{
    // Radio buttons of one parent exclude each other, so one index is stored. Closing the dialog
    // without OK skips this loop and leaves choice as it was.
    for (int i = 0; i < 3; ++i)
        if (buttons[i]->isChecked())
            choice = i;
    CDialogBase::OnOK();
}

#include "moc_LaserdiscDialog.cpp"
