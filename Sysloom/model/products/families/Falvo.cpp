/*
 * Runs a product that carries its tuner as a second product and can serve as controller or as
 * source. Insertion or defaults create the tuner part, and SetTunerProduct ties it to this
 * product. After a fetch, the application setting is checked against the product's role before
 * anything is committed; then the tuner gets its source key and, on a controller, the speakers are
 * made to fit the application.
 */
#include "model/products/families/Falvo.h"

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/items/IntegerItem.h"
#include "model/items/Item.h"
#include "model/products/MemoryAreas.h"
#include "model/products/ModelPrompt.h"
#include "model/products/DiagramWindows.h"
#include "model/products/ProductWatch.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerWiringLinks.h"

#include <filesystem>
#include <strings.h>

namespace {

constexpr int kFalvoTunerInput = 8;
constexpr int kFalvoSameUnitCommsType = 10;
constexpr int kNoApplication = -1;
constexpr int kSurround = 4;

const char* const kApplicationNames[] = {"Two-channel analogue", "Aux", "Two-channel digital",
                                         "Multi-channel digital", "Surround", "Multi-channel analogue"};

bool IsControllerApplication(int application)
{
    return application == 0 || application == 2 || application == kSurround;
}

// An application without a name is shown as its number, so 7 gives "7".
Util::String ApplicationName(int application)
{
    if (application >= 0 && application < static_cast<int>(std::size(kApplicationNames)))
        return kApplicationNames[application];
    return Util::String::Format("%d", application);
}

int TunerInputValue(const CProduct& falvo, int key)
{
    const CIntegerItem* input = falvo.GetInputLabel(key, ConnectionKind::AudioMask);
    // The -1 for a missing label cannot equal the tuner input, so such a key is never taken for
    // the tuner's.
    return input ? input->GetValue() : -1;
}

}  // namespace

CFalvo::CFalvo(const CProductType* type) : CSoftKeyModel(type)
{
    CItem::CPushForceValid forceValid;
    CItem* root = GetRootItem();
    // A first value from the product type; OnFetched replaces it with what the fetched identity
    // says.
    if (CItem* dab = root ? root->Find("Tuner\\DAB Tuner") : nullptr)
        dab->SetValue(HasTypeFlag(TypeFlags::DabTuner) ? 1 : 0);
}

void CFalvo::TearDown()
{
    if (!IsController() && tunerPart) {
        CProduct* tuner = tunerPart;
        // The pointer is cleared before the tuner is destroyed, so code running during the
        // destruction does not find it here.
        tunerPart = nullptr;
        Destroy(tuner);
    }
    CQuenra::TearDown();
}

// Makes a product the tuner part: hides its window if it has one, marks it as a sub-unit and sets
// the comms type of its source folder. Null merely forgets the current part without destroying it,
// and the same product again changes nothing.
void CFalvo::SetTunerProduct(CProduct* product, bool deletePrevious)
{
    if (product == tunerPart)
        return;
    if (!product) {
        tunerPart = nullptr;
        return;
    }
    if (deletePrevious && tunerPart) {
        CProduct* previous = tunerPart;
        tunerPart = nullptr;
        Destroy(previous);
    }
    tunerPart = product;
    IDiagramWindows& shell = GetDiagramWindows();
    if (shell.HasProductWindow(*product))
        shell.ShowProductWindow(*product, false);
    product->SetSubUnit(true);
    const int key = product->GetSourceIndex();
    CItem* folder = key != kNoSourceKey ? GetSourceFolder(key) : nullptr;
    if (CItem* commsType = folder ? folder->Find("Comms type") : nullptr)
        commsType->SetValue(kFalvoSameUnitCommsType);
}

bool CFalvo::OnInserted(int key, Util::String legend)
{
    // The Falvo's own key is held while the tuner part looks for one.
    SystemSource* held = key != kNoSourceKey && key >= 0 && key < kSourceKeyCount ? &SystemSources()[key] : nullptr;
    if (held) {
        held->used = true;
        held->product = this;
    }
    if (CProduct* tuner = Create(ProductRoles::FalvoTuner(), true, true)) {
        SetTunerProduct(tuner, false);
        // The input label of the key the tuner received is set to the tuner input, which is the
        // value AssignTunerSource later searches for.
        const int tunerKey = tuner->GetSourceIndex();
        if (tunerKey != kNoSourceKey)
            if (CIntegerItem* input = GetInputLabel(tunerKey, ConnectionKind::AudioMask))
                input->SetValue(kFalvoTunerInput);
    }
    // The key is freed again before the base class inserts this product under it.
    if (held) {
        held->used = false;
        held->product = nullptr;
    }
    // The base insertion may end with this object destroyed. The watch lives on the stack, so it
    // can be asked without touching a member, and the method leaves at once if the object is gone.
    const CProductWatch watch(this);
    const bool inserted = CProduct::OnInserted(key, legend);
    if (watch.IsGone())
        return false;
    if (IsController() && !IsFetched())
        GetModelPrompt().RunInsertDialog(IsIstrel() ? InsertDialog::Istrel : InsertDialog::Falvo, *this);
    return inserted;
}

void CFalvo::ApplyDefaults(bool save, bool updateConnections)
{
    CQuenra::ApplyDefaults(save, updateConnections);
    // Creates a tuner only where none exists, so applying defaults again keeps the present one.
    if (!tunerPart)
        if (CProduct* tuner = Create(ProductRoles::FalvoTuner(), false, true))
            SetTunerProduct(tuner, true);
}

CProduct::StoreWrites CFalvo::PrepareStore(int share)
{
    StoreSequence sequence;
    sequence.offset = 0xF8000;
    sequence.document = FixedStoredDocumentPlace(*this);
    return PrepareStoreSequence(*this, sequence, share);
}

// Returns the application the fetched image holds, or -1 if the model has no such setting, in
// which case the role is not checked. It throws when the application does not suit the product's
// role and the user cannot or does not accept that.
int CFalvo::CheckFetchedApplication()
{
    // Where the model keeps it: below a top-level folder, else at the root.
    CItem* item = ControllerSetting(*this, "Audio\\Application");
    if (!item)
        return kNoApplication;
    // The fetched value, before the fetch is taken over.
    Util::Buffer& image = GetImage();
    const Util::Buffer* fetched = GetFetchedImage();
    Util::Buffer kept;
    // The item reads from the current image, so the fetched one is put in its place for a moment.
    // Afterwards the old image returns and the item is read again, which leaves both as before the
    // commit.
    if (fetched && fetched->size() == image.size()) {
        kept = image;
        image = *fetched;
    }
    item->ReadFromImage();
    const int application = item->GetValue();
    if (!kept.empty()) {
        image = kept;
        item->ReadFromImage();
    }

    const Util::String name = GetDefaultName();
    // A controller application on a product that is not the controller is refused outright. The
    // opposite case below is a question with No as the default button, and any answer but Yes
    // cancels the fetch.
    if (IsControllerApplication(application) && !IsController())
        throw Util::Exception(
            Util::String::Format("The %s from which you are fetching is configured for use as a controller.\n"
                                 "If you wish to use the %s as a controller you should insert it into the system "
                                 "as the first product.",
                                 name.c_str(), name.c_str())
                .c_str());
    if (!IsControllerApplication(application) && IsController()) {
        const Util::String text = Util::String::Format(
            "The %s from which you are fetching is configured for use as a source.\n"
            "If you wish to use the %s as a source you should first insert a controller into the system.\n"
            "Are you sure you wish to continue?",
            name.c_str(), name.c_str());
        if (GetModelPrompt().Ask(text, name, WinUtil::MB_YESNO | WinUtil::MB_ICONQUESTION | WinUtil::MB_DEFBUTTON2) !=
            WinUtil::IDYES)
            Util::ThrowCancel();
    }
    return application;
}

void CFalvo::OnFetched(const Util::String& storedDocument, bool checkSpeakers)
{
    CItem::CPushForceValid forceValid;
    int application = kNoApplication;
    try {
        application = CheckFetchedApplication();
    } catch (...) {
        // A refused fetch changes nothing and leaves no stored copy behind.
        DiscardFetch();
        // An error while removing the file is ignored, so that the original exception is the one
        // that reaches the caller.
        if (!storedDocument.empty()) {
            std::error_code ignored;
            std::filesystem::remove(std::filesystem::path(storedDocument.c_str()), ignored);
        }
        throw;
    }
    CommitFetch();
    // Surround speakers go before the shared hook runs; the remaining speakers are fitted after
    // it.
    if (IsController())
        RemoveSurroundSpeakers(application);
    CProduct::OnFetched(storedDocument, checkSpeakers);
    AssignTunerSource();
    if (IsController())
        FitSpeakersToApplication(application);
    CItem* root = GetRootItem();
    if (CItem* dab = root ? root->Find("Tuner\\DAB Tuner") : nullptr)
        dab->SetValue(strcasecmp(GetIdentity().GetProperty("Tuner").c_str(), "DAB") == 0 ? 1 : 0);
}

void CFalvo::RemoveSurroundSpeakers(int application)
{
    // Nothing is removed for the surround application or when the application is unknown. Empty
    // places in the table pass the cast as null and are skipped.
    if (application == kNoApplication || application == kSurround)
        return;
    for (auto& place : SpeakerTable())
        for (CProduct* product : place)
            if (const auto* speaker = dynamic_cast<CSpeaker*>(product); speaker && speaker->IsSurround())
                Destroy(product);
}

void CFalvo::AssignTunerSource()
{
    for (int key = 0; key < kSourceKeyCount; ++key) {
        // The first used key whose label selects the tuner input gets the tuner, and the search
        // ends there.
        if (!SystemSources()[key].used || TunerInputValue(*this, key) != kFalvoTunerInput)
            continue;
        CProduct* current = GetPexilKeyProduct(key);
        // Only a product of the default type gives way on that key; one of another type stays.
        if (current && current != tunerPart && current->GetProductType() == CProductType::GetDefault())
            Destroy(current);
        if (tunerPart)
            tunerPart->AssignKeyLegend(key);
        return;
    }
}

// Removes speakers that do not suit the application and replaces front ones. For application 2
// with an analogue front pair and a centre speaker, the front pair becomes Veltra and the centre
// is removed.
void CFalvo::FitSpeakersToApplication(int application)
{
    if (application == kNoApplication)
        return;
    bool adjusted = false;
    for (int position = 0; position < kSpeakerPositionCount; ++position) {
        for (int column = 0; column < 2; ++column) {
            CProduct* speaker = SpeakerTable()[position][column];
            if (!speaker)
                continue;
            const bool front = position == CSpeakerType::FrontLeft || position == CSpeakerType::FrontRight;
            bool remove = false;
            const char* replacement = nullptr;
            // Places other than front left and right survive only with the surround application,
            // and they get no replacement.
            if (!front) {
                remove = application != kSurround;
            } else if (application == 0) {
                remove = static_cast<CSpeaker*>(speaker)->HasDigitalInputConnected();
                replacement = "Analogue [active]";
            } else if (application == 1 || application == 2) {
                remove = speaker->HasTypeFlag(SpeakerTypeFlags::Analogue);
                replacement = "Veltra";
            }
            if (!remove)
                continue;
            Destroy(speaker);
            adjusted = true;
            // If the replacement type cannot be found, the place stays empty and the change is
            // still reported.
            if (replacement)
                if (const CSpeakerType* type = CSpeakerType::Find(replacement, false))
                    InsertSpeaker(type, position, true, true);
        }
    }
    // One warning covers all changes, however many speakers were involved.
    if (adjusted)
        Util::ReportWarning(Util::String::Format("The speakers have been adjusted to fit the application type (%s)",
                                                 ApplicationName(application).c_str())
                                .c_str());
}
