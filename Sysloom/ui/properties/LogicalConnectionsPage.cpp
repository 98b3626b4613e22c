/*
 * Pairs a list of keys with a grid that shows the properties of the selected key's source. Each
 * activation updates the current document's products, refreshes the keys, restores the remembered
 * row and points the grid at its key. The remembered row lives in the program settings, not in the
 * page, so it outlasts the page; OnKillActive stores it.
 */
#include "ui/properties/LogicalConnectionsPage.h"

#include "document/ConfigDoc.h"
#include "model/products/ModelApplication.h"
#include "model/products/Product.h"
#include "ui/properties/PexilList.h"
#include "ui/properties/SourcePropertyList.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "model/products/ProgramSettings.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>

using namespace MFCUtil;

namespace {

void ApplySystemSettings()
{
    if (CConfigDoc* document = CConfigDoc::GetCurrent())
        document->UpdateProducts(true, true);
}

}  // namespace

// The key list is handed the grid, so grid must stay declared before keys in the class: members
// are built in declaration order, not in the order written here.
CLogicalConnectionsPage::CLogicalConnectionsPage(CPropertySheetBase* sheet, CProduct* product)
    : CPropertyPageBase(sheet, IDD, "Sources"), infoText(new QLabel(this)), grid(new CSourcePropertyList(*product, this)),
      keys(new CPexilList(*product, grid, this)), product(product)
{
    auto* icon = new QWidget(this);
    icon->setFixedSize(32, 32);
    SetControlId(icon, IDC_INFO_ICON);
    SetControlId(infoText, IDC_INFO_TEXT);
    infoText->setWordWrap(true);
    SetControlId(keys, IDC_KEYS);
    SetControlId(grid, IDC_GRID);
    // Named for a screen reader, which sees no label beside them.
    keys->setAccessibleName(QStringLiteral("Keys"));
    grid->setAccessibleName(QStringLiteral("Sources"));
    keys->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    keys->setMinimumWidth(110);
    keys->setMaximumWidth(160);
    grid->setMinimumWidth(300);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(infoText, 0, 1, 1, 2);
    // The keys share columns 0 and 1 with the icon and the start of the text; the grid's column
    // takes all the spare width.
    layout->addWidget(keys, 1, 0, 1, 2);
    layout->addWidget(grid, 1, 2);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(1, 1);
}

// Returns a reference, so callers that assign to it change the setting itself.
int& CLogicalConnectionsPage::RememberedSelection()
{
    return ProgramSettings::PexilSelection();
}

QWidget* CLogicalConnectionsPage::GetInfoIcon() const
{
    return GetDlgItem(this, IDC_INFO_ICON);
}

Util::String CLogicalConnectionsPage::GetInfoSentence() const
{
    return InfoSentenceFor(*product);
}

Util::String CLogicalConnectionsPage::InfoSentenceFor(const CProduct& product)
{
    Util::String text = "This page displays the properties associated with each source in the system. Physical "
                        "sources appear with an icon in the left-hand pane.";
    // The hint about check boxes is added only for a product with stored types.
    if (product.HasStoredTypes())
        text += " To enable additional (logical) sources, check the box against an Pexil key name. You can then set "
                "the source's input (and other) properties.";
    return text;
}

bool CLogicalConnectionsPage::OnInitDialog()
{
    CPropertyPageBase::OnInitDialog();
    grid->BuildInputChoices();
    infoText->setText(ToQString(GetInfoSentence()));
    return true;
}

bool CLogicalConnectionsPage::OnSetActive()
{
    CPropertyPageBase::OnSetActive();
    CWaitCursor wait;
    // Comes before the refresh, so that the key list is read from products already brought up to
    // date.
    ApplySystemSettings();
    keys->Refresh();
    int& remembered = RememberedSelection();
    // The list may have shrunk since the row was stored: with 8 rows, a remembered 10 becomes 7.
    // An empty list gives -1, and a stored -1 stays, so both take the branch without a selection.
    // The result is written back to the setting.
    remembered = std::min(remembered, keys->GetRowCount() - 1);
    if (remembered >= 0) {
        keys->SelectRow(remembered);
        grid->SetKey(keys->GetKey(remembered));
    } else {
        // No row is selected here, so the grid gets a fixed key instead of one from the list.
        grid->SetKey(12);
    }
    ApplySystemSettings();
    keys->setFocus();
    return true;
}

bool CLogicalConnectionsPage::OnKillActive()
{
    // Stored before the wizard check, so the row is remembered however the page is left.
    RememberedSelection() = keys->GetSelectedRow();
    const CPropertySheetBase* sheet = GetSheet();
    // In a wizard the page can be left without UpdateData; elsewhere the result of UpdateData is
    // the answer.
    if (sheet && sheet->IsWizard())
        return true;
    return UpdateData(true);
}

#include "moc_LogicalConnectionsPage.cpp"
