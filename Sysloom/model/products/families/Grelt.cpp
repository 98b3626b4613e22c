/*
 * Carries a 2560-byte settings image between the unit and the program and adapts one audio setting
 * for units that are not module variants. OnFetched settles moduleVariant from the fetched unit's
 * name, and PrepareStore later reads that flag to decide whether the setting is rewritten.
 */
#include "model/products/families/Grelt.h"

#include "catalogues/Roles.h"
#include "foundation/Progress.h"
#include "model/items/Item.h"
#include "model/products/MemoryAreas.h"
#include "model/system/SpeakerWiringLinks.h"

#include <filesystem>

namespace {

constexpr std::size_t kGreltImageSize = 2560;
constexpr int kGreltSettingsOffset = 0xF8000;

}  // namespace

CGrelt::CGrelt(const CProductType* type) : CSoftKeyModel(type, kGreltImageSize) {}

void CGrelt::Fetch(int share)
{
    const unsigned start = Util::GetProgressReporter().GetLastPercent();
    CProduct::Fetch(share);
    FetchSettingsArea(*this, 0, kGreltSettingsOffset, true);
    Util::ReportProgress(start + static_cast<unsigned>(share), 100);
}

void CGrelt::OnFetched(const Util::String& storedDocument, bool /*checkSpeakers*/)
{
    CommitFetch();
    const Util::String name = GetIdentity().GetName();
    // Cleared first, so a second fetch from another unit does not keep the earlier answer; one
    // designation found anywhere in the name sets it again.
    moduleVariant = false;
    for (const char* designation : ProductRoles::GreltModuleVariantDesignations())
        if (name.find(designation) != Util::String::npos)
            moduleVariant = true;
    if (!storedDocument.empty()) {
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(storedDocument.c_str()), ignored);
    }
}

void CGrelt::CorrectApplication()
{
    CItem* application = ControllerSetting(*this, "Audio\\Application");
    if (!application)
        return;
    CItem::CPushForceValid forceValid;
    // Folds four values onto two: a 6 becomes 1 and a 7 becomes 0, while a 2 passes through
    // unchanged.
    switch (application->GetValue()) {
    case 3:
    case 6:
        application->SetValue(1);
        break;
    case 5:
    case 7:
        application->SetValue(0);
        break;
    default:
        break;
    }
}

CProduct::StoreWrites CGrelt::PrepareStore(int share)
{
    CProduct::PrepareStore(share);
    StoreSequence sequence;
    sequence.offset = kGreltSettingsOffset;
    sequence.document = FixedStoredDocumentPlace(*this);
    sequence.reportProgress = true;
    return PrepareStoreSequence(*this, sequence, share, [this] {
        // Before any fetch the flag is still true, so the application is stored as it stands.
        if (!moduleVariant)
            CorrectApplication();
    });
}
