/*
 * Turns a product type and a zero-based factory type number into the sentence and the number the
 * user sees. Constant tables hold the sentences, and TextsOf picks one by asking the type which
 * family or model it belongs to. DescribeFactoryType then indexes that table, with a fixed answer
 * where there is no text. ShownFactoryTypeNumber works apart from the tables and shifts only the
 * displayed number, so its result must not be passed back as an index.
 */
#include "model/products/FactoryTypeNames.h"

#include "catalogues/Roles.h"
#include "model/products/ProductType.h"

#include <cstring>
#include <span>

namespace {

// Type n of a family reads texts[n]; a null entry has no text.
using Texts = std::span<const char* const>;

constexpr const char* kHovan[] = {"7.1 All Analogue, Movie Sub",       "7.1 All Analogue, Mono/THX Sub",
                                  "7.1 All DSP, Movie Analogue Sub",   "7.0 All Large DSP, No Sub",
                                  "7.1, DSP LRC, Movie An Sub",        "7.1 DSP LR, Movie Analogue Sub"};
constexpr const char* kTavin[] = {"All analogue. LFE sub.",
                                  "All analogue. Mono sub.",
                                  "All digital. LFE sub.",
                                  "All digital, large centre. No sub.",
                                  "Digital left, right, and centre. LFE sub.",
                                  "Digital left and right. LFE sub."};
constexpr const char* kKalvo[] = {"6 channels. Aux Kestra.", "6 channels (no bitstream). Aux Kestra.",
                                  "2 channels. Aux Kestra.", "6 channels.",
                                  "6 channels (no bitstream).", "2 channels"};
constexpr const char* kMirtaFixedFirst[] = {"Fixed analogue", "Variable analogue"};
constexpr const char* kMirta[] = {"No external inputs, variable analogue", "No external inputs, fixed analogue",
                                  "External inputs, fixed analogue", "External inputs, variable analogue"};
constexpr const char* kFixedVariable[] = {"Fixed", "Variable"};
// Entries 1 and 2 read alike, as do 5 and 6, but each holds the place of its own type number.
// Merging a pair would shift every later text.
constexpr const char* kIstrel[] = {
    "2-channel analogue amplifier via line outputs.",
    "Multichannel analogue surround processor via line outputs.",
    "Multichannel analogue surround processor via line outputs.",
    "2-channel audio via HDMI output.",
    "Multichannel surround processor via HDMI output.",
    "Connection to a surround system consisting of large main loudspeakers, small centre and rear speakers, and a "
    "subwoofer.",
    "Connection to a surround system consisting of large main loudspeakers, small centre and rear speakers, and a "
    "subwoofer.",
    "Connection to a surround system consisting of large main, centre, and rear speakers, and a subwoofer."};
// The last entry, number 7, is reached only by types for which IsFalvoVariant holds; TextsOf cuts
// it off for the others.
constexpr const char* kFalvo[] = {"Connection to 2-channel analogue amplifier.",
                                  "Connection to 2-channel DSP loudspeakers.",
                                  "Connection to a surround processor without multichannel inputs",
                                  "Connection to multichannel processor. Video switching.",
                                  "Connection to multichannel processor. Video switching in processor.",
                                  "Connection to multichannel processor. No video switching.",
                                  "Direct connection to loudspeakers in a surround system.",
                                  "Surround application all analogue large speakers."};
// The null keeps place 0, so that number 1 reads "Volume display off."; number 0 is answered as a
// type without a text.
constexpr const char* kMavet1[] = {nullptr, "Volume display off.", "Volume display on."};
constexpr const char* kMavet2[] = {nullptr, "Volume display off.", "Volume display on.",
                                   "Volume display off, digital output limited to 44.1kHz."};
constexpr const char* kKemro[] = {"Multi-channel High Resolution LPCM, Dolby Digital and DTS.",
                                  "Stereo High Resolution LPCM, Dolby Digital and DTS.",
                                  "Multi-channel High Resolution LPCM.", "Stereo High Resolution LPCM."};

// Compares only the first three characters of the codes, so types that differ later in the code
// count as one model. A null row, when the catalogue has none for the role, matches nothing.
bool SameModel(const CProductType& type, const CProductType* row)
{
    return row && std::strncmp(type.GetCode(), row->GetCode(), 3) == 0;
}

// Unlike SameModel, this compares the whole code. Without a catalogue row for the role, the other
// two tests still decide.
bool IsMirtaWithTwoTypes(const CProductType& type)
{
    const CProductType* third = ProductRoles::MirtaV3();
    return (third && std::strcmp(type.GetCode(), third->GetCode()) == 0) || type.IsMirtaV5() || type.IsMirtaV6();
}

// The first test that holds wins, so a new family's place in the order matters if its types can
// pass an earlier test. The result is a view of a constant table and stays valid after the call.
Texts TextsOf(const CProductType& type)
{
    if (type.IsHovanFamily())
        return kHovan;
    if (type.IsTavin())
        return kTavin;
    if (type.IsKalvo())
        return kKalvo;
    // The two tables start differently: number 0 is fixed analogue in the first and variable
    // analogue in the second.
    if (type.IsMirta())
        return IsMirtaWithTwoTypes(type) ? Texts(kMirtaFixedFirst) : Texts(kMirta);
    if (type.IsVexa() || type.IsSorvek())
        return kFixedVariable;
    if (type.IsIstrel())
        return kIstrel;
    if (type.IsFalvoFamily())
        return type.IsFalvoVariant() ? Texts(kFalvo) : Texts(kFalvo).first(7);
    if (type.IsGreltFamily())
        return Texts(kFalvo).first(7);
    if (SameModel(type, ProductRoles::Mavet1()))
        return kMavet1;
    if (SameModel(type, ProductRoles::Mavet2()))
        return kMavet2;
    if (type.IsKemro() || type.IsJultz())
        return kKemro;
    // An empty view has size 0, so every number fails the range test in DescribeFactoryType.
    return {};
}

}  // namespace

Util::String DescribeFactoryType(const CProductType& type, int number)
{
    const Texts texts = TextsOf(type);
    // The range is tested before the entry is read, so a number past the end never touches the
    // table. With the three entries of kMavet1, number 2 gives a text, while 0 (null entry) and 3
    // (past the end) give "<predefined>".
    if (number < 0 || static_cast<std::size_t>(number) >= texts.size() || !texts[static_cast<std::size_t>(number)])
        return "<predefined>";
    return texts[static_cast<std::size_t>(number)];
}

int ShownFactoryTypeNumber(const CProductType* type, int number)
{
    // For these types number 0 is shown as 1 and number 1 as 2; all others, and a null type, show
    // the number unchanged.
    const bool fromOne = type && (IsMirtaWithTwoTypes(*type) || type->IsVexa() || type->IsSorvek());
    return fromOne ? number + 1 : number;
}
