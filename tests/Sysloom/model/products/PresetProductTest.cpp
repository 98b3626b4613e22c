/*
 * Checks how a preset product keeps its 20 built-in and 8 user presets in step with the raw image
 * bytes, the loudspeakers placed and the mapping lists. A test makes a product through the
 * fixture, changes items, image bytes or speakers, runs one operation and reads the result back
 * through the items or the bytes. Speakers and the type resolver belong to the system and not to
 * the product, so tests that loop over speaker layouts clear the old speakers before each case.
 */
#include "model/products/PresetProduct.h"

#include "ProductTestSupport.h"
#include "SoftKeyProduct.h"
#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/items/EnumItemType.h"
#include "model/items/FolderItem.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/SoftButtons.h"
#include "model/system/Speaker.h"

#include <gtest/gtest.h>

namespace {

using SP = CSpeakerType::SpeakerPosition;

// The "2+2+2" choices of the loudspeakers placed, as the dynamic-type rules
// will give them.
class TwoTwoTwoRule : public IDynamicTypeResolver {
public:
    // Enum types named "2+2+2" get their choice list replaced in place and are returned
    // themselves; other types pass through untouched, so the resolver can stay installed for the
    // whole model.
    CItemType* Resolve(CItemType& type, CItem*) override
    {
        auto* enumType = dynamic_cast<CEnumItemType*>(&type);
        if (!enumType || type.GetName() != "2+2+2")
            return &type;
        // One side speaker is enough to set the flag, and likewise one height speaker on either
        // side, so incomplete pairs count as present.
        const bool sides = CountSpeakersWhere(&CSpeaker::IsSide) > 0;
        const bool height = CSpeaker::GetSpeakerAt(SP::LeftHeight) || CSpeaker::GetSpeakerAt(SP::RightHeight);
        CEnumItemType::Choices choices;
        for (const PresetChoice& choice : GetTwoTwoTwoChoices(sides, height))
            choices.push_back({choice.name, choice.value});
        enumType->SetChoices(&choices);
        return enumType;
    }
};

// The first byte of the preset at a position, as the shipped files place them:
// the built-in presets in 16 bytes each from byte 128, the user presets in 24.
int PresetByte(int position)
{
    // Both ranges meet without a gap: 128 + 16 * 20 is 448, where position 20 starts. Position 10
    // gives byte 288 and position 21 gives 472.
    return position < 20 ? 128 + 16 * position : 448 + 24 * (position - 20);
}

class PresetProductTest : public ModelTest {
protected:
    void TearDown() override
    {
        // The rule a test installs is a local of its body and is gone by now, so the pointer is
        // dropped before the base teardown works on the model.
        SetDynamicTypeResolver(nullptr);
        ModelTest::TearDown();
    }
    // Also remembers the product for Byte, which therefore reads the image of the product made
    // last.
    CPresetProduct& Presets(const CProductType* type = ProductRoles::TavinV4())
    {
        product = Make(type);
        EXPECT_NE(product, nullptr);
        return *dynamic_cast<CPresetProduct*>(product);
    }
    // The flag holds for the whole list, so a mix of active speakers and subwoofers takes two
    // calls.
    static void Place(std::initializer_list<SP> positions, bool subwoofer = false)
    {
        for (SP position : positions)
            CSpeaker::CreateAt(subwoofer ? SpeakerRoles::GenericSubwoofer() : SpeakerRoles::GenericActive(), position);
    }
    // Returns a reference into the live image, so a test can plant product data as well as read
    // it. A write here goes past the items.
    unsigned char& Byte(int at) { return product->GetImage()[static_cast<std::size_t>(at)]; }

    SoftKeyMakers makers;
    CProduct* product = nullptr;
};

}  // namespace

TEST_F(PresetProductTest, TheShippedFoldersHoldTheBuiltInModes)
{
    CPresetProduct& presets = Presets(ProductRoles::HovanModel3());
    ASSERT_EQ(presets.GetPresetCount(), 28);
    for (int position = 0; position < kBuiltInPresetCount; ++position) {
        // The position in the mode table and the preset's position are the same number, which the
        // name check below relies on as well.
        EXPECT_EQ(presets.GetPreset(position)->Find("DSP mode")->GetValue(), PresetDspModes[position]);
        EXPECT_EQ(presets.GetPreset(position)->GetName(), presets.GetPresetModeName(position));
    }
    EXPECT_EQ(presets.GetPresetLayout(10), 1);
    EXPECT_EQ(presets.GetPresetLayout(15), 2);
    EXPECT_TRUE(presets.IsMultichannelMusic(19));
    EXPECT_FALSE(presets.IsMultichannelMusic(15));
    EXPECT_EQ(presets.GetPresetDspMode(20), 255) << "user presets carry no mode until used";
    EXPECT_EQ(presets.GetPresetLayout(20), 0) << "a mode outside the table reads the zero record";
    EXPECT_EQ(presets.GetPresetModeName(20), "");
}

TEST_F(PresetProductTest, ProLogicNamesFollowTheFourSurrounds)
{
    struct Case {
        std::initializer_list<SP> mains;
        const char* name;
    };
    // The last case places four speakers too, but one side is missing and a rear centre stands in
    // for it, so the name depends on which positions are filled and not on how many.
    for (const Case& c : {Case{{}, "PLII Music"}, Case{{SP::SideLeft, SP::SideRight}, "PLII Music"},
                          Case{{SP::SideLeft, SP::SideRight, SP::RearLeft, SP::RearRight}, "PLIIx Mus"},
                          Case{{SP::SideLeft, SP::SideRight, SP::RearLeft, SP::RearRight, SP::FrontLeft, SP::FrontRight},
                               "PLIIx Mus"},
                          Case{{SP::SideLeft, SP::RearLeft, SP::RearRight, SP::RearCentre}, "PLII Music"}}) {
        // Speakers of the previous case would otherwise still count as surrounds.
        DestroySystem();
        Place(c.mains);
        // In the last case this is the one side position still free. Were subwoofers counted, both
        // sides and both rears would be complete and the name would change to "PLIIx Mus".
        Place({SP::SideRight}, true);  // subwoofers are no surrounds
        EXPECT_EQ(CPresetProduct::GetDspModeName(51), c.name) << c.mains.size();
    }
}

TEST_F(PresetProductTest, AUserPresetIsTheBuiltInMovedToItsSlot)
{
    CPresetProduct& presets = Presets();
    CItem* target = presets.GetPreset(21);
    // Taken before the copy is made, because the copy then occupies the slot. This is the name in
    // the tree, which differs from the item's own GetName, "PLII Movie" further down.
    const Util::String treeName = target->Util::Tree<CItem>::GetName();
    CFolderItem* copy = presets.CreateUserPreset(10, 21, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(presets.GetPreset(21), copy);
    EXPECT_EQ(presets.GetPresetCount(), 28);
    EXPECT_EQ(copy->Util::Tree<CItem>::GetName(), treeName) << "the same name on every run";

    // 448 + 24 * 1 = 472.
    const int at = PresetByte(21);
    EXPECT_EQ(copy->Find("DSP mode")->GetAddress(0).byte, at);
    EXPECT_EQ(Byte(at), 53) << "the base's values written into the target's area";
    EXPECT_EQ(Byte(at + 1) & 1, 1) << "used";
    const CItem::Address name = copy->Find("Label")->GetAddress(0);
    // 472 + 16 = 488. The 60 bits from there end inside byte 495, the last one of the 24-byte
    // slot.
    EXPECT_EQ(name.byte, at + 16);
    EXPECT_EQ(name.bit, 0);
    EXPECT_EQ(name.length, 60);
    EXPECT_EQ(copy->GetName(), "PLII Movie");
    EXPECT_EQ(copy->GetDescription(), "User-defined preset based on PLII Movie.");
    EXPECT_EQ(copy->Find("Used")->GetValue(), 1);
    EXPECT_TRUE(copy->Find("Used")->IsModified()) << "reverts to \"No\"";
    // The copied mode is its own revert value, unlike the used flag, which was switched on after
    // the fact.
    EXPECT_FALSE(copy->Find("DSP mode")->IsModified());
    EXPECT_TRUE(copy->IsDeletable());
    EXPECT_TRUE(copy->IsPasteable());
    EXPECT_FALSE(presets.GetPreset(20)->IsDeletable()) << "only the copy";
    EXPECT_EQ(Byte(PresetByte(10)), 53) << "the base is untouched";

    // Reading takes over what the product holds for the target.
    Byte(PresetByte(22)) = 44;
    // Base 12 gives the shape of the preset, but its mode must not overwrite the 44 planted at
    // byte 496.
    CFolderItem* read = presets.CreateUserPreset(12, 22, true);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Find("DSP mode")->GetValue(), 44);

    // Bad positions: nothing changes.
    for (auto [base, target] : {std::pair{20, 23}, std::pair{-1, 23}, std::pair{3, 19}, std::pair{3, 28}}) {
        // The pairs step just outside each limit: bases must lie in 0 to 19 and targets in 20 to
        // 27.
        CItem* before = presets.GetPreset(23);
        EXPECT_EQ(presets.CreateUserPreset(base, target, false), nullptr) << base << " " << target;
        EXPECT_EQ(presets.GetPreset(23), before);
    }
}

TEST_F(PresetProductTest, DefaultsRebuildUsedUserPresetsAndWarnAboutStrangers)
{
    CPresetProduct& presets = Presets();
    // The product holds: user preset 1 on mode 53, user preset 2 on a mode
    // no built-in preset has, user preset 3 unused.
    Byte(PresetByte(20)) = 53;
    // The used flag is the lowest bit of the second byte; the OR keeps the other bits of that
    // byte.
    Byte(PresetByte(20) + 1) |= 1;
    Byte(PresetByte(21)) = 99;
    Byte(PresetByte(21) + 1) |= 1;
    // Spoils a built-in mode on purpose, so that its return to 6 shows the restore.
    presets.GetPreset(3)->Find("DSP mode")->SetValue(0);
    CapturedReports reports;
    presets.ApplyUserPresetDefaults(false);
    EXPECT_EQ(presets.GetPreset(3)->Find("DSP mode")->GetValue(), 6) << "built-in modes restored";
    // Mode 53 is looked up among the built-in presets and found at position 10, whose name ends up
    // in the description.
    EXPECT_EQ(presets.GetPreset(20)->GetDescription(), "User-defined preset based on PLII Movie.");
    EXPECT_EQ(presets.GetPreset(20)->Find("DSP mode")->GetValue(), 53);
    EXPECT_FALSE(presets.GetPreset(21)->IsDeletable()) << "left unchanged";
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].first, 1);
    EXPECT_EQ(reports.reports[0].second, "Cannot find preset for user preset 2, DSP mode 99");
    // An unused slot is neither rebuilt nor reported, hence the single report above.
    EXPECT_FALSE(presets.GetPreset(22)->IsDeletable());

    // Fresh: the built-in presets used, the user presets as they were.
    presets.GetPreset(7)->Find("Used")->SetValue(0);
    // The pointer is kept to show that the same item stays in the slot, not an equal copy.
    CItem* user = presets.GetPreset(20);
    presets.ApplyUserPresetDefaults(true);
    EXPECT_EQ(presets.GetPreset(7)->Find("Used")->GetValue(), 1);
    EXPECT_EQ(presets.GetPreset(20), user);
}

TEST_F(PresetProductTest, AnUnmatchedFirstUserPresetIsNumberOne)
{
    CPresetProduct& presets = Presets();
    Byte(PresetByte(20)) = 200;
    Byte(PresetByte(20) + 1) |= 1;
    CapturedReports reports;
    presets.ApplyUserPresetDefaults(false);
    ASSERT_EQ(reports.reports.size(), 1u);
    // Position 20 is reported as 1 and position 21 as 2: the message counts user presets, not
    // positions.
    EXPECT_EQ(reports.reports[0].second, "Cannot find preset for user preset 1, DSP mode 200");
}

TEST_F(PresetProductTest, SpeakerDependentItemsTakeTheHighestRemainingChoice)
{
    TwoTwoTwoRule rule;
    // The rule must stay alive as long as it is installed, so it is declared ahead of the product
    // and lives to the end of the body.
    SetDynamicTypeResolver(&rule);
    CPresetProduct& presets = Presets();
    ASSERT_NE(presets.CreateUserPreset(4, 27, false), nullptr) << "a user preset in use; a free one is hidden";
    struct Case {
        std::initializer_list<SP> mains;
        int expected;
    };
    for (const Case& c : {Case{{SP::SideLeft, SP::SideRight}, 3}, Case{{SP::SideLeft, SP::LeftHeight}, 4},
                          Case{{SP::FrontLeft, SP::FrontRight}, 1}}) {
        // Removes the speakers alone. DestroySystem would take the preset product with them.
        for (auto& place : SpeakerTable())
            for (CProduct*& speaker : place) {
                CProduct* doomed = speaker;
                // The slot is emptied before the speaker is destroyed, so the table does not point
                // at a dying object.
                speaker = nullptr;
                CProduct::Destroy(doomed);
            }
        Place(c.mains);
        presets.GetPreset(4)->Find("Rear delay")->SetValue(300);
        presets.UpdateSpeakerDependentItems();
        for (int position : {0, 4, 27}) {
            CItem* choice = presets.GetPreset(position)->Find("2+2+2");
            EXPECT_EQ(choice->GetValue(), c.expected) << position;
            // The expected value changes from case to case and still counts as unmodified, so the
            // update must move the revert value along with the value.
            EXPECT_FALSE(choice->IsModified()) << position;
        }
        EXPECT_EQ(presets.GetPreset(4)->Find("Rear delay")->GetValue(), 0) << "back to its saved default";
        EXPECT_FALSE(presets.GetPreset(4)->Find("Rear delay")->IsModified());
    }
}

TEST_F(PresetProductTest, MappingListsFromTheProductsPresets)
{
    CPresetProduct& presets = Presets();
    presets.CreateUserPreset(GetDspModeIndex(34), 20, false);  // needs four surrounds
    // Reduces a mapping list to its values, in list order, for the given stream and number of
    // surrounds.
    auto numbers = [&](PresetStream stream, int surrounds) {
        std::vector<int> values;
        for (const PresetChoice& choice : GetPresetMappingChoices(stream, presets.GetPresetSummaries(), surrounds, false))
            values.push_back(choice.value);
        return values;
    };
    EXPECT_EQ(numbers(PresetStream::Movie6, 0), (std::vector<int>{14, 15, 18}));
    EXPECT_EQ(numbers(PresetStream::Music6, 2), (std::vector<int>{3, 14, 15, 18}));
    // Going from two to four surrounds adds 16, 17, 19, 20, 21 and 24, the last being the entry
    // named below.
    EXPECT_EQ(numbers(PresetStream::Music6, 4), (std::vector<int>{3, 14, 15, 16, 17, 18, 19, 20, 21, 24}));
    EXPECT_EQ(GetPresetMappingChoices(PresetStream::Music6, presets.GetPresetSummaries(), 4, false).back().name,
              "PLIIx Mus6");
}
