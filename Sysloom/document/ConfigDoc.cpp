/*
 * Keeps the current document's lifetime and modified state, and empties or restarts the system it
 * stands for. The text a save would write decides whether the document is modified:
 * SetModifiedFlag(false) stores it and CompareText checks against it, while change counters only
 * tell when a new comparison is worthwhile. DeleteContents takes down products, loudspeakers,
 * system state, items and item types in that order, and OnNewDocument calls it before it registers
 * the types and creates the root again.
 */
#include "document/ConfigDoc.h"

#include "foundation/Stream.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/DynamicTypes.h"
#include "model/items/StringItemType.h"
#include "model/products/ModelRoomCorrection.h"
#include "model/products/ItemTreeView.h"
#include "model/products/MainWindow.h"
#include "model/products/MainWindowPages.h"
#include "model/products/ModelApplication.h"
#include "model/products/Product.h"
#include "model/products/ProductWatch.h"
#include "model/products/SystemState.h"
#include "model/system/Speaker.h"

namespace {

CConfigDoc* currentDocument = nullptr;

}  // namespace

CConfigDoc::CConfigDoc()
{
    currentDocument = this;
    SetModelDocument(this);
    SetModifiedFlag(false);
}

CConfigDoc::~CConfigDoc()
{
    // If a later document has become current, destroying this one must leave that registration
    // alone.
    if (currentDocument == this) {
        currentDocument = nullptr;
        SetModelDocument(nullptr);
    }
}

CConfigDoc* CConfigDoc::GetCurrent()
{
    return currentDocument;
}

CConfigDoc::ChangeStamp CConfigDoc::CurrentChanges() const
{
    return {changesNoted, CItem::GetValueWrites()};
}

bool CConfigDoc::CompareText() const
{
    const auto start = std::chrono::steady_clock::now();
    // The stamp is taken before the text is made, so a change noted during the writing leaves it
    // out of date and brings another comparison.
    comparedChanges = CurrentMarkChanges();
    const std::optional<Util::Buffer> text = ComparedText();
    // A text that could not be made, on either side, counts as a difference.
    textDiffers = !text || !savedText || *text != *savedText;
    // The title compares a later change after twenty times as long as this
    // took: a small document at once, a large one now and then.
    const auto end = std::chrono::steady_clock::now();
    // A comparison that took 50 ms puts the next one 1 second after its end.
    textRecheck = end + (end - start) * 20;
    return textDiffers;
}

bool CConfigDoc::IsModified() const
{
    // Compares at once, ignoring the waiting time that ShowsModified respects, so each call costs
    // a full writing of the document.
    return CompareText();
}

bool CConfigDoc::ShowsModified() const
{
    if (const auto due = PendingMarkComparison(); due && std::chrono::steady_clock::now() >= *due)
        CompareText();
    return textDiffers;
}

std::optional<std::chrono::steady_clock::time_point> CConfigDoc::PendingMarkComparison() const
{
    // The time returned may already have passed, which means the comparison is due now.
    if (comparedChanges == CurrentMarkChanges())
        return std::nullopt;
    return textRecheck;
}

void CConfigDoc::SetModifiedFlag(bool on)
{
    if (!on) {
        comparedChanges = CurrentMarkChanges();
        savedText = ComparedText();
        textDiffers = !savedText;
        return;
    }
    // This only makes a comparison due; a change that was put back still ends up as unmodified.
    ++changesNoted;
    // A change the user just made is shown at the title's next pass.
    textRecheck = {};
}

void CConfigDoc::KeepUnchanged(const std::function<void()>& change)
{
    // The guard needs a name to live until change returns; its destructor then stores the new text
    // as the saved one, unless the document was already modified.
    const OpenedKept kept(*this, true);
    change();
}

bool CConfigDoc::OnUpdateFileSave() const
{
    return !SystemProducts().empty() && SystemProducts().front() != nullptr;
}

void CConfigDoc::ClearAutoWiring()
{
    autoWiringDone = false;
    // Without a stamp the next settling is due even if nothing changes before it.
    settledChanges.reset();
    ResetAutoWiringDone();
}

void CConfigDoc::DeleteContents()
{
    Util::PushCurrentStream quiet(Util::GetNullStream());
    // The measurements and profiles read with the document go with it.
    GetModelRoomCorrection().Reset();
    // Whatever holds a product lets go of it while the whole system stands.
    for (const CProduct* product : Util::Vector<CProduct*>(SystemProducts()))
        if (product)
            CProductWatch::TellGoing(*product);
    for (const auto& place : SpeakerTable())
        for (const CProduct* speaker : place)
            if (speaker)
                CProductWatch::TellGoing(*speaker);
    // Deleting the controller deletes every loudspeaker and every other
    // product; whatever a damaged system left goes after it.
    Util::Vector<CProduct*>& products = SystemProducts();
    if (!products.empty()) {
        if (products.front())
            CProduct::Destroy(products.front());
        else
            products.erase(products.begin());
    }
    // products refers to the live list, so the loop ends only because destroying a product takes
    // it out of that list; null entries are popped by hand.
    while (!products.empty()) {
        CProduct* last = products.back();
        if (last)
            CProduct::Destroy(last);
        else
            products.pop_back();
    }
    for (auto& place : SpeakerTable())
        for (CProduct*& speaker : place) {
            // The place is emptied first, so that nothing running during the destruction finds the
            // dying loudspeaker in the table.
            CProduct* doomed = speaker;
            speaker = nullptr;
            CProduct::Destroy(doomed);
        }
    GetSystemState().Reset();
    if (CItem* root = CItem::GetRoot()) {
        // The tree view lets go of the root while it still exists.
        GetItemTreeView().RemoveFromItemTree(*root);
        CItem::DeleteRoot();
    }
    CItemType::ClearRegistry();
}

bool CConfigDoc::OnNewDocument()
{
    IItemTreeView& tree = GetItemTreeView();
    IMainWindowPages& pages = GetMainWindowPages();
    pages.SetDisplayMode(0);
    if (pages.IsProductsPageDone())
        pages.ShowProductsPage();
    ResetRoomCorrection();
    // A running auto-wiring keeps its own state when it passes through here.
    if (!autoWiringRunning)
        ClearAutoWiring();

    CWaitCursor wait;
    DeleteContents();
    pathName.clear();
    SetModifiedFlag(false);
    roomCorrectionReset = true;
    speakerLayout = {};
    title = "Untitled";
    CItemType::RegisterBuiltInTypes();
    InstallDynamicTypeRules();
    CItem* root = CItem::CreateRoot("Products");
    tree.AddToItemTree(*root);
    bool referencesFound = true;
    // CheckReferences stands left of the &&, so the remaining items are still checked after one
    // has failed.
    for (CItem* item = root; item; item = item->Next())
        referencesFound = item->CheckReferences() && referencesFound;

    for (int key = 0; key < kSourceKeyCount; ++key)
        CProduct::UpdateSourceItems(key, false);
    return referencesFound;
}

void CConfigDoc::OnCloseDocument()
{
    Util::PushCurrentStream quiet(Util::GetNullStream());
    DeleteContents();
    GetMainWindow().DestroyMainWindow();
}

int CConfigDoc::CountProducts() const
{
    int count = 0;
    for (const CProduct* product : SystemProducts())
        if (product && !product->IsSpeaker())
            ++count;
    return count;
}

// Null entries and loudspeakers are skipped; the candidate lists hold this count against
// kSourceKeyCount.
int CConfigDoc::CountSourceProducts() const
{
    int count = 0;
    for (const CProduct* product : SystemProducts())
        if (product && !product->IsSpeaker() && product->GetSourceIndex() != kNoSourceKey)
            ++count;
    return count;
}

CStringItemType* CConfigDoc::GetSourceLegendType() const
{
    auto* type = dynamic_cast<CStringItemType*>(CItemType::Find("Source Legend"));
    // The lookup depends on the registered built-in types, so it fails between DeleteContents and
    // their registration in OnNewDocument.
    Util::Check(type != nullptr);
    return type;
}
