// The variant rules of dynamic item types: each answers the name of the
// registered type that stands for the generic one, or nothing when the state
// that selects the variant cannot be found.

#include "model/products/DynamicTypeRules.h"

#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/system/Speaker.h"

namespace {

using Variant = std::optional<const char*>;

bool FolderFlag(const DynamicTypeItem& at, const char* name)
{
    // A missing item counts as off.
    int value = 0;
    return at.FolderValue(name, value) && value != 0;
}

// Side loudspeakers play the rear channels unless the folder's surround
// option sends them to the rears.
bool SidesPlayRearDelay(const DynamicTypeItem& at)
{
    // Without a "Surround option" item the answer is no, even when side loudspeakers exist.
    CItem* option = at.InFolder("Surround option");
    return HasSideSpeakers() && option && option->GetText() != "Rears";
}

Variant ButtonLabel(const DynamicTypeItem& at)
{
    return FolderFlag(at, "Very small font") ? "Button label6" : "Button label5";
}

Variant DspMode(const DynamicTypeItem&)
{
    // Exactly four surrounds select the first type; two, or none at all, take the other.
    return CountSpeakersWhere(&CSpeaker::IsSurround) == 4 ? "DSP mode (4 surrounds)" : "DSP mode (other)";
}

Variant RearDelayMusic(const DynamicTypeItem& at)
{
    return SidesPlayRearDelay(at) ? "Rear delay PLIIxMus (sides)" : "Rear delay PLIIxMus (no sides)";
}

Variant RearDelayMovie(const DynamicTypeItem& at)
{
    // Without the sides playing, the "Pro Logic" flag is not looked at: it just separates the two
    // variants with sides.
    if (!SidesPlayRearDelay(at))
        return "Rear delay PLIIxMov/PLIIxTHX (no sides)";
    return FolderFlag(at, "Pro Logic") ? "Rear delay Pro Logic/THXCinema (sides)"
                                       : "Rear delay PLIIxMov/PLIIxTHX (sides)";
}

Variant TunerPresetDspMode(const DynamicTypeItem& at, const char* nonFm)
{
    int waveband = 0;
    // Without a waveband no variant can be chosen, and ResolveDynamicType keeps the generic type.
    // The same holds for the other rules that return nullopt.
    if (!at.Waveband(waveband))
        return std::nullopt;
    // Waveband 1 gives the FM type that Falvo and Brisca share; for other values the caller's own
    // name is returned as it stands, so it must point to lasting text such as a literal.
    return waveband == 1 ? "Tuner Preset DSP mode (FM)" : nonFm;
}

Variant FalvoTunerPresetDspMode(const DynamicTypeItem& at)
{
    return TunerPresetDspMode(at, "Falvo Tuner Preset DSP mode (non-FM)");
}

Variant BriscaTunerPresetDspMode(const DynamicTypeItem& at)
{
    return TunerPresetDspMode(at, "Brisca Tuner Preset DSP mode (non-FM)");
}

Variant FalvoGain(const DynamicTypeItem& at)
{
    const CSpeaker* speaker = at.Speaker();
    if (!speaker)
        return std::nullopt;
    // Subwoofers are judged by IsDigitalSpeaker, which asks the catalogue type first, and main
    // loudspeakers by their digital link alone.
    if (speaker->IsSubwoofer())
        return IsDigitalSpeaker(*speaker) ? "Falvo DSP Sub Gain" : "Falvo Sub Gain";
    return speaker->HasDigitalLink() ? "Falvo DSP Gain" : "Falvo Analogue Gain";
}

Variant Gain(const DynamicTypeItem& at)
{
    const CSpeaker* speaker = at.Speaker();
    if (!speaker)
        return std::nullopt;
    // Here both kinds of loudspeaker go through IsDigitalSpeaker, unlike in FalvoGain.
    if (IsDigitalSpeaker(*speaker))
        return speaker->IsSubwoofer() ? "Gain (DSP sub)" : "Gain (DSP main)";
    return speaker->IsSubwoofer() ? "Gain (sub)" : "Gain (main)";
}

Variant SurroundMusic(const DynamicTypeItem&)
{
    return HasSideSpeakers() ? "Surround (music)" : "Surround (music NS)";
}

Variant SurroundLogic(const DynamicTypeItem&)
{
    return HasSideSpeakers() ? "Surround (logic)" : "Surround (logic NS)";
}

Variant Delay(const DynamicTypeItem& at)
{
    const CSpeaker* speaker = at.Speaker();
    if (!speaker)
        return std::nullopt;
    return speaker->IsSurround() ? "Delay (surround)" : "Delay (normal)";
}

Variant QuessaWaveband(const DynamicTypeItem& at)
{
    int region = 0;
    // Asked before the region, so a product with a DAB tuner gets its type even when it has no
    // "Tuner region" item.
    if (at.HasDabTuner())
        return "Quessa Waveband (DAB)";
    if (!at.Region(region))
        return std::nullopt;
    return region != 0 ? "Quessa Waveband (US)" : "Quessa Waveband (Other)";
}

Variant HovanWaveband(const DynamicTypeItem& at)
{
    int region = 0;
    if (!at.Region(region))
        return std::nullopt;
    // Region 2, which TunerRegion calls Japan, takes the US type as well, since just 0 counts as
    // other.
    return region != 0 ? "Hovan Waveband (US)" : "Hovan Waveband (Other)";
}

Variant FalvoWaveband(const DynamicTypeItem& at)
{
    int region = 0;
    if (at.HasDabTuner())
        return "Falvo Waveband (DAB)";
    if (!at.Region(region))
        return std::nullopt;
    // The test is reversed against Quessa and Hovan because in the Falvo family region 0 is USA.
    return region == 0 ? "Falvo Waveband (US)" : "Falvo Waveband (Other)";
}

// A product without a "Tuner region" item counts as region 0.
int RegionOrZero(const DynamicTypeItem& at)
{
    int region = 0;
    // The result can be ignored because Region leaves the 0 in place when the item is missing.
    // That 0 means USA to FalvoFrequency but Europe to Frequency.
    at.Region(region);
    return region;
}

Variant Frequency(const DynamicTypeItem& at)
{
    int waveband = 0;
    if (!at.Waveband(waveband))
        return std::nullopt;
    // Wavebands 0 and 1 both lead to FM. The region matters for FM and MW alone: waveband 2 with
    // region 1 gives "Brisca MW frequency (US)", with region 0 the plain MW type.
    switch (waveband) {
    case 0:
    case 1:
        return RegionOrZero(at) == 2 ? "Brisca FM frequency (Japan)" : "Brisca FM frequency";
    case 2:
        return RegionOrZero(at) == 1 ? "Brisca MW frequency (US)" : "Brisca MW frequency";
    case 3:
        return "Brisca LW frequency";
    case 4:
        return "DAB frequency";
    // An unknown waveband leaves the generic type standing, where FalvoFrequency falls back to FM.
    default:
        return std::nullopt;
    }
}

Variant FalvoFrequency(const DynamicTypeItem& at)
{
    int waveband = 0;
    if (!at.Waveband(waveband))
        return std::nullopt;
    switch (waveband) {
    case 1:
        return RegionOrZero(at) == 2 ? "Falvo FM frequency (Japan)" : "Falvo FM frequency";
    // Region 0 selects the US type here, following the Falvo numbering; waveband 2 with region 1
    // gives the plain MW type.
    case 2:
        return RegionOrZero(at) == 0 ? "Falvo MW frequency (US)" : "Falvo MW frequency";
    case 3:
        return "Falvo LW frequency";
    case 4:
        return "DAB frequency";
    // Takes in waveband 0 and unknown values, without asking for the Japanese region as waveband 1
    // does.
    default:
        return "Falvo FM frequency";
    }
}

Variant ChannelType(const DynamicTypeItem& at)
{
    const CSpeaker* speaker = at.Speaker();
    // An item without a loudspeaker counts as main, so unlike the gain and delay rules this one
    // has an answer in each case.
    return speaker && speaker->IsSubwoofer() ? "Channel type (sub)" : "Channel type (main)";
}

Variant LipSync(const DynamicTypeItem& at)
{
    // The wider range needs a product of the Hovan family or a fitted card of the Dsp37 type; an
    // item without a product gets 0-30.
    const bool extended = at.product && (at.product->IsHovanFamily() || at.product->HasCardOfType(CardRoles::Dsp37()));
    return extended ? "Lip sync (0-85)" : "Lip sync (0-30)";
}

}  // namespace

const std::vector<VariantRule>& VariantRules()
{
    // FindRule compares whole names, so "Gain" does not catch "Falvo Gain", and takes the first
    // match. It remembers the index, so the table must stay unchanged once built. The name a rule
    // picks is looked up by CItemType::Find, so it has to agree with the name of a registered
    // type.
    static const std::vector<VariantRule> rules{
        {"Button label", false, ButtonLabel},
        {"DSP mode", false, DspMode},
        {"Rear delay PLIIxMus", false, RearDelayMusic},
        {"Rear delay PLIIxMov/PLIIxTHX", false, RearDelayMovie},
        {"Falvo Tuner Preset DSP mode", false, FalvoTunerPresetDspMode},
        {"Brisca Tuner Preset DSP mode", false, BriscaTunerPresetDspMode},
        {"Falvo Gain", false, FalvoGain},
        {"Gain", false, Gain},
        {"Surround option (music)", false, SurroundMusic},
        {"Surround option (logic)", false, SurroundLogic},
        {"Delay", false, Delay},
        {"Quessa Waveband", false, QuessaWaveband},
        {"Hovan Waveband", false, HovanWaveband},
        {"Falvo Waveband", false, FalvoWaveband},
        {"Frequency", false, Frequency},
        {"Falvo Frequency", false, FalvoFrequency},
        {"Channel type", true, ChannelType},
        {"Lip sync (extended)", false, LipSync},
    };
    return rules;
}
