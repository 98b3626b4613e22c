// The room-correction block the controller's flash receives: the fixed image,
// then one record per stored profile with its filters, a fill record and the
// table of profile offsets that ends exactly at the top of the profile area.
// Every value is a 24-bit word, most significant byte first.

#include "roomcorrection/Profile.h"

#include "roomcorrection/Biquad.h"
#include "roomcorrection/FixedImage.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/ModeIdentification.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"

#include <algorithm>
#include <cmath>

namespace Tulme {

namespace {

constexpr std::uint32_t areaStart = 0x070000;
// A word takes three bytes, so this one fills 0x07FFFD to 0x07FFFF.
constexpr std::uint32_t offsetTableEnd = 0x07FFFD;  // the last word of the area
constexpr int areaSize = 0x10000;
// Two words before the image and three after it take 15 bytes, which leaves 834 for the image;
// with an image of another size the length check at the end of Fill throws.
constexpr int imageEnd = 849;  // header words, image and the words before the profiles

// Writes words one after another into a buffer that must already be long enough, since no bounds
// are checked. Only the low 24 bits of a value are kept: 0x070027 becomes 07 00 27.
class WordWriter {
public:
    explicit WordWriter(Util::Buffer& block) : block(block) {}

    void Word(std::uint32_t value)
    {
        block[at++] = static_cast<unsigned char>(value >> 16);
        block[at++] = static_cast<unsigned char>(value >> 8);
        block[at++] = static_cast<unsigned char>(value);
    }
    void Bytes(const Util::Buffer& bytes)
    {
        std::copy(bytes.begin(), bytes.end(), block.begin() + std::ptrdiff_t(at));
        at += bytes.size();
    }
    std::size_t Position() const { return at; }

private:
    Util::Buffer& block;
    std::size_t at = 0;
};

// NaN and infinities are refused as well as values outside 0 to high.
bool InRange(double value, double high)
{
    return std::isfinite(value) && value >= 0.0 && value <= high;
}

// Each filter must fit its fields: index and Fc a byte, Fr and Fe 0..25.5 Hz;
// throws naming the profile and the filter that does not.
void CheckFilters(const CProfile& profile)
{
    const Util::String profileName = profile.GetName();
    const char* name = profileName.c_str();
    for (int k = 0; k < profile.GetBiquadCount(); ++k) {
        const CBiquad& filter = *profile.GetBiquad(k);
        Util::String fault;
        if (k > 255)
            fault = Util::String::Format("Room correction profile \"%s\": filter %d is beyond the 256 a profile can "
                                         "hold.",
                                         name, k);
        else if (filter.Fc < 0 || filter.Fc > 255)
            fault = Util::String::Format("Room correction profile \"%s\", filter %d: the frequency %d Hz is outside 0 "
                                         "to 255 Hz.",
                                         name, k, filter.Fc);
        else if (!InRange(filter.Fr, maxPoleBandwidth) || !InRange(filter.Fe, maxPoleBandwidth))
            fault = Util::String::Format("Room correction profile \"%s\", filter %d: the bandwidths %g and %g Hz are "
                                         "not both within 0 to 25.5 Hz.",
                                         name, k, filter.Fr, filter.Fe);
        if (!fault.empty())
            throw Util::Exception(fault.c_str());
    }
}

// False when there is nothing to store; throws when the block cannot be made.
bool Fill(Util::Buffer& block)
{
    // Profiles beyond the twelfth are left out with a warning that names the first of them; the
    // rest of the function works on the stored ones only.
    const int stored = std::min(CProfile::GetCount(), CProfile::maxStoredProfiles);
    if (CProfile::GetCount() > stored)
        Util::Warning("Only %d room correction profiles can be stored in the product; \"%s\" and those after it are "
                      "left out.",
                      CProfile::maxStoredProfiles, CProfile::GetAt(stored)->GetName().c_str());
    int channelFilters = 0;
    int filters = 0;
    // Two sizes are added up side by side: pos is the length of the data in the block, area the
    // room needed in flash. They differ because the three words that open each record (type,
    // length, address) count in the block but take no flash. One profile with two filters gives
    // pos = 849 + 15 + 3 + 9 + 48 = 924 and area = 15 + 39 = 54.
    int pos = imageEnd + 15 + 3 * stored + 9;
    int area = 3 * stored + 12;
    for (int j = 0; j < stored; ++j) {
        const CProfile& profile = *CProfile::GetAt(j);
        channelFilters += profile.GetTotalFilterCount();
        filters += profile.GetBiquadCount();
        pos += 24 + 12 * profile.GetBiquadCount();
        area += 12 * profile.GetBiquadCount() + 15;
    }
    // Filters that are on no channel do not count as something to store, even though they would
    // take up room in the records.
    if (stored == 0 || channelFilters == 0 || filters == 0)
        return false;
    // This limit also keeps the fill length below from wrapping: with area at most 0x10000, table
    // - address is at least 9.
    if (area > areaSize)
        throw Util::Exception(Util::String::Format("The room correction profiles take %d bytes; the product's profile "
                                                   "area holds %d.",
                                                   area, areaSize)
                                  .c_str());
    for (int j = 0; j < stored; ++j)
        CheckFilters(*CProfile::GetAt(j));
    const Util::Buffer image = ReadFixedImage();

    // The bytes from pos to the end of the block stay 0x3F. For a pos of 924 the block is 1152
    // bytes long, so the last 228 are padding.
    block.assign(std::size_t(CProfile::BlockLength(pos)), 0x3F);
    std::fill(block.begin(), block.begin() + pos, 0xFF);
    WordWriter out(block);
    out.Word(fixedImageSize / 3);
    out.Word(0);
    out.Bytes(image);
    out.Word(0x21);
    out.Word(0x01);
    out.Word(areaStart);
    std::uint32_t address = areaStart;
    Util::Vector<std::uint32_t> offsets;
    for (int j = 0; j < stored; ++j) {
        const CProfile& profile = *CProfile::GetAt(j);
        const auto count = std::uint32_t(profile.GetBiquadCount());
        out.Word(0x05);
        // The length covers what follows the address: five single words (15 bytes) and four words
        // (12 bytes) for each filter.
        out.Word(12 * count + 15);
        out.Word(address);
        out.Word(0x02);
        out.Word(4 * count + 1);
        out.Word(0);
        out.Word(count);
        for (int k = 0; k < int(count); ++k) {
            std::uint32_t words[4];
            profile.GetBiquad(k)->Pack(k, words);
            for (std::uint32_t word : words)
                out.Word(word);
        }
        out.Word(0);
        // Offsets count from the start of the area, so the first profile's is 0; with two filters
        // it moves the second profile to 39.
        offsets.push_back(address - areaStart);
        address += 12 * count + 15;
    }
    // The table record is one 0xFFFFFF word and then the offsets. For one profile it starts at
    // 0x07FFFA, and its only offset lands on offsetTableEnd.
    const std::uint32_t table = offsetTableEnd - 3 * std::uint32_t(stored);
    out.Word(0x15);
    // The fill record spans the gap between the last profile and the table: for one profile with
    // two filters, 0x07FFFA - 0x070027 = 0xFFD3 bytes.
    out.Word(table - address);
    out.Word(address);
    out.Word(0xFFFFFF);
    out.Word(0x05);
    out.Word(3 * std::uint32_t(stored) + 3);
    out.Word(table);
    out.Word(0xFFFFFF);
    // The offsets go in from last to first, which puts the first profile's in the top word of the
    // area however many profiles are stored.
    for (int j = stored - 1; j >= 0; --j)
        out.Word(offsets[j]);
    if (out.Position() != std::size_t(pos))
        throw Util::Exception("The room correction block came out of another length than its records.");
    return true;
}

}  // namespace

// For callers that want no exception: the reason is reported here, and the buffer is cleared
// because a throw from Fill can leave it partly written.
bool CProfile::BuildBlock(Util::Buffer& block)
{
    try {
        return MakeBlock(block);
    } catch (const Util::Exception& error) {
        Util::ReportError(error.GetMessage());
    }
    block.clear();
    return false;
}

bool CProfile::MakeBlock(Util::Buffer& block)
{
    block.clear();
    if (Fill(block))
        return true;
    block.clear();
    return false;
}

// An image that cannot be read answers false; MakeBlock reads the image itself and passes that
// failure on.
bool CProfile::IsFixedImagePlaceholder()
{
    try {
        return IsPlaceholderImage(ReadFixedImage());
    } catch (const Util::Exception&) {
        return false;
    }
}

}  // namespace Tulme
