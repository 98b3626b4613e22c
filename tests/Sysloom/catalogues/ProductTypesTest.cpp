/*
 * Checks the product table as a whole: counts of flags and other columns, connector sets, lookups
 * by code or identity, and the code prefixes that tell models apart. The tests read the built rows
 * through ProductTypes, and two of them compare these with the specifications of ProductTypeRows
 * at the same position. MakerRows cuts off the terminator, and CountRows and RowsBeginningWith
 * work on its result. Expected totals are written as numbers, so adding or changing a row means
 * updating the affected counts. Developer mode is shared state that two tests switch on to reach
 * hidden rows.
 */
#include "CatalogueTestSupport.h"

#include "catalogues/CatalogueData.h"
#include "catalogues/Roles.h"
#include "catalogues/ProductRows.h"
#include "foundation/ProductID.h"
#include "foundation/ProductModels.h"
#include "model/system/Connection.h"

#include <map>
#include <set>

namespace {

using ProductTypesTest = CataloguesTest;

// Positions in the result equal those in ProductTypes, because rows are cut from the end alone.
// The user source row is among them.
std::vector<const CProductType*> MakerRows()
{
    return RowsBeforeTerminator(ProductTypes());
}

int CountRows(const std::function<bool(const CProductType*)>& predicate)
{
    int count = 0;
    for (const CProductType* row : MakerRows())
        count += predicate(row) ? 1 : 0;
    return count;
}

bool BeginsWith(const char* text, const std::string& prefix, bool ignoreCase = false)
{
    const std::string t = text;
    // A text shorter than the prefix never matches, which also keeps t[i] in range; an empty
    // prefix matches any text.
    if (t.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // tolower is undefined for negative character values, hence the casts through unsigned
        // char.
        const char a = ignoreCase ? static_cast<char>(std::tolower(static_cast<unsigned char>(t[i]))) : t[i];
        const char b = ignoreCase ? static_cast<char>(std::tolower(static_cast<unsigned char>(prefix[i]))) : prefix[i];
        if (a != b)
            return false;
    }
    return true;
}

// Positions of the rows whose code begins with prefix.
std::set<int> RowsBeginningWith(const std::string& prefix, bool ignoreCase = false)
{
    std::set<int> positions;
    const auto rows = MakerRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (BeginsWith(rows[i]->GetCode(), prefix, ignoreCase))
            positions.insert(static_cast<int>(i));
    return positions;
}

std::string Prefix(int position, std::size_t length)
{
    return std::string(ProductTypes()[position]->GetCode()).substr(0, length);
}

TEST_F(ProductTypesTest, WalkStopsAtTheTerminatorAfterTheMakersRows)
{
    // 88 rows with the terminator last leave 87. A zero flag word in an earlier row would end the
    // walk there and lower the second count.
    ASSERT_EQ(ProductTypes().size(), 88u);
    EXPECT_EQ(MakerRows().size(), 87u);
    EXPECT_EQ(ProductTypes()[ProductRow::Terminator]->GetFlags(), 0u);
    EXPECT_EQ(ProductTypes()[ProductRow::UserSource], CProductType::GetDefault());
    EXPECT_STREQ(ProductRoles::UserSource()->GetCode(), "Other...");
}

TEST_F(ProductTypesTest, FlagBitCounts)
{
    // Maps a bit to the number of rows that carry it. A row can count under several bits, so the
    // counts add up to more than 87.
    const std::map<std::uint32_t, int> first = {
        {0x800, 14},      {0x1000, 49},      {0x2000, 60},      {0x8000, 1},       {0x10000, 79},
        {0x20000, 32},    {0x40000, 15},     {0x80000, 1},      {0x100000, 1},     {0x400000, 4},
        {0x800000, 30},   {0x1000000, 17},   {0x2000000, 16},   {0x4000000, 29},   {0x8000000, 1},
        {0x10000000, 14}, {0x20000000, 9},   {0x40000000, 21},  {0x80000000, 6}};
    const std::map<std::uint32_t, int> second = {{0x2, 8}, {0x8, 6}, {0x10, 5}, {0x20, 6}, {0x40, 6}, {0x80, 9}};
    std::uint32_t allFirst = 0;
    std::uint32_t allSecond = 0;
    for (const auto& [bit, count] : first) {
        // The init capture copies bit, since C++17 does not let a lambda capture a structured
        // binding by its bare name.
        EXPECT_EQ(CountRows([bit = bit](const CProductType* r) { return (r->GetFlags() & bit) != 0; }), count) << std::hex << bit;
        allFirst |= bit;
    }
    for (const auto& [bit, count] : second) {
        EXPECT_EQ(CountRows([bit = bit](const CProductType* r) { return (r->GetFlags2() & bit) != 0; }), count) << std::hex << bit;
        allSecond |= bit;
    }
    // No row may carry a bit outside the two maps, so a new bit has to be added there.
    EXPECT_EQ(CountRows([&](const CProductType* r) { return (r->GetFlags() & ~allFirst) || (r->GetFlags2() & ~allSecond); }), 0);

    std::set<std::uint32_t> words;
    for (const CProductType* row : MakerRows())
        words.insert(row->GetFlags());
    EXPECT_EQ(words.size(), 30u);
    // HasFlag accepts any bit of the mask: 32 rows with 0x20000 and 15 with 0x40000 give 47, and
    // the check below for both bits finds no overlap.
    EXPECT_EQ(CountRows([](const CProductType* r) { return r->HasFlag(0x60000); }), 47);
    EXPECT_EQ(CountRows([](const CProductType* r) { return r->HasFlag(0x60000) && r->HasFlag(0x2000); }), 37);
    EXPECT_EQ(CountRows([](const CProductType* r) { return r->HasFlag(0x20000) && r->HasFlag(0x40000); }), 0);
    // 79 rows with 0x10000, 1 with 0x80000 and 6 with 0x8 in the second word make 86 of the 87, so
    // one row is left.
    EXPECT_EQ(CountRows([](const CProductType* r) { return !r->HasFlag(0x10000 | 0x80000) && !(r->GetFlags2() & 0x8); }), 1)
        << "only the user source is the default type";

    std::map<std::uint32_t, int> generic;
    // The shift pushes the top bit out and bit becomes 0, which ends the inner loop after 32
    // rounds.
    for (const CProductType* row : GenericAmplifierTypes())
        for (std::uint32_t bit = 1; bit; bit <<= 1)
            generic[bit] += (row->GetFlags() & bit) ? 1 : 0;
    EXPECT_EQ(generic[0x8000], 1);
    EXPECT_EQ(generic[0x40000], 1);
    EXPECT_EQ(generic[0x1000000], 7);
    EXPECT_EQ(generic[0x20000000], 4);
}

TEST_F(ProductTypesTest, OtherColumnCounts)
{
    std::map<int, int> slots;
    std::map<int, int> comms;
    std::map<std::string, int> files;
    int noShortCode = 0, sameShortCode = 0, otherShortCode = 0, orvaneNames = 0;
    std::set<std::string> longNames;
    // The specifications have no terminator, so i stays within the 87 rows; each group of counts
    // below adds up to 87, as in 10 + 14 + 6 + 1 + 21 + 35 for the slots.
    const auto specs = ProductTypeRows();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const ProductRowSpec& spec = specs[i];
        const CProductType* row = ProductTypes()[i];
        ++slots[row->GetSourceSlot()];
        ++comms[row->GetCommsType()];
        if (!row->GetFileName().empty())
            ++files[row->GetFileName()];
        // The flag 0x1000 and the file name go together: both occur in 49 rows.
        EXPECT_EQ(!row->GetFileName().empty(), row->HasFlag(0x1000)) << row->GetCode();
        if (!spec.shortCode || !*spec.shortCode)
            ++noShortCode;
        else if (std::string(spec.shortCode) == spec.code)
            ++sameShortCode;
        else
            ++otherShortCode;
        const std::size_t shortLength = std::string(row->GetShortCode()).size();
        // These two rows may exceed the limit of five characters; their short codes have 6 and 7.
        if (i == ProductRow::HovanTessaroShort || i == ProductRow::HovanTessaroLong)
            EXPECT_EQ(shortLength, i == ProductRow::HovanTessaroShort ? 6u : 7u);
        else
            EXPECT_LE(shortLength, 5u) << row->GetCode();
        orvaneNames += row->GetLongName().rfind("Orvane ", 0) == 0 ? 1 : 0;
        EXPECT_TRUE(longNames.insert(row->GetLongName()).second) << row->GetLongName();
    }
    EXPECT_EQ(slots, (std::map<int, int>{{0, 10}, {1, 14}, {2, 6}, {3, 1}, {8, 21}, {12, 35}}));
    EXPECT_EQ(comms, (std::map<int, int>{{0, 31}, {1, 10}, {2, 15}, {3, 21}, {4, 6}, {9, 4}}));
    EXPECT_EQ(noShortCode, 40);
    EXPECT_EQ(sameShortCode, 9);
    EXPECT_EQ(otherShortCode, 38);
    EXPECT_EQ(orvaneNames, 84);
    int named = 0;
    for (const auto& [file, count] : files) {
        named += count;
        // Names here are not empty, as empty ones were skipped above; one shorter than four
        // characters would make substr throw.
        EXPECT_EQ(file.substr(file.size() - 4), ".ovl");
    }
    EXPECT_EQ(named, 49);
    // Checked before the lookup below, because operator[] would add an entry for an absent name.
    EXPECT_EQ(files.size(), 19u);
    EXPECT_EQ(files[ProductRoles::Hovan()->GetFileName()], 14);
    for (int i = ProductRow::Pirel; i <= ProductRow::HovanModel3; ++i)
        EXPECT_EQ(ProductTypes()[i]->GetFileName(), ProductRoles::Hovan()->GetFileName());
}

TEST_F(ProductTypesTest, ConnectorSets)
{
    const auto specs = ProductTypeRows();
    std::set<const ConnectorSpec*> sets;
    int withoutSet = 0, connectors = 0;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const int count = ProductTypes()[i]->GetConnections().GetCount();
        EXPECT_EQ(count, static_cast<int>(specs[i].connectors.size()));
        // Rows without connectors are left out before the set is filled, so an empty span's
        // address is not counted as a set.
        if (specs[i].connectors.empty()) {
            ++withoutSet;
            continue;
        }
        // The sets' descriptors: a set that serves two rows counts once.
        if (sets.insert(specs[i].connectors.data()).second)
            connectors += count;
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 32);
        for (const CConnection* c : ProductTypes()[i]->GetConnections())
            EXPECT_TRUE(c->IsInput() || c->IsOutput()) << specs[i].code << ' ' << c->GetName();
    }
    // 87 - 31 = 56 rows have connectors but there are 50 sets, so six rows reuse a set already
    // counted.
    EXPECT_EQ(withoutSet, 31);
    EXPECT_EQ(sets.size(), 50u);
    EXPECT_EQ(connectors, 523);
    EXPECT_EQ(ProductRoles::UserSource()->GetConnections().GetCount(), 0);
    EXPECT_EQ(ProductRoles::FalvoTuner()->GetConnections().GetCount(), 0);

    const CConnections& dravik = ProductRoles::Dravik()->GetConnections();
    ASSERT_EQ(dravik.GetCount(), 8);
    // Connectors 0 to 4 are inputs; 5 to 7 are not, which makes them outputs by the check above.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(dravik[i]->IsInput(), i < 5) << i;
    EXPECT_EQ(dravik[0]->GetName(), "DI");
}

TEST_F(ProductTypesTest, DabRowsRepeatTheirFmSibling)
{
    int dabRows = 0;
    const auto rows = MakerRows();
    for (const CProductType* dab : rows) {
        if (!dab->HasFlag(0x80000000))
            continue;
        ++dabRows;
        const std::string code = dab->GetCode();
        // The assertion makes sure that the last four characters are the suffix before they are
        // cut off to get the sibling's code: "LR15 DAB" would lead to "LR15".
        ASSERT_EQ(code.substr(code.size() - 4), " DAB");
        const CProductType* fm = CProductType::Find(code.substr(0, code.size() - 4).c_str());
        ASSERT_NE(fm, nullptr) << code;
        EXPECT_EQ(dab->GetFlags(), (fm->GetFlags() & ~0x800u) | 0x80000000u) << code;
        // Without this check, a sibling lacking 0x800 would pass the comparison above.
        EXPECT_TRUE(fm->HasFlag(0x800));
        EXPECT_EQ(dab->GetFlags2(), fm->GetFlags2());
        EXPECT_EQ(dab->GetFileName(), fm->GetFileName());
        ASSERT_EQ(dab->GetConnections().GetCount(), fm->GetConnections().GetCount());
        for (int i = 0; i < fm->GetConnections().GetCount(); ++i)
            EXPECT_EQ(dab->GetConnections()[i]->GetType(), fm->GetConnections()[i]->GetType());

        // The identity carries the sibling's code in both lookups, so the Tuner property decides
        // between the two rows. The second SetProperty has to replace the value set first.
        Util::ProductID identity(fm->GetCode());
        identity.SetProperty("Tuner", "dab");
        EXPECT_EQ(FindProductTypeByIdentity(identity), dab);
        identity.SetProperty("Tuner", "FM");
        EXPECT_EQ(FindProductTypeByIdentity(identity), fm);
    }
    // Six rows, as counted for 0x80000000 in FlagBitCounts; a loop that met no DAB row would
    // otherwise pass.
    EXPECT_EQ(dabRows, 6);
}

// Every code and short code finds its own row: nothing shadows another row,
// a generic amplifier or a source type.
TEST_F(ProductTypesTest, EveryCodeAndShortCodeFindsItsOwnRow)
{
    for (const CProductType* row : MakerRows()) {
        // Find does not answer hidden rows while developer mode is off.
        if (row->IsHidden())
            continue;
        EXPECT_EQ(CProductType::Find(row->GetCode()), row) << row->GetCode();
        EXPECT_EQ(CProductType::Find(row->GetShortCode()), row) << row->GetShortCode();
    }
    // Short codes are left out here, since those of generic amplifiers are not searched.
    for (auto table : {GenericAmplifierTypes(), SourceTypes()})
        for (const CProductType* row : table)
            EXPECT_EQ(CProductType::Find(row->GetCode()), row) << row->GetCode();
}

TEST_F(ProductTypesTest, HiddenRowOnlyInDeveloperMode)
{
    const CProductType* bralo = ProductRoles::Bralo();
    ASSERT_TRUE(bralo->IsHidden());
    EXPECT_EQ(CProductType::Find(bralo->GetCode()), nullptr);
    // From here to the reset there are no fatal assertions, so a failed check still switches the
    // mode off for the tests that follow.
    CProductType::SetDeveloperMode(true);
    EXPECT_EQ(CProductType::Find(bralo->GetCode()), bralo);
    CProductType::SetDeveloperMode(false);
}

// rows holds positions in ProductTypes, and length is the number of leading characters that set
// the model apart; model serves as the label in failure messages.
struct ModelPrefix {
    const char* model;
    std::vector<int> rows;
    std::size_t length;
};

TEST_F(ProductTypesTest, ModelPrefixesAreSharedByTheModelsRowsAndNoOthers)
{
    using namespace ProductRow;
    const ModelPrefix models[] = {
        {"Tavin", {TavinV4, TavinV6, TavinV8}, 3},
        {"Kalvo", {KalvoV3, KalvoV4, KalvoV4Second}, 3},
        {"Mirta", {Mirta, MirtaI, MirtaV3, MirtaV5, MirtaV6}, 3},
        {"Sorvek", {Sorvek, SorvekV2, SorvekV3}, 3},
        {"Vexa", {Vexa}, 3},
        {"Istrel", {Istrel, Istrel + 1}, 3},
        {"Dravik", {Dravik}, 3},
        {"Lurvo 1", {LurvoModel1, LurvoModel1Dab}, 3},
        {"Lurvo 2", {LurvoModel2}, 3},
        {"Lurvo 3", {LurvoModel3, LurvoModel3Dab}, 3},
        {"Hovan", {Hovan, 28, 29, 30, 31, 32, 33, 34, 35}, 3},
        {"Hovan model 3", {HovanModel3}, 3},
        {"Falvo", {Falvo, Falvo + 1, SecondFalvoVariant, SecondFalvoVariant + 1}, 3},
        {"Falvo model 2", {FalvoModel2, FalvoModel2 + 1}, 3},
        {"Grelt", {Grelt, Grelt2}, 3},
        {"Ombrel", {Ombrel}, 3},
        {"Mavet 1", {Mavet1}, 3},
        {"Mavet 2", {Mavet2}, 3},
        {"Tesmo", {HovanTessaroShort, HovanTessaroLong}, 3},
        {"Pirel", {Pirel}, 3},
        {"Hovan model 2, third form", {HovanModel2Form3}, 4},
        {"Kemro", {Kemro}, 4},
        {"Jultz", {Jultz}, 4},
        {"first Falvo variant", {FirstFalvoVariant, FirstFalvoVariant + 1}, 4},
        {"second Falvo variant", {SecondFalvoVariant, SecondFalvoVariant + 1}, 4},
    };
    std::set<std::string> prefixes;
    for (const ModelPrefix& model : models) {
        // The prefix is read from the model's first row; the search over the whole table must then
        // give exactly the listed rows, so an additional row with that start fails.
        const std::string prefix = Prefix(model.rows.front(), model.length);
        EXPECT_EQ(RowsBeginningWith(prefix), std::set<int>(model.rows.begin(), model.rows.end())) << model.model;
        // Three-character prefixes must differ between models. Longer ones are exempt, as they can
        // name rows that also belong to a shorter entry: the second Falvo variant appears under
        // "Falvo" as well.
        if (model.length == 3) {
            EXPECT_TRUE(prefixes.insert(prefix).second) << model.model << " shares " << prefix;
        }
    }
    EXPECT_TRUE(BeginsWith(ProductRoles::Vexa()->GetCode(), "Vex"));
    // The Tavin prefix is compared with case.
    std::string lowerTavin = Prefix(TavinV4, 3);
    for (char& c : lowerTavin)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(RowsBeginningWith(lowerTavin, true), RowsBeginningWith(Prefix(TavinV4, 3)));
    // None of the second Hovan model's forms matches the Hovan prefix.
    for (int row : {Pirel, HovanTessaroShort, HovanTessaroLong, HovanModel2Form3})
        EXPECT_FALSE(BeginsWith(ProductTypes()[row]->GetCode(), Prefix(Hovan, 3))) << row;
}

TEST_F(ProductTypesTest, VersionPrefixesAreDistinctFromSiblingsWithoutCase)
{
    using namespace ProductRow;
    // Five characters are enough to single out each of these versions, even without regard to
    // case, whereas three find their siblings too.
    for (int row : {TavinV6, TavinV8, MirtaV3, MirtaV5, MirtaV6, SorvekV2, SorvekV3})
        EXPECT_EQ(RowsBeginningWith(Prefix(row, 5), true), std::set<int>{row}) << row;
    EXPECT_EQ(RowsBeginningWith(ProductTypes()[HovanTessaroLong]->GetCode(), true), std::set<int>{HovanTessaroLong});
    // The short form has 6 characters and the long one 7, but the short is not the start of the
    // long, or two rows would be found here.
    EXPECT_EQ(RowsBeginningWith(ProductTypes()[HovanTessaroShort]->GetCode(), true), std::set<int>{HovanTessaroShort});
    EXPECT_EQ(std::string(ProductTypes()[HovanTessaroShort]->GetCode()).size(), 6u);
    EXPECT_EQ(std::string(ProductTypes()[HovanTessaroLong]->GetCode()).size(), 7u);

    // Longer version codes that products report reach the latest rows.
    const std::string mirta = ProductRoles::MirtaV6()->GetCode();
    const std::string sorvek = ProductRoles::SorvekV3()->GetCode();
    // Find still reaches these rows when characters follow their code, while Exists does not
    // accept the longer text.
    EXPECT_EQ(CProductType::Find((mirta + "-B2").c_str()), ProductRoles::MirtaV6());
    EXPECT_EQ(CProductType::Find((sorvek + "X").c_str()), ProductRoles::SorvekV3());
    EXPECT_FALSE(CProductType::Exists((mirta + "-B2").c_str()));
    for (const char* code : {ProductRoles::KalvoV4Third, ProductRoles::MirtaDot2, ProductRoles::MirtaIDot2,
                             ProductRoles::MirtaIP})
        EXPECT_FALSE(CProductType::Exists(code)) << code << " has no row of its own";
    EXPECT_EQ(RowsBeginningWith(std::string(ProductRoles::KalvoV4Third).substr(0, 3)),
              RowsBeginningWith(Prefix(KalvoV3, 3)));
}

TEST_F(ProductTypesTest, NovraDigitAndCindroNumberAreTheirsAlone)
{
    using namespace ProductRow;
    // Fourteen rows of four models share the first digit of their codes; a row elsewhere that
    // began with it would break this.
    const std::set<int> novra = {TavinV4, TavinV6, TavinV8, KalvoV3, KalvoV4, KalvoV4Second, Mirta,
                                 MirtaI,  MirtaV3, MirtaV5, MirtaV6, Sorvek,  SorvekV2,     SorvekV3};
    const char digit = ProductRoles::TavinV4()->GetCode()[0];
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(digit)));
    EXPECT_EQ(RowsBeginningWith(std::string(1, digit)), novra);
    for (auto table : {GenericAmplifierTypes(), SourceTypes()})
        for (const CProductType* row : table)
            EXPECT_NE(row->GetCode()[0], digit) << row->GetCode();

    const std::string cindro = ProductRoles::Cindro()->GetCode();
    // The number runs from the first digit to the end of the code. A code without digits would
    // make substr throw.
    const std::string number = cindro.substr(cindro.find_first_of("0123456789"));
    EXPECT_GE(number.size(), 2u);
    auto expectWithoutNumber = [&](const char* code) {
        // Compares addresses, not text, to leave out the Cindro row itself, whose code does
        // contain the number.
        if (code != ProductRoles::Cindro()->GetCode()) {
            EXPECT_EQ(std::string(code).find(number), std::string::npos) << code;
        }
    };
    for (auto table : {ProductTypes(), GenericAmplifierTypes(), SourceTypes()})
        for (const CProductType* row : table)
            expectWithoutNumber(row->GetCode());
    for (const CSpeakerType* row : SpeakerTypes())
        expectWithoutNumber(reinterpret_cast<const CProductType*>(row)->GetCode());
}

TEST_F(ProductTypesTest, NamedRowsAndIdentities)
{
    EXPECT_EQ(CProductType::Find("Falvo Tuner"), ProductRoles::FalvoTuner());
    EXPECT_STRNE(ProductRoles::FalvoTuner()->GetShortCode(), "Falvo Tuner");
    EXPECT_TRUE(ProductRoles::FalvoTuner()->HasFlag(0x8000000));
    EXPECT_EQ(CProductType::Find("Pello"), ProductRoles::LaserdiscDemodulator());
    EXPECT_NE(ProductRoles::NetworkPlayer(), ProductRoles::LaserdiscDemodulator());
    EXPECT_EQ(CProductType::Find(ProductRoles::NetworkPlayer()->GetCode()), ProductRoles::NetworkPlayer());
    for (const char* reserved : ProductRoles::ReservedIdentityTexts()) {
        EXPECT_EQ(CProductType::Find(reserved), nullptr) << reserved;
        EXPECT_EQ(FindProductTypeByIdentity(Util::ProductID(reserved)), nullptr) << reserved;
    }
    EXPECT_EQ(FindProductTypeByIdentity(Util::ProductID(ProductRoles::Vexa()->GetCode())), ProductRoles::Vexa());
    for (const CProductType* amplifier : {ProductRoles::Dravik(), ProductRoles::Velmar(), ProductRoles::Pellor(),
                                          ProductRoles::Corrin()})
        EXPECT_TRUE(amplifier->IsAmplifier()) << amplifier->GetCode();
    EXPECT_TRUE(ProductRoles::Istrel()->IsAmplifier());
    EXPECT_TRUE(ProductRoles::Wendal()->GetConnections()[0]->GetKind() == ConnectionKind::DigitalCoax);
}

TEST_F(ProductTypesTest, LooseLookupsOverTheRealRows)
{
    struct Case {
        const char* searched;
        const CProductType* (*expected)();
    };
    const Case cases[] = {
        {"lr-15", ProductRoles::LurvoModel1},
        {"lr15 dab", ProductRoles::LurvoModel1Dab},
        {"LR15D", ProductRoles::LurvoModel1Dab},  // its short code
        {"9tv 60", ProductRoles::TavinV6},
        {"tsm_25_tr", ProductRoles::HovanTessaroLong},
        {"falvo-tuner", ProductRoles::FalvoTuner},
        {"Other...", ProductRoles::UserSource},
        {"user", ProductRoles::UserSource},
    };
    // Case and separators are ignored: "9tv 60" and "lr-15" find their rows, and "LR15D" matches
    // by short code.
    for (const Case& c : cases)
        EXPECT_EQ(CProductType::Find(c.searched), c.expected()) << c.searched;
    // Part of a code or extra digits find nothing. The empty text must not reach the terminator,
    // whose code is empty as well.
    for (const char* nothing : {"LR1", "LR155", "9TV4", "9TV400", "Amp", ""})
        EXPECT_EQ(CProductType::Find(nothing), nullptr) << nothing;
    EXPECT_TRUE(ProductRoles::LurvoModel1Dab()->Is("lr15d"));
    EXPECT_FALSE(ProductRoles::LurvoModel1()->Is("LR15 DAB"));

    // The module-variant designations are told apart by containment.
    const auto designations = ProductRoles::GreltModuleVariantDesignations();
    ASSERT_EQ(designations.size(), 3u);
    // Ordered pairs are compared, so containment is checked both ways: three designations give 3 *
    // 2 = 6 checks.
    for (const char* a : designations)
        for (const char* b : designations)
            if (a != b) {
                EXPECT_EQ(std::string(a).find(b), std::string::npos) << a << " contains " << b;
            }
}

TEST_F(ProductTypesTest, EveryModelNameAProductAnswersFindsItsRow)
{
    // The hidden video processor is identified in developer mode only.
    CProductType::SetDeveloperMode(true);
    // The code is followed by a carriage return and a second field, so the parser has to separate
    // the model from the rest before the row is looked up.
    for (const Util::ProductModels::ModelCode& model : Util::ProductModels::ModelNameTable()) {
        Util::ProductID identity;
        identity.Parse(Util::String(model.code) + "\rS/N 1");
        ASSERT_TRUE(identity.IsIdentified()) << model.code;
        const CProductType* row = FindProductTypeByIdentity(identity);
        ASSERT_NE(row, nullptr) << model.code;
        EXPECT_STREQ(row->GetCode(), model.name);
    }
    for (auto list : {Util::ProductModels::MaskListA(), Util::ProductModels::MaskListB(),
                      Util::ProductModels::NumberlessModels()})
        for (const char* name : list)
            EXPECT_TRUE(CProductType::Exists(name)) << name;
    EXPECT_TRUE(CProductType::Exists(Util::ProductModels::CodeModelFamily()));
    CProductType::SetDeveloperMode(false);
}

}  // namespace
