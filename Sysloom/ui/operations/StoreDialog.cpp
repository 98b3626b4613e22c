/*
 * Takes a store from its checks to the wait for the product's restart, both in a window of its own
 * and as a page of the main window. Start refuses the run while the checks fail. ChooseType then
 * settles the type and its label, and StoreSettings puts the items' values into the settings image
 * and stores it with what ChooseType left in chosenType and storeLabel. Pages enter themselves in
 * a shared list, through which a finished store reaches the pages of the same product.
 */
#include "ui/operations/StoreDialog.h"

#include "uiframework/controls/Hyperlink.h"

#include "document/ConfigDoc.h"
#include "ui/operations/ChooseStoreTypeDialog.h"
#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Stream.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/products/SoftKeyCells.h"
#include "model/products/SourceTable.h"
#include "model/products/Typeable.h"
#include "model/products/UiThread.h"
#include "model/system/FalvoSpeakerKinds.h"
#include "model/system/Speaker.h"
#include "uiframework/controls/Hyperlink.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QLabel>

#include <algorithm>
#include <cctype>
#include <vector>

using namespace MFCUtil;

namespace {

constexpr std::uint32_t kAudioKinds = 0xFDC83F;

// A null product, one the user has yet to choose, is let through without the system checks.
bool NeedsSystemChecks(const CProduct* product)
{
    return product && product->IsController() && !product->IsKemro() && !product->IsJultz();
}

Util::String Lowered(Util::String text)
{
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for accented letters.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A source key the controller switches to: a product stands on it and the
// source is in use, or the controller's own input for it is not "last valid".
bool HasEnabledSource(const CProduct& controller)
{
    for (int key = 0; key < kSourceKeyCount; ++key) {
        if (CProduct::GetPexilKeyProduct(key) && IsSourceInUse(key))
            return true;
        if (!GetPexilKeyUsed(key))
            continue;
        CItem* folder = controller.GetSourceFolder(key);
        const Util::String name = controller.GetInputName(kAudioKinds, 1) + " input";
        CItem* input = folder ? folder->Find(name.c_str()) : nullptr;
        // A missing folder or input does not count as enabled, and the case of the text does not
        // matter: "Last Valid" is passed over as well.
        if (input && Lowered(input->GetText()) != "last valid")
            return true;
    }
    return false;
}

void ShowError(QWidget* owner, const char* text, const char* caption)
{
    ShowMessageBox(ShownText(text), QString::fromLatin1(caption), MB_OK | MB_ICONERROR, owner);
}

// The Store pages the main window holds now: each hears of every store of
// its product.
std::vector<CStoreCtrl*>& StorePages()
{
    // Created on first use, so it exists before the first page enters itself.
    static std::vector<CStoreCtrl*> pages;
    return pages;
}

// Answers 1 even when the product is gone, so that another result tells WriteItemsToImage that the
// step did not run, which it treats as a cancel.
int WriteItemsStep(CAsyncOpDialog* dialog, int)
{
    if (CProduct* product = static_cast<COrletDialog*>(dialog)->GetProduct())
        WriteItemValuesToImage(*product);
    return 1;
}

}  // namespace

void WriteItemsToImage(CAsyncOpDialog& dialog, CProduct& product)
{
    // Every store of the settings comes here first: loudspeakers the
    // controller's settings would give back as another kind fail it before
    // anything is written.
    Util::String notKept;
    GetUiThread().RunOnUiThread([&] {
        if (product.IsController())
            notKept = FalvoKinds::NotKeptText(product);
    });
    // The text is gathered on the user-interface thread but thrown here, on the thread of the
    // caller, where the exception ends the store.
    if (!notKept.empty())
        throw Util::Exception(notKept.c_str());
    if (dialog.RunOnUiThread(&WriteItemsStep, 0) != 1)
        Util::ThrowCancel();
}

// A template given by the caller wins over the one chosen for the product. A null product is
// treated like one that keeps user types.
CStoreDialog::CStoreDialog(CProduct* product, QWidget* parent, int templateId)
    : CFetchStoreDialog(product, templateId ? templateId : ChooseTemplate(product), parent, "Store",
                        !product || product->HasTypeFlag(TypeFlags::UserTypes))
{
}

bool CStoreDialog::Start(int phase)
{
    // Comes before the checks, so that the user is not asked about speakers for a store that
    // cannot start anyway.
    if (RefusedByAnotherOperation())
        return false;
    if (!CheckBeforeStore())
        return false;
    return CFetchStoreDialog::Start(phase);
}

void CStoreDialog::OnFinished()
{
    CFetchStoreDialog::OnFinished();
    // An error of this store, not one of any other window since.
    const bool failed = GetWorstReportLevel() == 2;
    // Pages are matched by product, not by window: a store run from a separate window marks the
    // page too, and a page's own store reaches it by the same way.
    for (CStoreCtrl* page : StorePages())
        if (page->GetProduct() == GetProduct())
            page->NoteStore(failed);
}

bool CStoreDialog::CheckBeforeStore()
{
    CProduct* product = GetProduct();
    if (!NeedsSystemChecks(product))
        return true;
    // The Grelt family is excused from this check only; the speaker checks below still apply to
    // it.
    if (!HasEnabledSource(*product) && !product->IsGreltFamily()) {
        ShowError(this, "You must enable at least one source.\nPlease add a source from the sources tab.",
                  "No Sources Enabled");
        return false;
    }
    // The embedded page is held to the source check above but skips the speaker checks.
    if (IsEmbedded())
        return true;
    // Missing front speakers stop the store for these products, while the other controllers get a
    // question and may go on.
    if (product->IsHovanFamily() || product->IsTavin()) {
        if (CountSpeakers() == 0) {
            ShowError(this, "You have not inserted front speakers.\nThe settings stored would not be valid.",
                      "No Front Speakers");
            return false;
        }
        // The wiring must work out both ways; the first way that fails supplies the message, and
        // the second is then not tried.
        for (bool digital : {false, true}) {
            Util::String message;
            if (!CanWireAllSpeakers(digital, &message)) {
                ShowError(this, message.c_str(), "Speakers not Connected");
                return false;
            }
        }
    } else if (CountSpeakers() == 0) {
        // The second button, No, is the default, so pressing Enter without reading does not start
        // the store.
        const int answer = MessageBoxNoRemind("You have not inserted front speakers.\nThe settings stored may not "
                                              "be valid.\nDo you wish to store anyway?",
                                              "No Front Speakers", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        if (answer != IDYES)
            return false;
    }
    return true;
}

// Runs before the worker phase and hands its result over in chosenType and storeLabel. A refusal
// by the user leaves by ThrowCancel, so StoreSettings is not reached with half a choice.
void CStoreDialog::ChooseType()
{
    CConfigDoc* doc = CConfigDoc::GetCurrent();
    if (doc) {
        doc->UpdateProducts(true, true);
        if (!doc->CheckSpeakerLayoutChange(true))
            Util::ThrowCancel();
    }
    CProduct* product = GetProduct();
    // Stays -1 for a product without user types; StoreSettings then passes it on together with a
    // null type directory.
    chosenType = -1;
    if (!product || !product->HasTypeFlag(TypeFlags::UserTypes))
        return;

    // The product's own directory takes the types just read from the product;
    // its dealer, customer, description and profile texts are its own.
    CTypeable& types = GetProductTypes();
    if (&types != &GetTypes())
        types.CopyFrom(GetTypes(), true);
    if (IsUseTypesChecked()) {
        CChooseStoreTypeDialog choose(&types, this);
        if (choose.DoModal() != IDOK)
            Util::ThrowCancel();
        chosenType = choose.chosenType;
        storeLabel = choose.name;
        // With type 7 in use, choosing 9 renames and saves the document, while choosing 7 again
        // leaves the title alone. A negative choice names no type and skips this too.
        if (chosenType >= 0 && chosenType != types.GetCurrentType() && doc) {
            // A user type other than the one in use: the document takes its
            // name and must be saved first; a refused save keeps the old title.
            const Util::String keptTitle = doc->GetTitle();
            doc->SetTitle(storeLabel);
            if (!doc->AskSaveDocument(true)) {
                doc->SetTitle(keptTitle);
                Util::ThrowCancel();
            }
            // Set only after the save went through, so that a refused save leaves the type in use
            // as it was.
            types.SetCurrentType(chosenType);
        }
        return;
    }
    storeLabel = "User type 1";
    if (doc && !doc->GetPathName().empty()) {
        const Util::String title = doc->GetTitle();
        // The label ends before the first dot, not the last: "House.old.cfg" gives "House". A
        // title without a dot is taken whole.
        storeLabel = title.substr(0, title.find('.'));
    }
    // A type in use that lies below the user types cannot be stored to, so the first user type
    // takes its place.
    chosenType = std::max(types.GetCurrentType(), CTypeable::firstUserType);
}

void CStoreDialog::StoreSettings()
{
    CProduct* product = GetProduct();
    if (!product)
        return;
    if (product->IsKemro() || product->IsJultz())
        product->Fetch(100);
    // The image must take the items' current values before it is stored, or the product would get
    // older ones.
    WriteItemsToImage(*this, *product);
    ReportOperationLine("Storing...");
    StoreProductSettings(*product, product->HasTypeFlag(TypeFlags::UserTypes) ? &GetProductTypes() : nullptr, chosenType,
                         storeLabel, 50);
    GetProductLink().ReturnToCommandMode(kResetTimeoutMs);
}

CStoreCtrl::CStoreCtrl(CProduct* product, QWidget* mainWindow)
    : CStoreDialog(product, mainWindow, IDD_STORE_PAGE), CPropertyPageInfo(this, product)
{
    // The list holds plain pointers; the destructor takes this one out again, so that OnFinished
    // does not call a deleted page.
    StorePages().push_back(this);
}

CStoreCtrl::~CStoreCtrl()
{
    std::erase(StorePages(), this);
}

Util::String CStoreCtrl::GetInfoText() const
{
    return InfoTextFor(GetProduct());
}

Util::String CStoreCtrl::GetTitle() const
{
    return TitleFor(GetProduct());
}

Util::String CStoreCtrl::InfoTextFor(const CProduct* product)
{
    // The information bar reads mark-up: the product's name is shown as it is.
    return Util::String::Format(
        "This page is used to store settings to the %s.",
        product ? MFCUtil::CHyperlink::Escape(product->GetDefaultName()).c_str() : "product");
}

Util::String CStoreCtrl::TitleFor(const CProduct* product)
{
    return Util::String::Format("Store %s settings", product ? product->GetDefaultName().c_str() : "");
}

bool CStoreCtrl::OnEnter(int direction)
{
    // Done even when the page is then refused because its store is running.
    SetDone(true);
    if (IsRunning())
        return false;
    if (direction > 0)
        SetShowPrompt(true);
    return true;
}

bool CStoreCtrl::OnLeave(int direction)
{
    // The store writes the items' values into the image while it runs.
    if (IsRunning())
        return false;
    const unsigned style = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    // Asked only on the way forward; going back without a store is allowed. The question about a
    // failed store below is asked in both directions.
    if (direction >= 1 && !stored &&
        MessageBoxNoRemind("You have not yet performed a successful store.\nAre you sure you wish to proceed?",
                           "Proceed without Storing?", style) != IDYES)
        return false;
    if (lastStoreFailed &&
        MessageBoxNoRemind("The last store did not complete successfully.\nAre you sure you wish to proceed?",
                           "Proceed after Failed Store?", style) != IDYES)
        return false;
    return true;
}

void CStoreCtrl::NoteStore(bool failed)
{
    // Set for a failed store too: OnLeave then asks about the failure alone instead of putting
    // both questions one after the other.
    stored = true;
    lastStoreFailed = failed;
}

#include "moc_StoreDialog.cpp"
