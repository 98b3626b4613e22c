// The items the model's rules, the document and the pages look up, by model:
// every one exists in the shipped file with the kind its users expect. A
// folder named by one of its items (a source key, a preset) is given by its
// position, "[n]", as the code reaches it.

#include "ShippedModels.h"

#include "catalogues/Catalogues.h"
#include "model/items/Item.h"
#include "model/products/families/Hovan.h"

#include <vector>
#include <map>
#include <span>

namespace {

using enum ItemKind;

// One expectation: where an item lies below a product's root and the kind it must have there. The
// arrays that follow group expectations, and kByFile lists the groups each definition file must
// meet. An entry added to a shared group is therefore demanded of every file whose row lists that
// group.
struct Named {
    // Parts are separated by a backslash, doubled in the source, and the first one is looked up in
    // the root itself. A part in brackets is a position counted from 0, so [11] is the twelfth
    // folder; a bare number, as in Outputs\1, is a name.
    const char* path;
    // Folder and OptionalFolder are separate expectations: kSources wants Sources\[0] to be
    // optional, kCindro wants a plain Folder at the same path.
    ItemKind kind;
};

// Every product with a settings memory.
const Named kIdentity[] = {
    {"Setup", Folder}, {"System", Folder}, {"Orvane", Folder},
    {"System\\Controller", Enumeration}, {"System\\Comms address", Integer}, {"System\\Comms type", Enumeration},
    {"System\\GUI-set", TwoChoice}, {"System\\Product address", Integer}, {"System\\System address", Integer},
    {"System\\Start source", Enumeration}, {"Orvane\\Serial number", Text}, {"Setup\\Metric measurement", TwoChoice},
};

// The twelve keys of the system remote, first and last.
const Named kSources[] = {
    {"Sources", Folder}, {"Sources\\[0]", OptionalFolder}, {"Sources\\[11]", OptionalFolder},
    {"Sources\\[0]\\Legend", PackedText}, {"Sources\\[0]\\Comms type", Integer}, {"Sources\\[11]\\Comms address", Integer},
};

// The source items of the controllers that take sources on their own inputs and cards.
const Named kSourceInputs[] = {
    {"Sources\\[0]\\Audio input", Integer}, {"Sources\\[0]\\Video input", Integer},
    {"Sources\\[0]\\Audio input card number", Integer}, {"Sources\\[0]\\Audio input card type", Integer},
    {"Sources\\[11]\\Video input card number", Integer}, {"Sources\\[11]\\Video input card type", Integer},
    {"Sources\\[0]\\RZ40 input", Integer}, {"Sources\\[0]\\Internal", TwoChoice},
    {"Sources\\[0]\\Main audio setting changed", TwoChoice}, {"Sources\\[11]\\DTS force", TwoChoice},
};

// What the document writes about the system into every controller.
const Named kInternal[] = {
    {"Internal", Folder}, {"Internal\\IsController", TwoChoice}, {"Internal\\MainCount", Integer},
    {"Internal\\SubCount", Integer}, {"Internal\\RearsExist", TwoChoice}, {"Internal\\SidesExist", TwoChoice},
    {"Internal\\CenterExists", TwoChoice}, {"Internal\\SurroundsExist", TwoChoice},
    {"Internal\\FrontSpeakersAnalogue", TwoChoice},
    {"Internal\\AllSpeakersAnalogueRJ45", TwoChoice}, {"Internal\\RoomCorrection", TwoChoice},
};

// Whether the loudspeakers have high-resolution paths (all controllers with
// numbered outputs but the Tavin, see its file).
const Named kHighResolution[] = {
    {"Internal\\HSOutPossible", TwoChoice}, {"Outputs\\Fronts 96/24 capable", TwoChoice},
    {"Outputs\\Rears 96/24 capable", TwoChoice}, {"Outputs\\Encrypt", TwoChoice},
};

// The cards go by name, not by position, hence no brackets. Type is tried on card 1 and Address on
// card 8 only, so a gap in the cards between them would not show here.
const Named kCards[] = {
    {"System\\Cards", Folder}, {"System\\Cards\\1", OptionalFolder}, {"System\\Cards\\8", OptionalFolder},
    {"System\\Cards\\1\\Type", Integer}, {"System\\Cards\\8\\Address", Integer},
};

// The numbered loudspeaker outputs, first and last channel.
const Named kOutputChannels[] = {
    {"Outputs", Folder}, {"Outputs\\Aspect", Enumeration},
    {"Outputs\\Surround type", Enumeration},
    {"Outputs\\Ceiling speakers exist", TwoChoice},
    {"Outputs\\1", OptionalFolder}, {"Outputs\\10", OptionalFolder},
    {"Outputs\\1\\Sub", TwoChoice}, {"Outputs\\1\\Output type", Enumeration}, {"Outputs\\1\\Distance", Distance},
    {"Outputs\\1\\Delay", Integer}, {"Outputs\\1\\Level", Integer}, {"Outputs\\1\\Size", Enumeration},
    {"Outputs\\1\\Phase", Enumeration}, {"Outputs\\4\\Width", Enumeration}, {"Outputs\\10\\Sensitivity", Integer},
    {"Outputs\\10\\PeakyHighPass", Enumeration}, {"Outputs\\10\\Channel type", Enumeration},
    {"Outputs\\4\\Music output", Integer}, {"Outputs\\4\\Logic output", Integer}, {"Outputs\\4\\5.1 output", Integer},
};

// Bass management of the three speaker layouts.
const Named kBassManagement[] = {
    {"Outputs\\Music layout", Integer}, {"Outputs\\Logic layout", Integer}, {"Outputs\\5.1 layout", Integer},
    {"Outputs\\LFE sub music exists", TwoChoice}, {"Outputs\\LFE sub 5.1 exists", TwoChoice},
    {"Outputs\\Rears small", TwoChoice}, {"Outputs\\Sides small", TwoChoice},
    {"Outputs\\Crossover (Music)", Enumeration}, {"Outputs\\Crossover (Logic)", Enumeration},
    {"Outputs\\Crossover (5.1)", Enumeration}, {"Outputs\\LFE LPF 5.1", Enumeration},
    {"Outputs\\LFE LPF Music", Enumeration}, {"Setup\\Boundary gain compensation", TwoChoice},
    {"Setup\\THX Ultra II", TwoChoice},
};

// The DSP presets, a built-in one and a user one, and their groups.
const Named kPresets[] = {
    {"Presets", Folder}, {"Presets\\[0]", Folder}, {"Presets\\[27]", Folder},
    {"Presets\\[0]\\DSP mode", Enumeration}, {"Presets\\[0]\\Label", PackedText}, {"Presets\\[20]\\Label", PackedText},
    {"Presets\\[0]\\Used", TwoChoice}, {"Presets\\[0]\\Layout mask", Integer},
    {"Presets\\[0]\\Multichannel", TwoChoice}, {"Presets\\[0]\\RC profile", Enumeration},
    {"Presets\\[0]\\EBA", TwoChoice},
    {"Presets\\[0]\\Surround option", Enumeration}, {"Presets\\[0]\\2+2+2", Enumeration},
    {"Presets\\[0]\\Centre depth", Integer}, {"Presets\\[0]\\Rear delay", Integer},
    {"Presets\\[0]\\Side delay", Integer}, {"Presets\\[10]\\Pro Logic", TwoChoice},
    {"Presets\\[20]\\DSP mode", Integer}, {"Presets\\[20]\\RC profile", Enumeration},
    {"Preset groups", Folder}, {"Preset groups\\All presets", Folder},
    {"Preset groups\\All presets\\Music\\Layout mask", Integer},
    {"Preset groups\\All presets\\Multichannel music\\Multichannel", TwoChoice},
    {"Preset groups\\All presets\\Logic\\Layout mask", Integer},
    {"Preset groups\\All presets\\Movie\\Layout mask", Integer},
    {"Sources\\[0]\\Music2 preset", Enumeration}, {"Sources\\[0]\\Music6 preset", Enumeration},
    {"Sources\\[11]\\Movie2 preset", Enumeration}, {"Sources\\[11]\\Movie6 preset", Enumeration},
};

// The loudspeaker menus of the controllers that follow Tessaro loudspeakers.
const Named kTessaroController[] = {
    {"Setup\\Tessaro menu", TwoChoice}, {"Setup\\EBA menu option", TwoChoice}, {"Setup\\Tessaro legend", TwoChoice},
    {"Setup\\Centre elevation possible", TwoChoice}, {"Setup\\Tessaro centre", TwoChoice},
    {"Setup\\Tessaro L-R", TwoChoice}, {"Setup\\Tessaro sides", TwoChoice}, {"Setup\\Tessaro rears", TwoChoice},
    {"Setup\\Tessaro ceilings", TwoChoice}, {"Setup\\Tessaro centre sub", TwoChoice},
    {"Setup\\Tessaro surround subs", TwoChoice}, {"Setup\\Master speaker selection", Enumeration},
    {"Setup\\Orvane DVD present", TwoChoice},
};

// Shared by the Mirta and Sorvek rows, so an entry is right here only while both files have the
// item. What just one of them has goes into kMirta or kSorvek.
const Named kTessaroSetupMenus[] = {
    {"Setup\\Analogue output", TwoChoice}, {"Setup\\Bass", Integer}, {"Setup\\Treble", Integer},
    {"Setup\\Axis", Enumeration}, {"Setup\\Start volume", Integer}, {"Setup\\Relay mute", TwoChoice},
    {"Setup\\Input gain menu", TwoChoice}, {"Setup\\Tessaro diagnostics", TwoChoice}, {"Setup\\Tessaro", TwoChoice},
    {"Setup\\Tessaro reserved", TwoChoice}, {"Setup\\Enable EBA menu", TwoChoice}, {"Setup\\EBA", TwoChoice},
    {"Setup\\Enable position menu", TwoChoice}, {"Setup\\Position", Enumeration},
    {"Setup\\Enable EBC menu", TwoChoice}, {"Setup\\Room height", Integer}, {"Setup\\EBC", Distance},
    {"Setup\\Enable sub menus", TwoChoice}, {"Setup\\Sub mode", Enumeration}, {"Setup\\Sub filter", Enumeration},
    {"Setup\\Sub gain", Integer}, {"Setup\\Enable loudness menu", TwoChoice}, {"Setup\\Loudness", Enumeration},
    {"Setup\\Kestra (main)", TwoChoice}, {"Setup\\Kestra (aux)", TwoChoice}, {"Setup\\DO54Present", TwoChoice},
};

// Keys 1 and 12 are entered, but Row info is only checked to be a folder; nothing below it is
// looked up.
const Named kSoftKeys[] = {
    {"Buttons", Folder}, {"Buttons\\Source info\\1\\Label", Text}, {"Buttons\\Source info\\12\\Enabled", TwoChoice},
    {"Buttons\\Source info\\12\\Justification offset", Integer}, {"Buttons\\Row info", Folder},
};

// Shared by the Falvo, FalvoV2, Falvo2 and Istrel rows. Their outputs go by name instead of by
// number, so these rows leave out kOutputChannels. The slash in Left/Right is part of one item's
// name, since FindPath splits at backslashes only. Two source inputs are repeated here because
// kSourceInputs would also demand the card items.
const Named kFalvo[] = {
    {"Audio\\Application", Enumeration}, {"Audio\\Aux max rate", Enumeration},
    {"Audio\\Multichannel max rate", Enumeration}, {"Audio\\Multichannel internal decode", TwoChoice},
    {"Audio\\Audio main priority", Enumeration}, {"Video\\HDMI switch", TwoChoice},
    {"Setup\\Tuner region", Enumeration}, {"Setup\\DAB band", Enumeration}, {"Setup\\Calibration mode", TwoChoice},
    {"Setup\\Boundary gain compensation", TwoChoice},
    {"Outputs\\Left\\Distance", Distance}, {"Outputs\\Right\\Delay", Integer}, {"Outputs\\Center\\Level", Integer},
    {"Outputs\\Sub\\Distance", Distance}, {"Outputs\\Rear left\\Treatment", TwoChoice},
    {"Outputs\\Rear right\\Distance", Distance}, {"Outputs\\Left/Right", Integer}, {"Outputs\\Centre", Integer},
    {"Outputs\\Subwoofer", Integer}, {"Outputs\\Surround", Integer},
    {"Sources\\[0]\\Audio input", Integer}, {"Sources\\[0]\\Video input", Integer},
};

// The tuner of a product, first and last preset.
const Named kTuner[] = {
    {"Tuner", Folder}, {"Tuner\\Last Preset saved", Integer}, {"Tuner\\1", Folder}, {"Tuner\\30", Folder},
    {"Tuner\\1\\Used", TwoChoice}, {"Tuner\\1\\Waveband", Enumeration}, {"Tuner\\1\\Frequency", Integer},
    {"Tuner\\1\\Legend", PackedText}, {"Tuner\\30\\Display Legend", TwoChoice}, {"Tuner\\30\\Audio Mode", Enumeration},
};
// Kept apart from kTuner because the Hovan tuner test walks kTuner alone: moved there, these three
// would be demanded of that tuner as well. The rows that list kTuner list this group too.
const Named kTunerGainAndDab[] = {{"Tuner\\DAB Tuner", TwoChoice}, {"Tuner\\1\\Gain", Integer}, {"Tuner\\1\\DSP mode", Enumeration}};

// The Hovan inputs are named by zone, such as Main audio input or Zone 2 audio input, so its row
// leaves out kSourceInputs and repeats the DTS force and Internal entries here. Its tuner is not
// in this group either; the second test looks that up.
const Named kHovan[] = {
    {"Hovan Speaker Info", Folder}, {"Hovan Speaker Info\\Centre Enabled for Music", TwoChoice},
    {"Hovan Speaker Info\\Centre Enabled for Movie", TwoChoice}, {"Hovan Speaker Info\\Front Large", TwoChoice},
    {"Hovan Speaker Info\\Centre Large", TwoChoice}, {"Hovan Speaker Info\\Sides Large", TwoChoice},
    {"Hovan Speaker Info\\Rears Large", TwoChoice}, {"Hovan Speaker Info\\Front DSP", TwoChoice},
    {"Hovan Speaker Info\\Centre DSP", TwoChoice}, {"Hovan Speaker Info\\Sides DSP", TwoChoice},
    {"Hovan Speaker Info\\Rears DSP", TwoChoice}, {"Hovan Speaker Info\\Number of Surrounds", Integer},
    {"Hovan Speaker Info\\Number of Subs", Integer}, {"Hovan Speaker Info\\Subs are Front-Rear", TwoChoice},
    {"Hovan Speaker Info\\Front Sub Digital", TwoChoice}, {"Hovan Speaker Info\\Side Subs Digital", TwoChoice},
    {"Hovan Speaker Info\\Movie Only", TwoChoice}, {"Hovan Speaker Info\\LFE Only", TwoChoice},
    {"Hovan Speaker Info\\Bass Heavy", TwoChoice}, {"Setup\\Tuner region", Enumeration},
    {"Setup\\Calibration mode", TwoChoice}, {"System\\Tuner absent", TwoChoice},
    {"Setup\\Zone 2 output", TwoChoice}, {"Setup\\Zone 3 output", TwoChoice},
    {"Setup\\Zone 2 address", Integer}, {"Setup\\Zone 3 address", Integer},
    {"Setup\\RC52Present", TwoChoice}, {"Setup\\ZN20Present", TwoChoice},
    {"Sources\\[0]\\DTS force", TwoChoice}, {"Sources\\[0]\\Internal", TwoChoice},
    {"Sources\\[0]\\Main audio input", Integer}, {"Sources\\[0]\\Main audio input card number", Integer},
    {"Sources\\[0]\\Main audio input card type", Integer}, {"Sources\\[0]\\Zone 2 audio input", Integer},
    {"Sources\\[0]\\Zone 3 audio input", Integer}, {"Sources\\[0]\\Main S-video input", Integer},
    {"Sources\\[0]\\Zone 3 S-video input card type", Integer}, {"Sources\\[0]\\Main component video input", Integer},
    {"Sources\\[0]\\Main composite video input", Integer},
    {"Sources\\[11]\\Zone 3 composite video input card number", Integer},
};

// The endings Present and present both occur, and each path is handed to Find as it is written
// here. The decode switch lies in Setup\Audio, while kFalvo reaches an item of the same name
// through a top-level Audio folder.
const Named kTavin[] = {
    {"Setup\\RC52Present", TwoChoice}, {"Setup\\RZ40Present", TwoChoice}, {"Setup\\TP29present", TwoChoice},
    {"Setup\\DI51present", TwoChoice}, {"Setup\\Audio\\Multichannel internal decode", TwoChoice},
};

// Shared by the Kalvo3 and Kalvo4 rows. The audio items lie one level deeper than in kMirta: the
// maximum rate is Setup\Audio\Max audio rate (main) here and Setup\Max audio rate (main) there.
const Named kKalvo[] = {
    {"Setup\\Audio\\Multi-channel", TwoChoice}, {"Setup\\Audio\\Digital format (main)", Enumeration},
    {"Setup\\Audio\\Digital format (aux)", Enumeration}, {"Setup\\Audio\\Kestra (main)", TwoChoice},
    {"Setup\\Audio\\Kestra (aux)", TwoChoice}, {"Setup\\Audio\\Max audio rate (main)", Enumeration},
    {"Setup\\Audio\\Audio main priority", Enumeration}, {"Setup\\Analogue output", TwoChoice},
    {"Setup\\RZ52v2", TwoChoice}, {"Setup\\RZ52Present", TwoChoice}, {"Setup\\RZ40Present", TwoChoice},
    {"Setup\\VE80Present", TwoChoice}, {"Setup\\VP81Present", TwoChoice}, {"Setup\\DO54Present", TwoChoice},
};

// The Mirta and Sorvek rows differ in this one item: its name ends in (main) here and has no
// ending in kSorvek, which keeps it out of kTessaroSetupMenus.
const Named kMirta[] = {{"Setup\\Max audio rate (main)", Enumeration}};
const Named kSorvek[] = {{"Setup\\Max audio rate", Enumeration}};
// Several of these also stand in kTessaroSetupMenus, but that group would demand menus that are
// not expected of Vexa, so its row gets a list of its own.
const Named kVexa[] = {
    {"Setup\\Analogue output", TwoChoice}, {"Setup\\Bass", Integer}, {"Setup\\Treble", Integer},
    {"Setup\\Balance", Integer}, {"Setup\\Start volume", Integer}, {"Setup\\Gain offset menu", TwoChoice},
    {"Setup\\Gain offset", Integer}, {"Setup\\Kestra (main)", TwoChoice}, {"Setup\\Kestra (aux)", TwoChoice},
};
// Comes on top of kFalvo in the FalvoV2 row; the Falvo and Falvo2 rows do not ask for it.
const Named kFalvoV2[] = {{"Audio\\Analogue Out", Enumeration}};
// The same four names as in kFalvo, but below Setup\Audio instead of a top-level Audio folder.
const Named kGrelt[] = {
    {"Setup\\Audio\\Application", Enumeration}, {"Setup\\Audio\\Aux max rate", Enumeration},
    {"Setup\\Audio\\Multichannel max rate", Enumeration}, {"Setup\\Audio\\Audio main priority", Enumeration},
};
// Both entries also stand in kFalvo, which the Lurvo rows cannot take whole: it names outputs such
// as Left, while these rows list the numbered ones of kOutputChannels.
const Named kLurvo[] = {
    {"Setup\\Tuner region", Enumeration}, {"Setup\\DAB band", Enumeration},
};
// The two checksums sit at different depths: Source Checksum is a child of the Sources folder,
// while Audio Checksum lies at the root beside the Audio folder.
const Named kJultz[] = {
    {"Sources\\[0]\\Enabled", TwoChoice}, {"Sources\\[11]\\Input", Integer}, {"Sources\\Source Checksum", Integer},
    {"Audio", Folder}, {"Audio Checksum", Integer}, {"Audio\\Linear PCM", Enumeration},
    {"Audio\\Audio Output", Enumeration},
};
// The only group in the Cindro row, which takes neither kIdentity nor kSources. The source folders
// are expected as plain folders here, so kSources with its optional ones would fail on this file.
const Named kCindro[] = {
    {"Setup", Folder}, {"Setup\\Power-up input", Integer}, {"Sources", Folder},
    {"Sources\\[0]", Folder}, {"Sources\\[0]\\Input", Integer}, {"Sources\\[11]\\Input", Integer},
    {"Sources\\[11]\\Legend", PackedText},
};

using Table = std::vector<std::span<const Named>>;

// One row for each shipped file, keyed by the file name that ShippedModel carries. The spans only
// point at the arrays above, which live as long as the program, so a temporary list must not be
// put here. A new definition file needs a row, or the first test fails on the count. Files that
// share a family still have rows of their own, so an item can be added for one of them alone.
const std::map<std::string, Table> kByFile = {
    {"Tavin.ovl", {kIdentity, kSources, kSourceInputs, kInternal, kCards, kOutputChannels, kBassManagement, kPresets,
                   kTessaroController, kTavin}},
    {"Hovan.ovl", {kIdentity, kSources, kInternal, kCards, kOutputChannels, kHighResolution, kBassManagement,
                   kPresets, kTessaroController, kHovan, kSoftKeys}},
    {"Kalvo3.ovl", {kIdentity, kSources, kSourceInputs, kInternal, kCards, kOutputChannels, kHighResolution, kKalvo}},
    {"Kalvo4.ovl", {kIdentity, kSources, kSourceInputs, kInternal, kCards, kOutputChannels, kHighResolution, kKalvo}},
    {"Mirta.ovl", {kIdentity, kSources, kSourceInputs, kInternal, kCards, kOutputChannels, kHighResolution, kTessaroSetupMenus, kMirta}},
    {"Sorvek.ovl", {kIdentity, kSources, kSourceInputs, kInternal, kCards, kOutputChannels, kHighResolution, kTessaroSetupMenus, kSorvek}},
    {"Vexa.ovl", {kIdentity, kSources, kSourceInputs, kInternal, kCards, kOutputChannels, kHighResolution, kVexa}},
    {"Falvo.ovl", {kIdentity, kSources, kInternal, kFalvo, kTuner, kTunerGainAndDab, kSoftKeys}},
    {"FalvoV2.ovl", {kIdentity, kSources, kInternal, kFalvo, kFalvoV2, kTuner, kTunerGainAndDab, kSoftKeys}},
    {"Falvo2.ovl", {kIdentity, kSources, kInternal, kFalvo, kTuner, kTunerGainAndDab, kSoftKeys}},
    {"Istrel.ovl", {kIdentity, kSources, kInternal, kFalvo, kTuner, kTunerGainAndDab, kSoftKeys}},
    {"Grelt.ovl", {kIdentity, kSources, kSourceInputs, kInternal, kOutputChannels, kHighResolution, kGrelt, kSoftKeys}},
    {"Lurvo1.ovl", {kIdentity, kSources, kSourceInputs, kInternal, kOutputChannels, kHighResolution, kLurvo, kTuner, kTunerGainAndDab, kSoftKeys}},
    {"Lurvo2.ovl", {kIdentity, kSources, kSourceInputs, kInternal, kOutputChannels, kHighResolution, kLurvo, kTuner, kTunerGainAndDab, kSoftKeys}},
    {"Lurvo3.ovl", {kIdentity, kSources, kSourceInputs, kInternal, kOutputChannels, kHighResolution, kLurvo, kTuner, kTunerGainAndDab, kSoftKeys}},
    {"Mavet1.ovl", {kIdentity, kSources}},
    {"Mavet2.ovl", {kIdentity, kSources}},
    {"Jultz.ovl", {kIdentity, kSources, kInternal, kOutputChannels, kHighResolution, kJultz}},
    {"Cindro.ovl", {kCindro}},
};

// The item at the path below the root; "[n]" is the n-th folder child.
CItem* FindPath(CItem* root, const std::string& path)
{
    // Starting at the root makes a null root come back as null without a lookup.
    CItem* item = root;
    std::size_t start = 0;
    // Stops at the first part that is not found, so no call is made on a null item. The <= matters
    // for the end: after the last part, start is size + 1 and the loop ends, whereas a path ending
    // in a backslash would get one more lookup, for an empty name.
    while (item && start <= path.size()) {
        // Without a further backslash find gives npos, the largest value, and min turns it into
        // the end of the path. In Sources\[11]\Input, 18 characters long, the parts end at 7, 12
        // and 18.
        const std::size_t end = std::min(path.find('\\', start), path.size());
        const std::string part = path.substr(start, end - start);
        // More than two characters means there is something between the brackets; stoi throws on
        // an empty text. It also throws when the text does not begin with a number, so an item
        // name in brackets cannot be written in a path. For [11], substr(1, 2) leaves 11.
        if (part.size() > 2 && part.front() == '[' && part.back() == ']')
            item = item->GetFolder(std::stoi(part.substr(1, part.size() - 2)));
        else
            item = item->Find(part);
        // Steps over the backslash: after Sources ends at 7, the next part starts at 8.
        start = end + 1;
    }
    // Null when any part was missing; the callers check for it before they use the item.
    return item;
}

// Adds nothing to ShippedModelTest; it gives the tests below a suite name of their own.
class ItemsTheCodeNamesTest : public ShippedModelTest {};

// Makes the product of each shipped model in turn and resolves the paths of its row with FindPath.
// A missing row, product or root ends the test at once, while missing items and wrong kinds are
// collected, so one run lists them all.
TEST_F(ItemsTheCodeNamesTest, ExistWithTheKindTheCodeExpects)
{
    const std::vector<ShippedModel> models = ShippedModels();
    // The lookup in the loop finds a model without a row, but not a row without a model. The equal
    // count covers that side, and it also keeps an empty model list from passing.
    ASSERT_EQ(models.size(), kByFile.size());
    for (const ShippedModel& model : models) {
        // Compared with end before use: table->second must not be read when the file has no row.
        const auto table = kByFile.find(model.file);
        ASSERT_NE(table, kByFile.end()) << model.file << " has no row in the table";
        CProduct* product = Make(model.row);
        ASSERT_NE(product, nullptr) << model.file;
        CItem* root = product->GetRootItem();
        ASSERT_NE(root, nullptr) << model.file;
        // Goes through the groups in the order of the row. Mavet1.ovl, for example, has the 12
        // entries of kIdentity and then the 6 of kSources, 18 lookups in all.
        for (std::span<const Named> part : table->second)
            for (const Named& named : part) {
                CItem* item = FindPath(root, named.path);
                // KindOf takes the item by reference, so a null one has to be passed over before
                // the kind is compared. Recording the failure without leaving the test lets the
                // remaining entries be checked.
                if (!item) {
                    ADD_FAILURE() << model.file << ": no item \"" << named.path << "\"";
                    continue;
                }
                // Comparing the names of the kinds instead of their values makes a failure print
                // readable words.
                EXPECT_STREQ(KindName(KindOf(*item)), KindName(named.kind)) << model.file << ": " << named.path;
            }
        // Follows the last use of root and its items in this round, so the products are made one
        // after the other.
        DestroySystem();
    }
}

// The tuner of the Hovan family lives in an image of its own.
TEST_F(ItemsTheCodeNamesTest, TheHovanTunerHasItsPresets)
{
    // Searches the whole product list, because the row must be one that has a tuner, which kByFile
    // does not record.
    for (const CProductType* row : ProductTypes()) {
        if (!row->HasTuner() || Util::String(row->GetFileName()) != "Hovan.ovl" || row->IsHidden())
            continue;
        CProduct* product = Make(row);
        ASSERT_NE(product, nullptr);
        CItem* root = product->GetRootItem();
        for (const Named& named : kTuner) {
            CItem* item = FindPath(root, named.path);
            // Unlike in the first test, a missing item ends this one, as the lines below use the
            // pointer.
            ASSERT_NE(item, nullptr) << named.path;
            EXPECT_STREQ(KindName(KindOf(*item)), KindName(named.kind)) << named.path;
            // Folders are checked for their kind only. Of the ten entries in kTuner three are
            // folders, which leaves seven whose image is compared.
            if (named.kind != Folder) {
                // Compares addresses, not contents: an item that pointed to another image with the
                // same bytes would fail.
                EXPECT_EQ(item->GetImage(), &dynamic_cast<CHovan*>(product)->GetTunerImage()) << named.path;
            }
        }
        // The first fitting row is enough; further Hovan rows with a tuner are not made.
        return;
    }
    // Reached only when no row passed the filter, so the test cannot succeed without having
    // checked a tuner.
    FAIL() << "no Hovan row carries a tuner";
}

}  // namespace
