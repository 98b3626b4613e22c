/*
 * Runs the wizard that links one product to another. The constructor collects the products that
 * could be linked to and then adds the pages, in that order, because the number of candidates
 * decides which pages exist. DoModal refuses products the wizard skips and otherwise records that
 * it was shown, which lets RunConnectionWizard tell a skipped run from one the user closed. Finish
 * passes through the active page, which can veto it, and done stores the check box's setting.
 */
#include "ui/productspage/wizard/ConnectSheet.h"

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/wizard/ConnectPages.h"
#include "ui/productspage/wizard/LaserdiscDialog.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "model/products/ProgramSettings.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPushButton>

using namespace MFCUtil;

namespace {

// True means: the wizard does not run when products are inserted.
bool& DontRunOnInsert()
{
    // Returned by reference, so that done can assign the check box's state through the same
    // function DoModal reads.
    return ProgramSettings::NoWizardOnInsert();
}

// The layout that holds the widget, searched from the top layout down.
QBoxLayout* LayoutHolding(QLayout* layout, QWidget* widget)
{
    // An item that holds a widget or a spacer has no layout, so the recursion below arrives here
    // with null and ends.
    if (!layout)
        return nullptr;
    // The cast gives null when the holding layout is not a box layout; the caller then leaves the
    // row alone.
    if (layout->indexOf(widget) >= 0)
        return qobject_cast<QBoxLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout* found = LayoutHolding(layout->itemAt(i)->layout(), widget))
            return found;
    return nullptr;
}

// Products for which DoModal returns at once. The patch box is recognised by comparing the default
// name with its type's code, and the test is left out when that type is null.
bool IsSkippedProduct(const CProduct& product)
{
    const CProductType* patchBox = ProductRoles::SlavePatchBox();
    return product.IsSubUnit() || product.IsSpeaker() ||
           (patchBox && product.GetDefaultName() == patchBox->GetCode());
}

}  // namespace

CConnectSheet::CConnectSheet(CProduct* product, int sourceSlot, bool startedOnInsert, QWidget* parent)
    : CPropertySheetBase("Connection Wizard", parent, 0),
      CDefaultConnections(product, sourceSlot),
      startedOnInsert(startedOnInsert),
      notASource(!product || !product->HasTypeFlag(TypeFlags::Source))
{
    SetWizardMode();
    FindCandidates();
    AddPages();
    // On an insertion the lack of candidates passes silently; the message is for a user who asked
    // for the wizard.
    if (candidates.empty() && !startedOnInsert && product)
        ShowMessageBox(ShownText(Util::String::Format("The %s cannot be connected to any other product at present",
                                                      product->GetDefaultName().c_str())),
                       QStringLiteral("Cannot Connect"), MB_ICONINFORMATION);
}

CConnectSheet::~CConnectSheet() = default;

void CConnectSheet::FindCandidates()
{
    CProduct* product = GetWizardProduct();
    const Util::Vector<CProduct*>& products = SystemProducts();
    // Walks backwards, so the product last in the system's list becomes the first candidate.
    for (auto it = products.rbegin(); it != products.rend(); ++it) {
        CProduct* other = *it;
        if (other->IsSpeaker() || other == product || other->IsSubUnit())
            continue;
        // Two products with fixed connectors meet only where one of the
        // other's connectors fits this product.
        if (product && other->HasFixedConnectors() && product->HasFixedConnectors()) {
            // Needed only when both products have fixed connectors. If either of them has no fixed
            // connectors, the other product is accepted without looking at its connectors.
            bool fits = false;
            for (const CConnection* connection : other->GetConnections())
                fits = fits || (!connection->IsComms() && connection->CanConnect(product, true, true));
            if (!fits)
                continue;
        }
        candidates.push_back(other);
    }
}

void CConnectSheet::AddPages()
{
    CProduct* product = GetWizardProduct();
    // The condition covers both tests, so a null product, like one that is not an amplifier, takes
    // the Probe branch.
    const bool defaultsPossible = product && product->IsAmplifier() ? product->CanConnectToController()
                                                                     : ApplyControllerDefaults(Probe, nullptr);
    if (defaultsPossible) {
        scenarioPage = new CConnectChooseScenarioPage(this);
        AddPage(scenarioPage);
    }
    CProduct* first = GetFirstProduct();
    if (product && FindVideoSwitchingProduct() == product && first &&
        ProductRoles::HovanVideoInputsOf(first->GetProductType()) ==
            HovanVideoInputs::ComponentSVideoComposite) {
        videoSwitchingPage = new CConnectChooseVideoSwitching(this);
        AddPage(videoSwitchingPage);
    }
    // With three candidates the user gets a page to choose from; with one there is nothing to
    // choose, and it is set as the target below so that the connectors page has one.
    if (candidates.size() > 1) {
        productPage = new CConnectChooseProductPage(this);
        AddPage(productPage);
    }
    if (!candidates.empty()) {
        if (candidates.size() == 1 && candidates.front() != GetTarget())
            SetTarget(candidates.front());
        connectorsPage = new CConnectChooseConnectorsPage(this);
        AddPage(connectorsPage);
    }
}

int CConnectSheet::DoModal()
{
    CProduct* product = GetWizardProduct();
    if (candidates.empty() || !product || IsSkippedProduct(*product) || (startedOnInsert && DontRunOnInsert()) ||
        GetPageCount() == 0)
        return IDCANCEL;
    // Set before the modal loop starts, since OnWizardProductGoing ends the dialog only when this
    // is true.
    shown = true;
    return CPropertySheetBase::DoModal();
}

bool CConnectSheet::OnInitDialog()
{
    const bool result = CPropertySheetBase::OnInitDialog();
    QPushButton* back = GetWizardButton(ID_WIZBACK);
    if (startedOnInsert && back) {
        checkBox = new QCheckBox(QStringLiteral("In future do not run the wiz&ard when inserting products"), this);
        SetControlId(checkBox, IDC_DONT_RUN);
        if (QBoxLayout* row = LayoutHolding(layout(), back))
            row->insertWidget(0, checkBox, 1);
    }
    // The wizard has no Cancel: it ends with Finish or the close box.
    if (QWidget* cancel = GetDlgItem(this, IDCANCEL))
        cancel->hide();
    return result;
}

void CConnectSheet::OnWizardFinish()
{
    auto* page = dynamic_cast<CConnectWizardPage*>(GetActivePage());
    // The page's controls are read into its fields first, so its own OnWizardFinish judges current
    // values. Either step returning false keeps the wizard open.
    if (page && (!page->UpdateData(true) || !page->OnWizardFinish()))
        return;
    // Closed already as its product went.
    if (IsWizardProductGone())
        return;
    CPropertySheetBase::OnWizardFinish();
}

void CConnectSheet::done(int result)
{
    // The box exists only in a wizard started on insertion. Its state is stored whatever the
    // result, so closing the wizard without finishing keeps the choice too.
    if (checkBox)
        DontRunOnInsert() = checkBox->isChecked();
    CPropertySheetBase::done(result);
}

void CConnectSheet::OnWizardProductGoing()
{
    if (shown)
        EndDialog(IDCANCEL);
}

int CConnectSheet::ChooseLaserdiscConnection(const CCardType& card)
{
    CConnectLaserdiscDialog dialog(card, this);
    return dialog.DoModal() == IDOK ? dialog.GetChoice() : LaserdiscClosed;
}

bool RunConnectionWizard(CProduct& product, int sourceSlot, bool startedOnInsert, QWidget* parent)
{
    CConnectSheet sheet(&product, sourceSlot, startedOnInsert, parent);
    // Finished gives true, and so does a wizard that never appeared, because DoModal then returned
    // IDCANCEL with shown still false. IDCANCEL after it was shown gives false.
    return sheet.DoModal() != IDCANCEL || !sheet.WasShown();
}

void RegisterConnectionWizard()
{
    GetProductWindowDialogs().connectionWizard = [](QWidget* parent, CProduct& product) {
        const CProductType* type = product.GetProductType();
        // Slot 12 stands for a product without a type. Passing false for startedOnInsert leaves
        // out the check box and ignores the setting that stops the wizard on insertion.
        RunConnectionWizard(product, type ? type->GetSourceSlot() : 12, false, parent);
    };
}

#include "moc_ConnectSheet.cpp"
