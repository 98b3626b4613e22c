/*
 * Writes the filter block and the directory into the connected controller. StoreProfiles first
 * runs its checks and makes both buffers in memory, and only then takes one of two write paths,
 * depending on the product's class. StoreProfilesUnlessRefused wraps it for callers that should
 * carry on with a warning when the installed image is a placeholder.
 */
#include "roomcorrection/ProfileStore.h"

#include "roomcorrection/FixedImage.h"
#include "roomcorrection/Profile.h"

#include "model/products/Product.h"
#include "model/products/ProductClass.h"
#include "model/products/ProductLink.h"
#include "model/products/Typeable.h"

#include "foundation/Exception.h"
#include "foundation/Progress.h"
#include "foundation/Stream.h"

#include <algorithm>
#include <span>

namespace Tulme {

namespace {

constexpr int blockOffset = 0x18000;
constexpr int hovanBlockArea = 10;
constexpr int blockArea = 5;
constexpr int directoryArea = 0;
constexpr int directoryAddress = 0x50000;
constexpr int directorySegment = 8;

bool IsPlaceholderInstalled()
{
    try {
        return IsPlaceholderImage(ReadFixedImage());
    } catch (const Util::Exception&) {
        // A missing image refuses the block itself, with its own message.
        return false;
    }
}

}  // namespace

// A refusal takes all three conditions together: an identified product, a real link and the
// placeholder image. An unreadable image gives no refusal here.
Util::String ProfileStoreRefusal(bool settingsWritten)
{
    if (!GetProductLink().GetProductID().IsIdentified() || GetProductLink().IsSimulating() ||
        !IsPlaceholderInstalled())
        return {};
    Util::String refusal = "The room correction profiles cannot be stored: this installation of the Configuration "
                           "Program lacks the product's room correction image. The measurements and profiles stay in "
                           "the document";
    return refusal + (settingsWritten ? "." : "; nothing was written to the product.");
}

const char* const profilesLeftOutText =
    "The product's settings were stored without the room correction profiles: this installation of the Configuration "
    "Program lacks the product's room correction image.";

void StoreProfiles(int progressShare)
{
    // Read before any step is reported, so that the share is added to where the progress stood on
    // entry.
    const unsigned base = Util::GetProgressReporter().GetLastPercent();
    CProduct* product = GetFirstProduct();
    auto* controller = dynamic_cast<CTypeable*>(product);
    if (!controller)
        throw Util::Exception("There is no controller to store the room correction profiles into.");
    // Here too many profiles are an error, where the block alone would leave out the excess with a
    // warning: with 14 the message asks for 2 to be deleted.
    if (CProfile::GetCount() > CProfile::maxStoredProfiles)
        throw Util::Exception(Util::String::Format("The product holds at most %d room correction profiles. Delete %d "
                                                   "of them before storing.",
                                                   CProfile::maxStoredProfiles,
                                                   CProfile::GetCount() - CProfile::maxStoredProfiles)
                                  .c_str());
    const Util::String refusal = ProfileStoreRefusal();
    if (!refusal.empty())
        throw Util::Exception(refusal.c_str());
    Util::Buffer block;
    // False means that there are no filters to store. The directory is still written then, so the
    // product learns the profiles' names.
    const bool hasBlock = CProfile::MakeBlock(block);
    const Util::Buffer directory = CProfile::MakeDirectory();

    Util::ReportStep("Storing profiles...");
    if (hasBlock)
        Util::ReportStep("Storing room correction profile data...");
    IProductLink& link = GetProductLink();
    if (product->IsOfClass(ProductClass::Hovan)) {
        // The directory lives in the stored-type region, which is rewritten
        // whole: the block goes in once everything there was read and
        // checked, held with the rewrite.
        controller->RewriteProfileBlock(std::span<const unsigned char, CProfile::directorySize>(directory.data(),
                                                                                               directory.size()),
                                        [&] {
                                            if (hasBlock)
                                                link.WriteBuffer(hovanBlockArea, blockOffset, block, nullptr);
                                        });
    } else {
        // The block and the directory go in whole: a Stop waits for both.
        const StoreHold hold(link);
        // The block goes first: if writing it throws, the old directory has not been touched yet.
        if (hasBlock)
            link.WriteBuffer(blockArea, blockOffset, block, nullptr);
        if (link.IsSimulating()) {
            // The simulated product's flash begins at its type directory,
            // whose profile block its Fetch reads the directory from.
            link.WriteBuffer(directoryArea, CTypeable::GetDirectoryAddress() + CTypeable::profileBlockOffset,
                             directory, nullptr);
        } else {
            // Flash has to be erased before it can take new data, so the segment is cleared just
            // before the directory goes in.
            link.EraseSegments(directoryArea, Util::Vector<int>{directorySegment});
            link.WriteBuffer(directoryArea, directoryAddress, directory, nullptr);
        }
        // The record in memory follows only after the writes, so a write that throws leaves it as
        // it was.
        std::copy(directory.begin(), directory.end(), controller->GetProfileBlock().begin());
    }
    // Capped at 100: a base of 90 with a share of 15 reports 100.
    Util::ReportProgress(std::min(100u, base + unsigned(progressShare)), 100);
}

// Only the refusal becomes a warning, and the progress then stays where it was. Other failures,
// such as too many profiles or a filter out of range, still throw from StoreProfiles.
void StoreProfilesUnlessRefused(int progressShare, bool settingsWritten)
{
    if (const Util::String refusal = ProfileStoreRefusal(settingsWritten); !refusal.empty()) {
        Util::ReportWarning(refusal.c_str());
        return;
    }
    StoreProfiles(progressShare);
}

}  // namespace Tulme
