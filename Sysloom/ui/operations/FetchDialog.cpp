/*
 * Carries out a fetch from the connected product, step by step, and undoes it when it fails. The
 * identified type decides which product object receives the data; the type chosen by the user then
 * steers both the reading of the stored document and the reading of the settings, and the results
 * are applied to the items last. Steps report failure or cancelling by throwing. Before anything
 * is removed from the system a snapshot is taken, and OnFinished restores from it after a failed
 * run, so the temporary files must last until then.
 */
#include "ui/operations/FetchDialog.h"

#include "document/ConfigDoc.h"
#include "ui/operations/ChooseFetchTypeDialog.h"
#include "ui/operations/ChooseSerialPort.h"
#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Stream.h"
#include "foundation/XML.h"
#include "model/items/Item.h"
#include "model/products/ModelDocument.h"
#include "model/products/DiagramView.h"
#include "model/products/MainWindow.h"
#include "model/products/MainWindowPages.h"
#include "model/products/ModelApplication.h"
#include "model/products/OperationDialogs.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/products/Typeable.h"
#include "model/system/CardContainer.h"
#include "model/system/SpeakerType.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/MessageBox.h"

#include <QLabel>

#include <algorithm>

using namespace MFCUtil;

namespace {

// The last page reached that a stored document names, when it names one.
std::optional<int> ReadLastPage(const Util::String& file)
{
    // Gives no page when there is no current document to load the file with, or when loading or
    // reading it throws.
    try {
        Util::XMLDoc document;
        if (CConfigDoc* doc = CConfigDoc::GetCurrent())
            doc->LoadXMLFile(document, file);
        else
            return std::nullopt;
        return CConfigDoc::ReadLastPage(document.GetRoot());
    } catch (...) {
        // A damaged stored document does not stop the fetch.
    }
    return std::nullopt;
}

}  // namespace

// Without a product given, the fetch starts from whatever is connected. It counts as a
// first-product fetch, which replaces the system, only while the system has at most one
// communicating product. A stored document is wanted for a controller or a product still unknown.
CFetchDialog::CFetchDialog(CProduct* product, QWidget* parent, const Util::String& portName)
    : CFetchStoreDialog(product, ChooseTemplate(product), parent, "Fetch",
                        !product || product->HasTypeFlag(TypeFlags::UserTypes)),
      firstProduct(!product && CountCommsProducts() <= 1),
      storedDocumentWanted(!product || product->IsController())
{
    {
        // The scan is stopped before TakePort claims the port. The block ends the wait cursor
        // before the port chooser can open.
        CWaitCursor wait;
        GetModelApplication().StopPortScan();
    }
    // A port named by the caller wins. The chooser is consulted only for a first-product fetch
    // while the document has no port.
    if (!portName.empty()) {
        GetModelDocument().SetCommPort(portName);
    } else if (firstProduct && GetModelDocument().GetCommPort().empty()) {
        CChooseSerialPort chooser(this);
        if (chooser.DoModal() == IDOK)
            GetModelDocument().SetCommPort(chooser.GetPortName());
    }
    TakePort();
}

CFetchDialog::~CFetchDialog()
{
    // Covers a dialog that goes away without its run having reached OnFinished.
    DeleteTemporaryFiles();
}

bool CFetchDialog::OnInitDialog()
{
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(this, IDC_CHOOSER_LABEL)))
        label->setText(QStringLiteral("&Fetch from:"));
    return CFetchStoreDialog::OnInitDialog();
}

bool CFetchDialog::Start(int phase)
{
    if (RefusedByAnotherOperation())
        return false;
    // Clears what an earlier run left, but only once this one is allowed. A leftover snapshot
    // would make KeepSystem return early, and a failure would then restore an outdated system.
    DeleteTemporaryFiles();
    return CFetchStoreDialog::Start(phase);
}

void CFetchDialog::IdentifyProduct()
{
    ReportOperationLine("Fetching product information...");
    identifiedType = FindProductTypeByIdentity(GetProductLink().GetProductID());
    // Reset for each run, so that TakeTypesRead never hands on a directory from an earlier one.
    typesRead = false;
    if (identifiedType && identifiedType->HasFlag(TypeFlags::UserTypes) && !identifiedType->IsKemro()) {
        GetTypes().ReadTypeDirectoryMovingTheBar(&currentType, true);
        typesRead = true;
    }
}

void CFetchDialog::PrepareProduct()
{
    // 1. Only a controller starts a system.
    if (!GetFirstProduct()) {
        if (!identifiedType)
            throw Util::Exception("The connected product is not one this program knows.");
        if (!ControlsASystem(*identifiedType)) {
            const Util::String name = CProductType::GetName(identifiedType);
            throw Util::Exception(Util::String::Format("You cannot insert an Orvane %s as a controller.\nFirst insert "
                                                       "a controller and then fetch from the %s\n",
                                                       name.c_str(), name.c_str())
                                      .c_str());
        }
    }

    // 2. The type to fetch.
    chosenType = -1;
    // The question is put only when the product stores user types and the box for using them is
    // checked; otherwise chosenType stays -1, the current settings. Cancelling it ends the whole
    // fetch.
    if (identifiedType && identifiedType->HasFlag(TypeFlags::UserTypes) && GetTypes().GetStoredCount() > 0 &&
        IsUseTypesChecked()) {
        CChooseFetchTypeDialog choose(&GetTypes(), currentType, this);
        if (choose.DoModal() != IDOK)
            Util::ThrowCancel();
        chosenType = choose.chosenType;
    }

    CProduct* product = GetProduct();
    // Any of the three removals below (other products, removable cards, the first product) needs
    // the snapshot, so it is taken before the first of them.
    const bool clearsOthers = product && product->IsController();
    CCardContainer* cards = product ? product->GetCardContainer() : nullptr;
    if (clearsOthers || cards || firstProduct)
        KeepSystem();

    // 3. A controller's fetch brings the whole system: the other products go.
    if (clearsOthers) {
        Util::Vector<CProduct*>& products = SystemProducts();
        // Counts down because Destroy shrinks the list, possibly by more than one entry. If
        // destroying index 5 of six leaves three, indexes 4 and 3 are past the end and skipped,
        // and the loop goes on at 2. Loudspeakers and products of the same unit stay.
        for (std::size_t index = products.size(); index-- > 0;) {
            CProduct* other = index < products.size() ? products[index] : nullptr;
            if (other && other != product && !other->IsSpeaker() && !CProduct::IsSameUnit(other, product))
                CProduct::Destroy(other);
        }
        CProduct* first = GetFirstProduct();
        if (auto* firstTypes = first && first->HasTypeFlag(TypeFlags::UserTypes) ? dynamic_cast<CTypeable*>(first) : nullptr)
            firstTypes->ResetRoomProfiles();
    }
    // 4. Cards are detected anew.
    if (cards)
        cards->RemoveRemovableCards();
    // 5. A first-product fetch replaces the system.
    if (firstProduct) {
        if (CProduct* first = GetFirstProduct())
            CProduct::Destroy(first);
        // Without a product, step 6 creates one of the identified type.
        SetProduct(nullptr);
    }
    // 6. The product for what was identified.
    if (!GetProduct()) {
        CProduct* made = CProduct::Create(identifiedType, false, false);
        if (!made)
            throw Util::Exception(Util::String::Format("The %s could not be inserted.",
                                                       CProductType::GetName(identifiedType).c_str())
                                      .c_str());
        // Remembered so that PutSystemBack can remove it when there is no snapshot to restore.
        createdProduct = made;
        SetProduct(made);
    }
    // 7.
    activateWindow();
}

void CFetchDialog::ReadStoredFile()
{
    useStoredDocument = storedDocumentWanted;
    if (!useStoredDocument)
        return;
    // Yields the name of a temporary file, which DeleteTemporaryFiles removes later; an empty name
    // means the product supplied no document, and the fetch goes on without it.
    storedDocument = GetProduct()->ReadStoredConfigFile(chosenType);
    useStoredDocument = !storedDocument.empty();
}

void CFetchDialog::FocusStep()
{
    activateWindow();
}

void CFetchDialog::ReadSettings()
{
    CProduct* product = GetProduct();
    if (product) {
        // What the fetch reads waits in the product's scratch; the items take
        // it on the user-interface thread (OnFetched). A fetch that fails
        // leaves nothing behind for a later one to commit.
        try {
            // The user type is fetched ahead of the other settings; -1 asks for the current
            // settings.
            if (product->HasTypeFlag(TypeFlags::UserTypes) && !product->IsKemro())
                GetProductTypes().FetchType(chosenType);
            product->Fetch(50);
        } catch (...) {
            product->DiscardFetch();
            throw;
        }
    }
    // The link is closed before the cards are looked for. Whether the product answers afterwards
    // matters only when it has a card container and the link is not simulated.
    const bool answering = GetProductLink().CloseLink(false);
    CCardContainer* cards = product && !GetProductLink().IsSimulating() ? product->GetCardContainer() : nullptr;
    if (!cards)
        return;
    // The user was told to switch the product off and on: it is not waited
    // for, and the fetch ends as a detection that cannot reach it would.
    if (!answering)
        throw Util::Exception(Util::String::Format("The cards in the %s could not be detected: the product did not "
                                                   "return from its maintenance mode.",
                                                   product->GetDefaultName().c_str())
                                  .c_str());
    cards->DetectCards();
}

void CFetchDialog::ApplyFetched()
{
    CWaitCursor wait;
    CProduct* product = GetProduct();
    if (!product)
        return;
    const Util::String name = product->GetDefaultName();

    // 1.
    if (useStoredDocument) {
        CItem* guiSet = product->GetItem("GUI-set");
        if (guiSet && guiSet->GetValue() == 0) {
            const Util::String text = Util::String::Format(
                "Either the %s has been retyped since last set up using the Configuration Program\n"
                "or this is the first time this version of the Configuration Program has been used with it.\n\n"
                "Do you wish to discard the information previously stored by the Configuration Program?\n\n"
                "If you choose Yes, the Configuration Program will load settings from the %s based\n"
                "only on the settings made by typing and from the front panel.\n"
                "If you choose no, it will attempt to merge information previously saved to the product.",
                name.c_str(), name.c_str());
            // Yes drops the stored document, so OnFetched gets an empty name; No keeps it for
            // merging; closing the question without an answer cancels the fetch.
            const int answer = MessageBoxNoRemind(text.c_str(), "Discard Previously Stored Information",
                                                  MB_YESNO | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                Util::ThrowCancel();
            if (answer == IDYES)
                useStoredDocument = false;
        }
    }
    // The stored document goes with the product's hook; the pages it reached
    // are read first.
    const std::optional<int> lastPage = storedDocument.empty() ? std::nullopt : ReadLastPage(storedDocument);

    // 2.
    product->OnFetched(useStoredDocument ? storedDocument : Util::String(), true);

    // 3. Not where no loudspeaker can stand: its dialog could only fail the
    // fetch.
    if (product->IsController() && !product->IsKemro() && !product->IsJultz() &&
        !SpeakerTable()[CSpeakerType::FrontLeft][0] &&
        GetOperationDialogs().OffersSpeakersAt(CSpeakerType::FrontLeft)) {
        const Util::String text = Util::String::Format(
            "The type of speakers connected to the %s are as yet unknown.\nWould you like to specify the speakers now?",
            name.c_str());
        if (MessageBoxNoRemind(text.c_str(), "Connect Speakers", MB_YESNO | MB_ICONQUESTION) == IDYES)
            GetOperationDialogs().RunInsertSpeakerDialog(CSpeakerType::FrontLeft);
    }
    // 4. to 7.
    IDiagramView& diagram = GetDiagramView();
    IMainWindowPages& pages = GetMainWindowPages();
    GetModelDocument().OnSystemChanged();
    if (diagram.GetViewOption(ViewOption::AudioSource) && GetMainWindow().GetAutoAutoPosition())
        diagram.AutoArrange();
    // Reached only when nothing above threw, so a cancelled or failed fetch does not get this far.
    product->SetFetched(true);
    if (product->HasTypeFlag(TypeFlags::MakersProduct)) {
        product->AddTasks();
        pages.SortPages();
        pages.ShowProductsPage();
    }
    // 8.
    if (lastPage)
        pages.SetPagesDone(*lastPage);
}

// Saves the system at most once per run: a snapshot already held is kept, since it shows the state
// before the first change.
void CFetchDialog::KeepSystem()
{
    CConfigDoc* doc = CConfigDoc::GetCurrent();
    if (!doc || !snapshot.empty())
        return;
    const Util::Vector<CProduct*>& products = SystemProducts();
    // The dialog's product is remembered by its position, which PutSystemBack looks up again in
    // the restored list; with no product the position stays unset.
    const auto found = std::find(products.begin(), products.end(), GetProduct());
    productIndex.reset();
    if (GetProduct() && found != products.end())
        productIndex = static_cast<std::size_t>(found - products.begin());
    snapshot = doc->SaveSnapshot();
    KeepKnownDirectories();
}

// Keeps copies of the type directories already read, each with its product's position and type and
// the type in use, to be laid over the restored products.
void CFetchDialog::KeepKnownDirectories()
{
    knownDirectories.clear();
    const Util::Vector<CProduct*>& products = SystemProducts();
    for (std::size_t index = 0; index < products.size(); ++index) {
        const auto* own = dynamic_cast<const CTypeable*>(products[index]);
        if (!own || !own->IsDirectoryRead())
            continue;
        // A free-standing copy, so it survives when its product is destroyed.
        auto copy = std::make_unique<CTypeable>(nullptr);
        copy->CopyFrom(*own, false);
        knownDirectories.push_back({index, products[index]->GetProductType(), std::move(copy), own->GetCurrentType()});
    }
}

void CFetchDialog::GiveBackKnownDirectories()
{
    const Util::Vector<CProduct*>& products = SystemProducts();
    for (const KnownDirectory& known : knownDirectories) {
        // Position and product type must both match; a copy that fits no restored product is
        // dropped.
        CProduct* product = known.index < products.size() ? products[known.index] : nullptr;
        if (auto* own = dynamic_cast<CTypeable*>(product); own && product->GetProductType() == known.type) {
            own->CopyFrom(*known.copy, false);
            own->SetCurrentType(known.typeInUse);
        }
    }
    knownDirectories.clear();
}

void CFetchDialog::TakeTypesRead()
{
    // A fetch of the first product leaves the dialog without one once the
    // system is put back: the product it read from is the system's first.
    CProduct* product = GetProduct();
    if (!product && firstProduct)
        product = GetFirstProduct();
    // The directory read in this run is handed on only to a product of the identified type, so
    // that a different product never receives foreign types.
    auto* own = dynamic_cast<CTypeable*>(product);
    if (!typesRead || !own || product->GetProductType() != identifiedType)
        return;
    own->CopyFrom(GetTypes(), true);
    own->SetCurrentType(currentType);
}

void CFetchDialog::PutSystemBack()
{
    CConfigDoc* doc = CConfigDoc::GetCurrent();
    if (doc && !snapshot.empty()) {
        // Let go before the restore, so the dialog holds no pointer to a product the restore may
        // replace.
        SetProduct(nullptr);
        doc->RestoreSnapshot(snapshot);
        GiveBackKnownDirectories();
        const Util::Vector<CProduct*>& products = SystemProducts();
        // A first-product fetch stays without a product here, as it began; otherwise the product
        // at the remembered position is taken up again.
        if (!firstProduct && productIndex && *productIndex < products.size())
            SetProduct(products[*productIndex]);
    } else if (createdProduct) {
        // Without a kept system, the product the fetch made goes again.
        if (GetProduct() == createdProduct)
            SetProduct(nullptr);
        CProduct::Destroy(createdProduct);
    }
    createdProduct = nullptr;
}

void CFetchDialog::OnFinished()
{
    CFetchStoreDialog::OnFinished();
    if (RunFailed()) {
        // The order matters: restoring also gives back the older directories, so the one just read
        // has to follow or it would be overwritten.
        PutSystemBack();
        TakeTypesRead();
    }
    // After a successful run the product belongs to the system, so only the note of it is dropped.
    createdProduct = nullptr;
    // Comes last because PutSystemBack still needs the snapshot.
    DeleteTemporaryFiles();
}

void CFetchDialog::DeleteTemporaryFiles()
{
    if (!storedDocument.empty()) {
        Util::FileName(storedDocument).Delete();
        storedDocument.clear();
    }
    // The names are cleared along with the files, so repeated calls from Start, OnFinished and the
    // destructor do not delete the same file twice.
    CConfigDoc::DeleteSnapshot(snapshot);
    snapshot.clear();
    knownDirectories.clear();
}

#include "moc_FetchDialog.cpp"
