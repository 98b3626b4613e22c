/*
 * Holds the rules of the product types against the catalogue tables: which rows each model
 * predicate accepts, the family numbers, the choice of a free source key, the default inputs and
 * the default row. Expectations are written as row positions or short case tables and compared
 * with every row of the tables, so a new or moved row that breaks a rule shows up by its code. The
 * tests ask the types directly and create no products; only the source key test changes system
 * state, by marking keys as used.
 */
#include "catalogues/Catalogues.h"
#include "catalogues/ProductRows.h"
#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/products/ProductType.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Predicate = bool (CProductType::*)() const;

// Ties a member function of the type to the exact set of rows that must satisfy it; the name is
// there for the failure messages.
struct PredicateCase {
    const char* name;
    Predicate predicate;
    std::set<int> rows;  // the product rows it holds for; no other row of any table
};

// Every row of every product-type table, each with its product-row position
// (-1 outside the product table).
std::vector<std::pair<const CProductType*, int>> AllRows()
{
    std::vector<std::pair<const CProductType*, int>> rows;
    // Counts along with the product table, so a position can be compared with the ProductRow
    // constants.
    int position = 0;
    for (const CProductType* row : ProductTypes())
        rows.emplace_back(row, position++);
    // Rows of the other two tables share the position -1, which no expected set contains.
    for (auto table : {GenericAmplifierTypes(), SourceTypes()})
        for (const CProductType* row : table)
            rows.emplace_back(row, -1);
    return rows;
}

class ProductTypeRulesTest : public ModelTest {};

}  // namespace

TEST_F(ProductTypeRulesTest, EachPredicateHoldsExactlyForItsModelsRows)
{
    using namespace ProductRow;
    const std::set<int> tavin = {TavinV4, TavinV6, TavinV8};
    const std::set<int> kalvo = {KalvoV3, KalvoV4, KalvoV4Second};
    const std::set<int> mirta = {Mirta, MirtaI, MirtaV3, MirtaV5, MirtaV6};
    const std::set<int> sorvek = {Sorvek, SorvekV2, SorvekV3};
    const std::set<int> hovanModel2 = {Pirel, HovanTessaroShort, HovanTessaroLong, HovanModel2Form3};
    // The Hovan family is put together from the Model 2 rows, the run from Hovan to row 35 and the
    // Model 3 row. Inserting a row into the catalogue inside or before that run means checking the
    // literal end.
    std::set<int> hovanFamily = hovanModel2;
    for (int row = Hovan; row <= 35; ++row)
        hovanFamily.insert(row);
    hovanFamily.insert(HovanModel3);
    // The Novra series is the union of the four model sets above, so a row added to one of them is
    // expected in the series too.
    std::set<int> novra = tavin;
    novra.insert(kalvo.begin(), kalvo.end());
    novra.insert(mirta.begin(), mirta.end());
    novra.insert(sorvek.begin(), sorvek.end());

    // The sets may overlap: Istrel, for example, has its own predicate and also belongs to the
    // Falvo family, and HovanModel3 counts as Hovan family without being a Model 2.
    const PredicateCase cases[] = {
        {"IsTavin", &CProductType::IsTavin, tavin},
        {"IsKalvo", &CProductType::IsKalvo, kalvo},
        {"IsMirta", &CProductType::IsMirta, mirta},
        {"IsMirtaV5", &CProductType::IsMirtaV5, {MirtaV5}},
        {"IsMirtaV6", &CProductType::IsMirtaV6, {MirtaV6}},
        {"IsVexa", &CProductType::IsVexa, {Vexa}},
        {"IsSorvek", &CProductType::IsSorvek, sorvek},
        {"IsSorvekV3", &CProductType::IsSorvekV3, {SorvekV3}},
        {"IsKemro", &CProductType::IsKemro, {Kemro}},
        {"IsJultz", &CProductType::IsJultz, {Jultz}},
        {"IsCindro", &CProductType::IsCindro, {Cindro}},
        {"IsIstrel", &CProductType::IsIstrel, {Istrel, Istrel + 1}},
        {"IsDravik", &CProductType::IsDravik, {Dravik}},
        {"IsLurvoModel1", &CProductType::IsLurvoModel1, {LurvoModel1, LurvoModel1Dab}},
        {"IsLurvoModel2", &CProductType::IsLurvoModel2, {LurvoModel2}},
        {"IsLurvoModel3", &CProductType::IsLurvoModel3, {LurvoModel3, LurvoModel3Dab}},
        {"IsHovanModel2", &CProductType::IsHovanModel2, hovanModel2},
        {"IsHovanModel3", &CProductType::IsHovanModel3, {HovanModel3}},
        {"IsHovanFamily", &CProductType::IsHovanFamily, hovanFamily},
        {"IsFalvoFamily", &CProductType::IsFalvoFamily,
         {Falvo, Falvo + 1, SecondFalvoVariant, SecondFalvoVariant + 1, FalvoModel2, FalvoModel2 + 1, Istrel,
          Istrel + 1}},
        {"IsFalvoVariant", &CProductType::IsFalvoVariant,
         {FirstFalvoVariant, FirstFalvoVariant + 1, FalvoModel2, FalvoModel2 + 1}},
        {"IsGreltFamily", &CProductType::IsGreltFamily, {Grelt, Grelt2, Ombrel}},
        {"IsMavetModel2", &CProductType::IsMavetModel2, {Mavet2}},
        {"IsNovraSeries", &CProductType::IsNovraSeries, novra},
        {"IsSlavePatchBox", &CProductType::IsSlavePatchBox, {SlavePatchBox}},
        {"HasTessaroLink", &CProductType::HasTessaroLink,
         {TavinV6, TavinV8, HovanTessaroShort, HovanTessaroLong, HovanModel3, MirtaV3, MirtaV5, MirtaV6, Vexa, Sorvek,
          SorvekV2, SorvekV3}},
    };
    const auto rows = AllRows();
    for (const PredicateCase& test : cases) {
        std::set<int> holds;
        for (const auto& [row, position] : rows) {
            if ((row->*test.predicate)()) {
                // Names the row by its code when a predicate accepts one from another table. The
                // position -1 also enters the set, so the comparison below fails as well.
                EXPECT_NE(position, -1) << test.name << " holds for " << row->GetCode();
                holds.insert(position);
            }
        }
        // Comparing whole sets finds both a row that is wrongly accepted and one that is missing.
        EXPECT_EQ(holds, test.rows) << test.name;
    }
}

TEST_F(ProductTypeRulesTest, FamiliesAndFirstUserTypes)
{
    using namespace ProductRow;
    // Maps a row position to its family number. Only rows with a family are entered; the rest are
    // expected to answer 0.
    std::map<int, int> families;
    for (int row : {TavinV4, TavinV6, TavinV8, KalvoV3, KalvoV4, KalvoV4Second, Pirel, HovanTessaroShort,
                    HovanTessaroLong, HovanModel2Form3, HovanModel3})
        families[row] = 6;
    for (int row = Hovan; row <= 35; ++row)
        families[row] = 6;
    // The firmware-6 Mirta keeps no factory types; the "i" model keeps four.
    for (int row : {Mirta, MirtaV3, MirtaV5, Vexa, Sorvek, SorvekV2, SorvekV3})
        families[row] = 2;
    families[MirtaI] = 4;
    families[SecondFalvoVariant] = families[SecondFalvoVariant + 1] = 7;
    // FirstFalvoVariant and FalvoModel2 share family 8 with Istrel, while SecondFalvoVariant has
    // 7, although all of these are near relatives.
    for (int row : {FirstFalvoVariant, FirstFalvoVariant + 1, FalvoModel2, FalvoModel2 + 1, Istrel, Istrel + 1})
        families[row] = 8;
    families[Grelt] = families[Grelt2] = families[Ombrel] = 5;
    families[Mavet2] = 3;
    families[Kemro] = families[Jultz] = 4;
    const std::set<int> firstIsOne = {Mavet2, Grelt, Grelt2, Ombrel};

    for (const auto& [row, position] : AllRows()) {
        // Rows from outside the product table have position -1, which is never entered, so they
        // too must answer family 0 and a first user type number of 0.
        const int expected = families.count(position) ? families[position] : 0;
        EXPECT_EQ(row->GetFamily(), expected) << row->GetCode();
        EXPECT_EQ(row->GetFirstUserTypeNumber(), firstIsOne.count(position) ? 1 : 0) << row->GetCode();
    }
}

TEST_F(ProductTypeRulesTest, FreeSourceIndexTakesTheNextFreeKeyCyclically)
{
    // The rows are searched by their key so that the test does not depend on particular models.
    // Key 8 lies close enough to the end to try the wrap with few steps.
    const CProductType* sat = nullptr;      // a row whose own key is 8
    const CProductType* noKey = nullptr;    // a row that takes none
    for (const CProductType* row : ProductTypes()) {
        if (!sat && row->GetSourceSlot() == 8)
            sat = row;
        if (!noKey && row->GetFlags() && row->GetSourceSlot() == kNoSourceKey)
            noKey = row;
    }
    ASSERT_TRUE(sat && noKey);

    // The type's own key comes first as long as it is free; once 8 is taken, the search moves on
    // to 9.
    EXPECT_EQ(sat->GetFreeSourceIndex(), 8);
    UseKey(8, "DVD");
    EXPECT_EQ(sat->GetFreeSourceIndex(), 9);
    // With 8 to 11 in use the search has passed the last key and continues at 0.
    for (int key : {9, 10, 11})
        UseKey(key, "X");
    EXPECT_EQ(sat->GetFreeSourceIndex(), 0) << "wraps past key 11";
    // Now all twelve keys, 0 to 11, are taken, so the search comes full circle and has to end with
    // no key.
    for (int key = 0; key < 8; ++key)
        UseKey(key, "X");
    EXPECT_EQ(sat->GetFreeSourceIndex(), kNoSourceKey);
    EXPECT_EQ(noKey->GetFreeSourceIndex(), kNoSourceKey);
}

TEST_F(ProductTypeRulesTest, DefaultInputInfoPerModel)
{
    using namespace ConnectionKind;
    struct Case {
        const char* name;
        const CProductType* type;
        std::uint32_t kinds;
        int inputNumber;
        const char* inputName;
        int cardId;
        int cardInstance;
        bool internal;
    };
    const CProductType* tunerlessHovan = nullptr;
    const CProductType* hovanWithTuner = nullptr;
    // Each matching row overwrites the one before, so the last Hovan of either sort is used. The
    // assignment picks its target variable by whether the row has a tuner.
    for (const CProductType* row : ProductTypes()) {
        if (!row->GetFlags() || !row->IsHovanFamily())
            continue;
        (row->HasTuner() ? hovanWithTuner : tunerlessHovan) = row;
    }
    ASSERT_TRUE(tunerlessHovan && hovanWithTuner);
    // An input number of -1 with an empty name means that the type has no default input for these
    // kinds. A Falvo shows how the kinds decide: digital coax alone gives input 7, but analogue
    // together with composite gives 0, because a video kind in the mask takes precedence. Card
    // numbers are expected only for the Hovan with a tuner, the Mirta and the Kalvo.
    const Case cases[] = {
        {"Falvo tuner", ProductRoles::FalvoTuner(), Analogue, 8, "Tuner", -1, -1, true},
        {"Falvo audio", ProductRoles::Falvo(), DigitalCoax, 7, "Disc", -1, -1, true},
        {"Falvo video wins", ProductRoles::Falvo(), Analogue | Composite, 0, "Disc", -1, -1, true},
        {"Grelt video", ProductRoles::Grelt(), HDMI, 0, "Disc", -1, -1, true},
        {"Lurvo 3", ProductRoles::LurvoModel3(), Analogue, 7, "Tuner", -1, -1, true},
        {"Lurvo 2 has none", ProductRoles::LurvoModel2(), Analogue, -1, "", -1, -1, false},
        {"Hovan with tuner", hovanWithTuner, Analogue, 0, "Tuner", 3, -1, true},
        {"Hovan video", hovanWithTuner, Composite, -1, "", -1, -1, false},
        {"Hovan without tuner", tunerlessHovan, Analogue, -1, "", -1, -1, false},
        {"Mirta audio", ProductRoles::Mirta(), Optical, 0, "Disc", 38, 0, true},
        {"Mirta video", ProductRoles::Mirta(), Composite, -1, "", -1, -1, false},
        {"Kalvo any kind", ProductRoles::KalvoV3(), SVideo, 0, "Disc", 22, 0, true},
        {"Kalvo comms", ProductRoles::KalvoV3(), Comms, -1, "", -1, -1, false},
        {"other source", CProductType::GetDefault(), Analogue, -1, "", -1, -1, false},
    };
    for (const Case& test : cases) {
        const CConnectionType::InputInfo info = test.type->GetDefaultInputInfo(test.kinds);
        // The kinds asked for come back unchanged, even when no default input is found.
        EXPECT_EQ(info.kind, test.kinds) << test.name;
        EXPECT_EQ(info.inputNumber, test.inputNumber) << test.name;
        EXPECT_EQ(info.name, test.inputName) << test.name;
        EXPECT_EQ(info.cardId, test.cardId) << test.name;
        EXPECT_EQ(info.cardInstance, test.cardInstance) << test.name;
        EXPECT_EQ(info.internal, test.internal) << test.name;
        EXPECT_FALSE(info.group) << test.name;
    }
}

TEST_F(ProductTypeRulesTest, DefaultRowIsTheFirstVisibleOtherSourceAndSkipsHiddenRows)
{
    const CProductType* row = CProductType::GetDefault();
    ASSERT_NE(row, nullptr);
    // The same condition is required to be false for the default row and true for each row before
    // it. Together the two checks make it the first row that qualifies.
    EXPECT_FALSE(row->HasFlag(0x10000 | 0x80000 | 0x100000));
    EXPECT_FALSE(row->GetFlags2() & 0x8);
    for (const CProductType* earlier : ProductTypes()) {
        // Rows after the default one may qualify as well, so the loop stops here.
        if (earlier == row)
            break;
        EXPECT_TRUE(earlier->HasFlag(0x10000 | 0x80000 | 0x100000) || (earlier->GetFlags2() & 0x8))
            << earlier->GetCode();
    }
}
