/*
 * Offers a list and turns the selected entry into the answer the caller reads after OK. The layout
 * dialog keeps layout numbers as item data and answers without showing itself when one layout
 * exists. The measurement dialog keeps pointers as row objects and enables OK only while a row is
 * selected. In both, OnInitDialog must fill the list before OnOK can take a choice from it.
 */
#include "ui/roomcorrection/ChooseLayoutDialogs.h"

#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/lists/ListCtrlBase.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tulme {

using namespace MFCUtil;

namespace {

QDialogButtonBox* OkCancel(QWidget* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    return buttons;
}

}  // namespace

// The measurement sets, one row each, by name.
class CMeasurementSetList : public CTListCtrlBase<CMeasurement> {
public:
    explicit CMeasurementSetList(QWidget* parent) : CTListCtrlBase<CMeasurement>(parent)
    {
        SetNoSortHeader(true);
        InsertColumn(0, "Measurement Set", LVCFMT_LEFT, 210);
    }
    // A row without an object shows an empty text.
    Util::String GetCellText(int row, int /*column*/) override
    {
        const CMeasurement* measurement = GetItemObject(row);
        return measurement ? measurement->GetName() : Util::String();
    }
};

CChooseLayout::CChooseLayout(QWidget* parent) : CDialogBase(IDD, parent), layouts(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Choose Layout"));
    SetControlId(layouts, IDC_LAYOUTS);
    auto* text = new QLabel(QStringLiteral("Please select the layout to which the profile is to be applied."), this);
    text->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(text);
    column->addWidget(layouts);
    column->addWidget(OkCancel(this));
}

bool CChooseLayout::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // Clearing first keeps a repeated initialisation from listing each layout twice.
    layouts->clear();
    for (int index = 0; index < CLayout::GetCount(); ++index)
        layouts->addItem(ToQString(CLayout::At(index).GetName()), index);
    layouts->setCurrentIndex(0);
    return true;
}

int CChooseLayout::DoModal()
{
    // With one layout there is nothing to choose.
    InitDialog();
    // InitDialog has to run before this test, as the constructor leaves the list empty. This path
    // bypasses OnOK, so the answer is set here.
    if (layouts->count() == 1) {
        layout = 0;
        return IDOK;
    }
    return CDialogBase::DoModal();
}

void CChooseLayout::OnOK()
{
    // With no current entry the answer falls back to layout 0.
    layout = layouts->currentIndex() < 0 ? 0 : layouts->currentData().toInt();
    CDialogBase::OnOK();
}

// Keeps its own list of pointers but not the measurements themselves, which must outlive the
// dialog's use of them.
CDialogSelectMeasurementBuild::CDialogSelectMeasurementBuild(std::vector<CMeasurement*> measurements,
                                                             QWidget* parent)
    : CDialogBase(IDD, parent), measurements(std::move(measurements)), list(new CMeasurementSetList(this))
{
    setWindowTitle(QStringLiteral("Build Filters - Select Measurement Set"));
    SetControlId(list, IDC_LIST);
    list->setMinimumSize(240, 160);
    auto* column = new QVBoxLayout(this);
    column->addWidget(list, 1);
    column->addWidget(OkCancel(this));
}

CDialogSelectMeasurementBuild::~CDialogSelectMeasurementBuild() = default;

bool CDialogSelectMeasurementBuild::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // The list takes untyped pointers; they are made from CMeasurement pointers, the type that
    // GetItemObject gives back.
    std::vector<void*> rows(measurements.begin(), measurements.end());
    list->ReplaceRows(rows);
    OnKickIdle();
    return true;
}

// Defined here because turning the list into its base class needs the full CMeasurementSetList,
// which the header only declares.
CListCtrlBase* CDialogSelectMeasurementBuild::GetList() const
{
    return list;
}

void CDialogSelectMeasurementBuild::OnKickIdle()
{
    if (QWidget* ok = GetDlgItem(this, IDOK))
        ok->setEnabled(list->GetSelectedRow() >= 0);
}

void CDialogSelectMeasurementBuild::OnOK()
{
    // Without an object for the selection, chosen becomes null and the base's OnOK is not reached,
    // so OK cannot end with a null measurement.
    chosen = list->GetItemObject(list->GetSelectedRow());
    if (!chosen)
        return;
    CDialogBase::OnOK();
}

}  // namespace Tulme

#include "moc_ChooseLayoutDialogs.cpp"
