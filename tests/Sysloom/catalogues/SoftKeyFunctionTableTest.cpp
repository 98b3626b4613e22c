/*
 * Compares the soft key function table with a literal copy of its rows, then checks lookup by key
 * code, the pairing of half labels and renaming. Rows are identified by address, so the table
 * object must be a view of the rows that CButtonInfo itself searches, not a copy of them.
 * Positions matter throughout: 0 to 11 are the source rows, 16 to 29 are the pairs, and the
 * remaining rows stand alone.
 */
#include "CatalogueTestSupport.h"

#include "catalogues/ButtonInfo.h"

namespace {

struct KeyRow {
    std::uint32_t kind;
    int keyCode;
    const char* label;
    const char* description;
};

// The order is part of the expectation, because rows are compared by index. In a pair the left
// half has 0xD0 in the low byte's upper digit and the right half 0xE0, and the two labels read on
// from one another: "- Bri" and "ght +" make "- Bright +".
const KeyRow kExpected[] = {
    {0x80, 107, "", "Select  as music source"},  {0x81, 108, "", "Select  as music source"},
    {0x82, 114, "", "Select  as music source"},  {0x83, 115, "", "Select  as music source"},
    {0x84, 109, "", "Select  as music source"},  {0x85, 110, "", "Select  as music source"},
    {0x86, 117, "", "Select  as music source"},  {0x87, 111, "", "Select  as music source"},
    {0x88, 116, "", "Select  as music source"},  {0x89, 112, "", "Select  as music source"},
    {0x8A, 113, "", "Select  as music source"},  {0x8B, 76, "", "Select  as music source"},
    {0x28C, 34, "Source", "Source"},              {0x08C, 56, "Zone2", "Zone2"},
    {0x18C, 57, "Zone3", "Zone3"},                {0x18C, 93, "DSP", "DSP"},
    {0x2DC, 19, "- Bri", "Adjust brightness"},    {0x2EC, 18, "ght +", "Adjust brightness"},
    {0x2DC, 27, "L Bal", "Adjust balance"},       {0x2EC, 26, "ance R", "Adjust balance"},
    {0x1DC, 23, "- Ba", "Adjust bass"},           {0x1EC, 22, "ss +", "Adjust bass"},
    {0x1DC, 25, "- Tre", "Adjust treble"},        {0x1EC, 24, "ble +", "Adjust treble"},
    {0x1DC, 65, "- Surr", "Adjust surround"},     {0x1EC, 66, "ound +", "Adjust surround"},
    {0x1DC, 31, "- Dep", "Adjust depth"},         {0x1EC, 30, "th +", "Adjust depth"},
    {0x1DC, 88, "- Cen", "Adjust centre"},        {0x1EC, 89, "tre +", "Adjust centre"},
    {0x48C, 230, "Spkr", "Turn speakers on/off"},
};

using SoftKeyFunctionTableTest = CataloguesTest;

TEST_F(SoftKeyFunctionTableTest, RowsHoldTheirKindKeyCodeLabelAndDescription)
{
    const auto table = SoftKeyFunctions();
    // The loop below indexes kExpected with the table's size, so a difference in length has to end
    // the test here.
    ASSERT_EQ(table.size(), std::size(kExpected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].GetKind(), kExpected[i].kind);
        EXPECT_EQ(table[i].GetKeyCode(), kExpected[i].keyCode);
        EXPECT_EQ(table[i].GetLabel(), kExpected[i].label);
        EXPECT_EQ(table[i].GetDescription(), kExpected[i].description);
        EXPECT_EQ(table[i].GetCaption(), kExpected[i].label);
        // The source equals the low four bits of the kind: 0x83 gives 3, while 0x28C, 0x2DC and
        // 0x48C all give 12, the value for a key that selects no source.
        EXPECT_EQ(table[i].GetSource(), i < 12 ? static_cast<int>(i) : 12);
    }
}

TEST_F(SoftKeyFunctionTableTest, FindByKeyCodeComparesTheLowByteOnly)
{
    const auto table = SoftKeyFunctions();
    EXPECT_EQ(CButtonInfo::FindByKeyCode(230), &table[30]);
    // 230 + 256 is 486, or 0x1E6, whose low byte is 0xE6, which is 230 again.
    EXPECT_EQ(CButtonInfo::FindByKeyCode(230 + 256), &table[30]);
    EXPECT_EQ(CButtonInfo::FindByKeyCode(107), &table[0]);
    EXPECT_EQ(CButtonInfo::FindByKeyCode(254), nullptr);
    // Looking up each row by its own code must lead back to that row. Two rows with the same low
    // byte would break this, because a lookup can return just one of them.
    for (const CButtonInfo& row : table)
        EXPECT_EQ(CButtonInfo::FindByKeyCode(row.GetKeyCode()), &row) << "key codes are all different";
}

TEST_F(SoftKeyFunctionTableTest, PairHalvesArePartnersAndOtherRowsHaveNone)
{
    const auto table = SoftKeyFunctions();
    // Partners are neighbours: the left half stands at an even index and its right half directly
    // after it. Inserting a single row ahead of them would shift the seven pairs and fail this
    // loop.
    for (std::size_t left = 16; left < 30; left += 2) {
        EXPECT_EQ(table[left].GetPartner(), &table[left + 1]);
        EXPECT_EQ(table[left + 1].GetPartner(), &table[left]);
    }
    for (std::size_t i : {0, 5, 11, 12, 13, 14, 15, 30})
        EXPECT_EQ(table[i].GetPartner(), nullptr) << i;
}

TEST_F(SoftKeyFunctionTableTest, RenamingASourceRowChangesItsLabelOnly)
{
    // This is a reference into the table itself, so the rename changes the catalogue's row. The
    // last line of the test sets the label again so that the new name does not stay behind.
    CButtonInfo& row = SoftKeyFunctions()[3];
    row.SetLabel("Tape");
    EXPECT_EQ(row.GetCaption(), "Tape");
    EXPECT_EQ(row.GetDescription(), "Select  as music source");
    EXPECT_EQ(row.GetKeyCode(), 115);
    row.SetLabel("");
}

}  // namespace
