/*
 * Builds the small system in which the dynamic-type tests run and gives them helpers to drive it.
 * SetUp files one definition text, made by FixtureDefinition, under the file names of several
 * product classes and has those classes make RuleControllers; a test then makes units, places
 * loudspeakers and sets item values. The lookup helpers ask an item for its type, which is what
 * resolves it, and hand back the name or the choices as copies that a later resolution cannot
 * change. Product makers and the type resolver are set outside the fixture object, so TearDown has
 * to undo both.
 */
#include "DynamicTypesFixture.h"

#include "catalogues/Roles.h"
#include "model/items/EnumItemType.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/DynamicTypes.h"

#include <cstring>
#include <sstream>
#include <utility>

namespace {

// These are declared as dynamic integer types. An item that names one is given a variant from
// kVariants, or keeps the generic type when no variant fits or the chosen one is not registered.
const char* const kGenericIntegers[] = {
    "Gain", "Falvo Gain", "Delay", "Channel type", "DSP mode", "Frequency", "Falvo Frequency", "Quessa Waveband",
    "Hovan Waveband", "Falvo Waveband", "Falvo Tuner Preset DSP mode", "Brisca Tuner Preset DSP mode",
    "Lip sync (extended)", "Surround option (music)", "Surround option (logic)", "Rear delay PLIIxMus",
    "Rear delay PLIIxMov/PLIIxTHX"};

// Also dynamic, but shown as enums: for these the tests look at the list of choices that a
// resolution leaves, not at the name of a variant.
const char* const kGenericChoices[] = {
    "Surround option (ambi)", "Room profile", "Room profile (Music)", "Room profile (Logic)", "Room profile (Movie)",
    "Kalvo Audio main priority", "Falvo Audio main priority", "Grelt Audio main priority", "PexilLegend",
    "BraloInput", "Music2 preset", "Music6 preset", "Movie2 preset", "Movie6 preset"};

// Every variant the rules may pick, except "Brisca LW frequency", which the
// tests keep unregistered.
const char* const kVariants[] = {
    "DSP mode (4 surrounds)", "DSP mode (other)", "Rear delay PLIIxMus (sides)", "Rear delay PLIIxMus (no sides)",
    "Rear delay Pro Logic/THXCinema (sides)", "Rear delay PLIIxMov/PLIIxTHX (sides)",
    "Rear delay PLIIxMov/PLIIxTHX (no sides)", "Tuner Preset DSP mode (FM)", "Falvo Tuner Preset DSP mode (non-FM)",
    "Brisca Tuner Preset DSP mode (non-FM)", "Falvo DSP Sub Gain", "Falvo Sub Gain", "Falvo DSP Gain",
    "Falvo Analogue Gain", "Gain (DSP sub)", "Gain (DSP main)", "Gain (sub)", "Gain (main)", "Surround (music)",
    "Surround (music NS)", "Surround (logic)", "Surround (logic NS)", "Delay (surround)", "Delay (normal)",
    "Quessa Waveband (DAB)", "Quessa Waveband (US)", "Quessa Waveband (Other)", "Hovan Waveband (US)",
    "Hovan Waveband (Other)", "Falvo Waveband (DAB)", "Falvo Waveband (US)", "Falvo Waveband (Other)",
    "Brisca FM frequency (Japan)", "Brisca FM frequency", "Brisca MW frequency (US)", "Brisca MW frequency",
    "DAB frequency", "Falvo FM frequency (Japan)", "Falvo FM frequency", "Falvo MW frequency (US)",
    "Falvo MW frequency", "Falvo LW frequency", "Channel type (sub)", "Channel type (main)", "Lip sync (0-85)",
    "Lip sync (0-30)"};

// With the defaults an item takes one whole byte. The switches of "Setup" pass a bit and a length
// of 1 instead, so that seven of them share byte 11.
std::string Item(const std::string& name, const std::string& type, int byte, int bit = 0, int length = 8)
{
    std::ostringstream text;
    text << "<item name=\"" << name << "\" type=\"" << type << "\"><address byte=\"" << byte << "\" bit=\"" << bit
         << "\" length=\"" << length << "\"/></item>\n";
    return text.str();
}

// One unit's settings (bytes 10 to 200): "Setup", "Audio", "Tuner",
// "Labels", "Rear", ten output folders in output-channel order and a
// Falvo's "Sub" and "Center" after them, and thirty preset folders.
std::string FixtureDefinition()
{
    // Items must not overlap, or setting one would change another. "Label" takes 48 bits, which is
    // six bytes from 40 to 45, so the next item starts at 46.
    std::ostringstream text;
    // Types that the items use but the loops below do not declare, such as "Waveband" and
    // "Yes/No", have to come from the included Common.ovl.
    text << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<product>\n"
            "<xinclude href=\"Common.ovl\" once=\"true\"/>\n";
    for (const char* name : kGenericIntegers)
        text << "<type name=\"" << name << "\" display=\"int\" dynamic=\"true\"/>\n";
    for (const char* name : kGenericChoices)
        text << "<type name=\"" << name << "\" display=\"enum\" dynamic=\"true\"/>\n";
    // Raised before each use, so the first variant gets a maximum of 101, the second 102, and no
    // two variants share one.
    int maximum = 100;
    for (const char* name : kVariants)
        text << "<type name=\"" << name << "\" display=\"int\" max=\"" << ++maximum << "\"/>\n";
    text << "<node name=\"Unit\">\n<node name=\"Setup\">\n"
         << Item("Tuner region", "Tuner region", 10, 0, 2) << Item("Video card", "Yes/No", 11, 0, 1)
         << Item("Video card version 2", "Yes/No", 11, 1, 1) << Item("DVI input", "Yes/No", 11, 2, 1)
         << Item("PassThru input", "Yes/No", 11, 3, 1) << Item("RGB input", "Yes/No", 11, 4, 1)
         << Item("YCrCb input", "Yes/No", 11, 5, 1) << Item("S-Video input", "Yes/No", 11, 6, 1)
         << "</node>\n<node name=\"Audio\">\n"
         << Item("Kalvo priority", "Kalvo Audio main priority", 12) << Item("Falvo priority", "Falvo Audio main priority", 13)
         << Item("Grelt priority", "Grelt Audio main priority", 14) << Item("Legend", "PexilLegend", 15)
         << Item("Bralo input", "BraloInput", 16) << Item("Music2", "Music2 preset", 17)
         << Item("Music6", "Music6 preset", 18) << Item("Movie2", "Movie2 preset", 19)
         << Item("Movie6", "Movie6 preset", 20) << Item("Music profile", "Room profile (Music)", 21)
         << Item("Logic profile", "Room profile (Logic)", 22) << Item("Movie profile", "Room profile (Movie)", 23)
         << Item("Lip sync", "Lip sync (extended)", 24) << Item("DSP mode", "DSP mode", 25)
         << Item("Surround music", "Surround option (music)", 26) << Item("Surround logic", "Surround option (logic)", 27)
         << Item("Ambience", "Surround option (ambi)", 28) << Item("2+2+2", "2+2+2", 29)
         << "</node>\n<node name=\"Tuner\">\n"
         << Item("Waveband", "Waveband", 30) << Item("Frequency", "Frequency", 31)
         << Item("Falvo Frequency", "Falvo Frequency", 32) << Item("Quessa Waveband", "Quessa Waveband", 33)
         << Item("Hovan Waveband", "Hovan Waveband", 34) << Item("Falvo Waveband", "Falvo Waveband", 35)
         << Item("Falvo preset mode", "Falvo Tuner Preset DSP mode", 36)
         << Item("Brisca preset mode", "Brisca Tuner Preset DSP mode", 37)
         << "</node>\n<node name=\"Labels\">\n"
         << Item("Very small font", "Yes/No", 38, 0, 1) << Item("Label", "Button label", 40, 0, 48)
         << "</node>\n<node name=\"Rear\">\n"
         << Item("Surround option", "Surround option", 46) << Item("Pro Logic", "Yes/No", 47, 0, 1)
         << Item("Music delay", "Rear delay PLIIxMus", 48) << Item("Movie delay", "Rear delay PLIIxMov/PLIIxTHX", 49)
         << "</node>\n<node name=\"Outputs\">\n";
    for (int channel = 0; channel < 10; ++channel) {
        // Each output has five bytes: channel 3 starts at 75 and has its distance at 79. Channel 9
        // ends at 60 + 45 + 4 = 109, just below "Sub" at 110.
        const int base = 60 + 5 * channel;
        text << "<node name=\"Out" << channel << "\">\n"
             << Item("Gain", "Gain", base) << Item("Falvo Gain", "Falvo Gain", base + 1) << Item("Delay", "Delay", base + 2)
             << Item("Channel type", "Channel type", base + 3) << Item("Distance", "Speaker distance", base + 4)
             << "</node>\n";
    }
    // A Falvo controller names the folders of its outputs.
    for (const auto& [name, byte] : {std::pair{"Sub", 110}, std::pair{"Center", 111}})
        text << "<node name=\"" << name << "\">\n" << Item("Falvo Gain", "Falvo Gain", byte) << "</node>\n";
    text << "</node>\n<node name=\"Presets\">\n";
    // Each preset has two bytes: P25 keeps its mode at 170 and its profile at 171. The mode is a
    // plain "Byte" here, unlike the dynamic "DSP mode" under "Audio", so a test can store a bare
    // mode number.
    for (int position = 0; position < 30; ++position)
        text << "<node name=\"P" << position << "\">\n"
             << Item("DSP mode", "Byte", 120 + 2 * position) << Item("Room profile", "Room profile", 121 + 2 * position)
             << "</node>\n";
    text << "</node>\n</node>\n</product>\n";
    return text.str();
}

}  // namespace

void DynamicTypesTest::SetUp()
{
    ModelTest::SetUp();
    // All the product files get the same text, so a path such as "Tuner\Frequency" works whichever
    // product row a test picks.
    const std::string definition = FixtureDefinition();
    std::map<std::string, std::string> files;
    for (const char* name : {"Hovan.ovl", "Falvo.ovl", "Falvo2.ovl", "Istrel.ovl", "Grelt.ovl", "Kalvo4.ovl",
                             "Kalvo3.ovl", "Tavin.ovl", "Lurvo1.ovl", "Lurvo3.ovl"})
        files[name] = definition;
    // The shipped types, but for the variant the tests keep unregistered.
    std::string common = ShippedDefinition("Common.ovl");
    const std::size_t lw = common.find("<type name=\"Brisca LW frequency\"");
    // The erased part runs from the tag to the end of its line, with the + 1 taking the newline
    // too: a tag at 40 and a newline at 99 give 60 characters. This relies on the type being
    // declared on a single line.
    if (lw != std::string::npos)
        common.erase(lw, common.find('\n', lw) + 1 - lw);
    files["Common.ovl"] = common;
    folder = std::make_unique<DefinitionFolder>(files);
    // MakeUnit casts what it gets to RuleController, so each class whose rows the tests use needs
    // this maker before the first unit is made.
    for (ProductClass productClass : {ProductClass::Hovan, ProductClass::Falvo, ProductClass::Grelt,
                                      ProductClass::Kalvo4, ProductClass::Kalvo3, ProductClass::Tavin,
                                      ProductClass::Lurvo})
        SetProductMaker(productClass, [](const CProductType* type) { return new RuleController(type); });
    InstallDynamicTypeRules();
}

void DynamicTypesTest::TearDown()
{
    // The resolver and the makers would otherwise stay in force for whichever test runs next.
    SetDynamicTypeResolver(nullptr);
    for (ProductClass productClass : {ProductClass::Hovan, ProductClass::Falvo, ProductClass::Grelt,
                                      ProductClass::Kalvo4, ProductClass::Kalvo3, ProductClass::Tavin,
                                      ProductClass::Lurvo})
        SetProductMaker(productClass, {});
    ModelTest::TearDown();
    // Released last, so that the definition files are still there while the base class tears down.
    folder.reset();
}

RuleController* DynamicTypesTest::MakeUnit(const CProductType* row)
{
    // The cast gives null both when nothing was made and when the product is of another class.
    // EXPECT only records the failure, so a caller that goes on to use the unit should assert on
    // it.
    auto* unit = dynamic_cast<RuleController*>(Make(row));
    EXPECT_NE(unit, nullptr);
    return unit;
}

CSpeaker* DynamicTypesTest::Place(const CSpeakerType* type, SP position)
{
    CSpeaker* speaker = CSpeaker::CreateAt(type, position);
    EXPECT_NE(speaker, nullptr);
    return speaker;
}

void DynamicTypesTest::PlaceMains(const std::vector<SP>& positions)
{
    for (SP position : positions)
        Place(SpeakerRoles::GenericActive(), position);
}

void DynamicTypesTest::SetUserTypes(RuleController& unit,
                                    const std::vector<std::tuple<int, std::string, bool, bool, bool>>& types)
{
    auto block = unit.GetProfileBlock();
    // A number of 0xFF marks the end of the table, so filling the block first ends it right after
    // the last record written.
    std::fill(block.begin(), block.end(), 0xFF);
    std::size_t at = 0;
    for (const auto& [number, name, music, logic, movie] : types) {
        // A record is 14 bytes: the number, ten characters of name, then the music, logic and
        // movie flags. The caller keeps the list within the block; 13 records take 182 bytes.
        unsigned char* record = block.data() + at;
        record[0] = static_cast<unsigned char>(number);
        // The name has no terminator. A short one is padded with spaces and a long one is cut at
        // ten characters.
        std::memset(record + 1, ' ', 10);
        std::memcpy(record + 1, name.data(), std::min<std::size_t>(name.size(), 10));
        record[11] = music;
        record[12] = logic;
        record[13] = movie;
        at += 14;
    }
}

CItem* DynamicTypesTest::ItemOf(CProduct* unit, const char* path)
{
    CItem* item = unit->GetRootItem()->Find(path);
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one. The path is added to the message to show which lookup failed.
    EXPECT_NE(item, nullptr) << path;
    return item;
}

std::string DynamicTypesTest::TypeNameOf(CProduct* unit, const char* path)
{
    CItem* item = ItemOf(unit, path);
    // GetType resolves the type for this item at the moment of the call, so a test must finish
    // placing loudspeakers and setting values first. A missing item gives an empty name.
    return item ? std::string(CItemType::GetName(item->GetType())) : std::string();
}

ChoiceList DynamicTypesTest::ChoicesOf(const CEnumItemType& type)
{
    // Hold the snapshot for the whole loop: a resolution on another thread
    // may publish a new list and free this one meanwhile.
    const CEnumItemType::ChoiceList snapshot = type.GetChoiceList();
    ChoiceList list;
    for (const auto& [name, value] : *snapshot)
        list.emplace_back(std::string(name), value);
    return list;
}

ChoiceList DynamicTypesTest::ChoicesOf(CProduct* unit, const char* path)
{
    CItem* item = ItemOf(unit, path);
    // GetType comes before the list is read, as it refills the choices for this very item. When
    // the type is not an enum the result is empty, but the failure below is still recorded, so a
    // test that expects an empty list cannot pass by accident.
    const auto* type = item ? dynamic_cast<const CEnumItemType*>(item->GetType()) : nullptr;
    EXPECT_NE(type, nullptr) << path;
    return type ? ChoicesOf(*type) : ChoiceList{};
}
