// "Speaker Properties" over a Hovan with placed loudspeakers: the types each
// position offers, the location, channel and treatment lines, and Close with
// and without a change of type (the wiring afterwards is a fresh rewiring's);
// the loudspeakers taken out to list the types come back even when the rules
// fail.

#include "EditorsFixture.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/BassConfig.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerInsertionRules.h"
#include "model/system/SpeakerWiring.h"
#include "ui/editors/SpeakerDialogs.h"
#include "ui/editors/SpeakerPropertiesSheet.h"
#include "ui/editors/SpeakerPropertyList.h"
#include "ui/editors/SpeakerTypeChoices.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "uicheck/AccessibleWalk.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using SP = CSpeakerType::SpeakerPosition;

// Every linked input of every loudspeaker and where it comes from.
std::string Wiring()
{
    std::string lines;
    ForEachSpeaker([&](CSpeaker& speaker) {
        for (const CConnection* input : speaker.GetConnections())
            if (input->IsInput() && input->IsConnected())
                lines += std::to_string(speaker.GetPosition()) + (speaker.IsSubwoofer() ? "sub " : " ") +
                         input->GetName() + " <- " + input->GetFirstPeer()->GetProduct()->GetDefaultName() + " " +
                         input->GetFirstPeer()->GetName() + "\n";
    });
    return lines;
}

std::string FreshWiring()
{
    ResetAutoWiringDone();
    RewireAllSpeakers();
    return Wiring();
}

class SpeakerPropertiesTest : public EditorsTest {
protected:
    void SetUp() override
    {
        EditorsTest::SetUp();
        GetSystemState().bass = {};
        controller = Make(ProductRoles::TavinV4());
        ASSERT_NE(controller, nullptr);
        // Digital loudspeakers, which the controller wires itself.
        for (SP position : {SP::FrontLeft, SP::FrontRight})
            CSpeaker::CreateAt(SpeakerRoles::DefaultDigitalLoudspeaker(), position);
        CSpeaker::CreateAt(SpeakerRoles::DefaultDigitalCentre(), SP::FrontCentre);
        CSpeaker::CreateAt(SpeakerRoles::GenericSubwoofer(), SP::FrontCentre);
        ResetAutoWiringDone();
        RewireAllSpeakers();
        RegisterSpeakerDialogs();
    }
    void TearDown() override
    {
        EditorsTest::TearDown();
        GetSystemState().bass = {};
    }
    // Opens the sheet from the loudspeaker window's command; look runs while
    // it is up, then Close ends it.
    bool Open(CSpeaker& speaker, const std::function<void(CSpeakerPropertiesSheet&, CSpeakerPropertiesPage&)>& look)
    {
        MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDOK, [&](QWidget* shown) {
            auto& sheet = dynamic_cast<CSpeakerPropertiesSheet&>(*shown);
            look(sheet, *sheet.GetSpeakerPage());
            auto* close = qobject_cast<QPushButton*>(MFCUtil::GetDlgItem(&sheet, MFCUtil::IDOK));
            ASSERT_NE(close, nullptr);
            EXPECT_EQ(close->text(), "&Close");
            EXPECT_FALSE(MFCUtil::GetDlgItem(&sheet, MFCUtil::IDCANCEL)->isVisible());
            QTest::mouseClick(close, Qt::LeftButton);
        });
        return GetProductWindowDialogs().speakerProperties(nullptr, speaker);
    }
    static QStringList Entries(const QComboBox& combo)
    {
        QStringList entries;
        for (int at = 0; at < combo.count(); ++at)
            entries << combo.itemText(at);
        return entries;
    }

    CProduct* controller = nullptr;
};

}  // namespace

TEST_F(SpeakerPropertiesTest, EachPositionOffersItsKindAndShowsWhereItStands)
{
    struct Case {
        SP position;
        bool subwoofer;
        const char* location;
        const char* channel;
    };
    for (const Case& c : {Case{SP::FrontLeft, false, "Front left", "1"}, Case{SP::FrontCentre, false, "Front centre", "3"},
                          Case{SP::FrontCentre, true, "Front centre", "4"}}) {
        SCOPED_TRACE(c.location + std::string(c.subwoofer ? " subwoofer" : ""));
        CSpeaker& speaker = *(c.subwoofer ? CSpeaker::GetSubwooferAt(c.position) : CSpeaker::GetSpeakerAt(c.position));
        const CSpeakerType* own = speaker.GetSpeakerType();
        EXPECT_TRUE(Open(speaker, [&](CSpeakerPropertiesSheet& sheet, CSpeakerPropertiesPage& page) {
            EXPECT_EQ(sheet.windowTitle(), "Speaker Properties");
            EXPECT_TRUE(UiCheck::LooksRight(sheet));
            EXPECT_EQ(UiCheck::UnnamedFocusable(sheet), std::vector<std::string>{});
            const QStringList entries = Entries(*page.GetTypeCombo());
            EXPECT_EQ(page.GetTypeCombo()->currentText().toStdString(), CProductType::GetName(own));
            EXPECT_GT(entries.size(), 1);
            for (int at = 0; at < page.GetTypeCombo()->count(); ++at) {
                const auto* type =
                    static_cast<const CSpeakerType*>(page.GetTypeCombo()->itemData(at).value<const void*>());
                EXPECT_EQ(type->IsSubwoofer(), c.subwoofer) << entries[at].toStdString();
                EXPECT_FALSE(type->IsVariant());
            }
            EXPECT_EQ(page.GetLocation()->text().toStdString(), c.location);
            EXPECT_EQ(page.GetChannel()->text().toStdString(), c.channel);
            // A reader reads each value with its label.
            for (QLabel* value : {page.GetLocation(), page.GetChannel(), page.GetTreatment()}) {
                const auto labels = QAccessible::queryAccessibleInterface(value)->relations(QAccessible::Label);
                EXPECT_EQ(labels.size(), 1) << value->text().toStdString();
            }
            // The treatment: one word when the three layouts agree, else three.
            std::string expected;
            if (!c.subwoofer) {
                std::string words[3];
                for (int layout = 0; layout < 3; ++layout)
                    words[layout] = speaker.IsSmallForOutput(layout) ? "Small" : "Large";
                expected = words[0] == words[1] && words[1] == words[2] ? words[0]
                                                                       : words[0] + "/" + words[1] + "/" + words[2];
            }
            const std::string treatment = page.GetTreatment()->text().toStdString();
            EXPECT_TRUE(page.GetTreatment()->isVisible());
            EXPECT_NE(treatment.find(" (see Bass Management page for more details)"), std::string::npos) << treatment;
            if (!expected.empty()) {
                EXPECT_EQ(treatment, expected + " (see Bass Management page for more details)");
            }
            // The settings of its output folder, "Width" for a subwoofer only.
            ASSERT_NE(page.GetList(), nullptr);
            bool width = false;
            for (int row = 0; row < page.GetList()->GetRowCount(); ++row)
                width = width || page.GetList()->GetCellText(row, 0) == "Width";
            EXPECT_EQ(width, c.subwoofer);
        }));
        EXPECT_EQ(speaker.GetSpeakerType(), own) << "Close without a change keeps the type";
    }

    // A subwoofer beside the listener has no treatment line.
    CSpeaker* side = CSpeaker::CreateAt(SpeakerRoles::GenericSubwoofer(), SP::SideLeft);
    Open(*side, [](CSpeakerPropertiesSheet&, CSpeakerPropertiesPage& page) {
        EXPECT_FALSE(page.GetTreatment()->isVisible());
        EXPECT_FALSE(page.GetTreatmentLabel()->isVisible());
    });
}

TEST_F(SpeakerPropertiesTest, CloseLeavesTheWiringOfAFreshRewiringWithOrWithoutANewType)
{
    CSpeaker& left = *CSpeaker::GetSpeakerAt(SP::FrontLeft);
    // Links a user drew by hand go: opening the sheet rewires the system.
    left.GetConnections().DisconnectAll();
    Open(left, [](CSpeakerPropertiesSheet&, CSpeakerPropertiesPage&) {});
    const std::string afterOpen = Wiring();
    EXPECT_FALSE(afterOpen.empty());
    EXPECT_EQ(afterOpen, FreshWiring());

    // Another digital type, chosen with the keyboard.
    const CSpeakerType* before = left.GetSpeakerType();
    const CSpeakerType* chosen = nullptr;
    Open(left, [&](CSpeakerPropertiesSheet&, CSpeakerPropertiesPage& page) {
        QComboBox& combo = *page.GetTypeCombo();
        int wanted = -1;
        for (int at = 0; at < combo.count() && wanted < 0; ++at) {
            const auto* type = static_cast<const CSpeakerType*>(combo.itemData(at).value<const void*>());
            if (type != before && type->IsDSP())
                wanted = at;
        }
        ASSERT_GE(wanted, 0);
        combo.setFocus();
        for (int key = 0; key < combo.count() && combo.currentIndex() != wanted; ++key)
            QTest::keyClick(&combo, combo.currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
        chosen = page.GetChosenType();
    });
    ASSERT_NE(chosen, nullptr);
    ASSERT_NE(chosen, before);
    EXPECT_EQ(left.GetSpeakerType(), chosen);
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontRight)->GetSpeakerType(), chosen) << "the mirror partner follows";
    const std::string afterChange = Wiring();
    EXPECT_EQ(afterChange, FreshWiring());
}

TEST_F(SpeakerPropertiesTest, TheLoudspeakersTakenOutComeBackWhenTheRulesFail)
{
    CSpeaker* left = CSpeaker::GetSpeakerAt(SP::FrontLeft);
    CSpeaker* right = CSpeaker::GetSpeakerAt(SP::FrontRight);
    const std::string wired = FreshWiring();
    ASSERT_FALSE(wired.empty());
    const auto linked = [](const CSpeaker& speaker) {
        for (const CConnection* input : speaker.GetConnections())
            if (input->IsConnected())
                return true;
        return false;
    };
    int asked = 0;
    EXPECT_THROW(ListSpeakerTypeChoices(*left,
                                        [&](int position, const CSpeakerType*, const char**) -> bool {
                                            ++asked;
                                            // Both out of the table and unwired while asked.
                                            EXPECT_EQ(CSpeaker::GetSpeakerAt(position), nullptr);
                                            EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontRight), nullptr);
                                            EXPECT_FALSE(linked(*left));
                                            EXPECT_FALSE(linked(*right));
                                            throw std::runtime_error("rules failed");
                                        }),
                 std::runtime_error);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontLeft), left);
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontRight), right);
    EXPECT_EQ(Wiring(), wired) << "every link is back";

    // The ordinary way: the same two, in their places, the own type listed.
    const SpeakerTypeChoices choices = ListSpeakerTypeChoices(*left);
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontLeft), left);
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontRight), right);
    ASSERT_LT(choices.selected, static_cast<int>(choices.types.size()));
    EXPECT_EQ(choices.types[static_cast<std::size_t>(choices.selected)], left->GetSpeakerType());
}

TEST_F(SpeakerPropertiesTest, OnlyLoudspeakerRowsOfTheCatalogueAreWeighed)
{
    // The catalogue ends with a row without a code, which is no loudspeaker:
    // the rules are never asked about it, so no refusal of it is traced.
    std::vector<std::string> asked;
    ListSpeakerTypeChoices(*CSpeaker::GetSpeakerAt(SP::FrontLeft), [&](int, const CSpeakerType* type, const char**) {
        asked.push_back(CProductType::GetName(type));
        return false;
    });
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(std::count(asked.begin(), asked.end(), std::string()), 0);
}

TEST_F(SpeakerPropertiesTest, AVariantShowsItsBaseRowAndCloseGivesThatRow)
{
    // Digital front loudspeakers, and a centre variant whose base row, like
    // itself, may stand between them.
    CProduct::Destroy(CSpeaker::GetSubwooferAt(SP::FrontCentre));
    for (SP position : {SP::FrontCentre, SP::FrontLeft, SP::FrontRight})
        CProduct::Destroy(CSpeaker::GetSpeakerAt(position));
    for (SP position : {SP::FrontLeft, SP::FrontRight})
        CSpeaker::CreateAt(SpeakerRoles::DefaultDigitalLoudspeaker(), position);
    ResetAutoWiringDone();
    RewireAllSpeakers();
    const CSpeakerType* variant = nullptr;
    for (const CSpeakerType* row : SpeakerTypes()) {
        const CSpeakerType* base = row ? CSpeakerType::Find(row->GetCode(), false) : nullptr;
        if (row->IsVariant() && !row->IsSubwoofer() && base && base != row &&
            CanInsertSpeaker(SP::FrontCentre, row, nullptr) && CanInsertSpeaker(SP::FrontCentre, base, nullptr)) {
            variant = row;
            break;
        }
    }
    ASSERT_NE(variant, nullptr) << "the catalogue has a centre variant this controller drives";
    const CSpeakerType* base = CSpeakerType::Find(variant->GetCode(), false);
    CSpeaker* centre = CSpeaker::CreateAt(variant, SP::FrontCentre);
    ASSERT_NE(centre, nullptr);
    // The base row takes inputs this controller lacks; the model says so
    // when the new type is wired.
    prompt.Expect("Could not Connect Speakers", MFCUtil::IDOK);
    Open(*centre, [&](CSpeakerPropertiesSheet&, CSpeakerPropertiesPage& page) {
        EXPECT_EQ(page.GetChosenType(), base);
        EXPECT_EQ(page.GetTypeCombo()->currentText().toStdString(), CProductType::GetName(base));
    });
    EXPECT_EQ(centre->GetSpeakerType(), base);
}

TEST_F(SpeakerPropertiesTest, TheSettingsListShowsWhatTheLoudspeakerUses)
{
    // Catalogue rows by their high-resolution flags: 64 offers the choice,
    // 32 plays it always.
    const auto row = [](std::uint32_t with, std::uint32_t without) -> const CSpeakerType* {
        for (const CSpeakerType* type : SpeakerTypes())
            if (!type->IsSubwoofer() && !type->IsVariant() && (type->GetFlags() & with) == with &&
                (type->GetFlags() & without) == 0)
                return type;
        return nullptr;
    };
    const CSpeakerType* choosing = row(0x40, 0x20);
    const CSpeakerType* always = row(0x60, 0);
    const CSpeakerType* never = row(0x20, 0x40);
    ASSERT_NE(choosing, nullptr);
    ASSERT_NE(never, nullptr);
    struct Case {
        const char* what;
        const CSpeakerType* type;
        SP position;
        bool choice;            // the loudspeaker's own high-resolution choice
        const char* highRes;    // the row's value, null: no row
        bool size;              // a "Size" row: the loudspeaker needs a crossover
    };
    // The fronts are large in every layout and the sides small.
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout)
        ASSERT_TRUE(CBassConfig::Get(layout).Select(CBassConfig::Large, CBassConfig::Absent, 0, false, false, 2));
    std::vector<Case> cases = {
        {"generic", SpeakerRoles::GenericActive(), SP::FrontLeft, false, nullptr, false},
        {"small side", SpeakerRoles::GenericActive(), SP::SideLeft, false, nullptr, true},
        {"subwoofer", SpeakerRoles::GenericSubwoofer(), SP::FrontCentre, false, nullptr, true},
        {"high resolution always, no choice", never, SP::FrontLeft, true, nullptr, false},
        {"choice off", choosing, SP::FrontLeft, false, "No", false},
        {"choice on", choosing, SP::FrontLeft, true, "Yes", false},
    };
    if (always)
        cases.push_back({"offered and always", always, SP::FrontLeft, false, "Yes", false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool subwoofer = c.type->IsSubwoofer();
        CProduct::Destroy(subwoofer ? CSpeaker::GetSubwooferAt(c.position) : CSpeaker::GetSpeakerAt(c.position));
        CSpeaker* speaker = CSpeaker::CreateAt(c.type, c.position);
        ASSERT_NE(speaker, nullptr);
        speaker->SetHighResCapable(c.choice);
        speaker->GetOutputItem()->Find("96kHz/24-bit capable")->SetValue(0);
        CSpeakerPropertyList list(*speaker);
        list.Refresh();
        std::map<std::string, std::string> rows;
        for (int at = 0; at < list.GetRowCount(); ++at)
            rows[list.GetItemObject(at)->GetName()] = list.GetItemObject(at)->GetText();
        EXPECT_EQ(rows.count("Width"), subwoofer ? 1u : 0u);
        EXPECT_EQ(rows.count("Size"), c.size ? 1u : 0u);
        EXPECT_EQ(rows.count("Sub"), 0u) << "hidden items have no row";
        EXPECT_EQ(rows.count("Level"), 1u);
        if (c.highRes) {
            EXPECT_EQ(rows["96kHz/24-bit capable"], c.highRes);
        } else {
            EXPECT_EQ(rows.count("96kHz/24-bit capable"), 0u);
        }
    }

    // Editing the row sets the choice of the pair and then updates the page.
    for (SP position : {SP::FrontLeft, SP::FrontRight}) {
        CProduct::Destroy(CSpeaker::GetSpeakerAt(position));
        CSpeaker::CreateAt(choosing, position);
    }
    CSpeaker& left = *CSpeaker::GetSpeakerAt(SP::FrontLeft);
    CSpeaker& right = *CSpeaker::GetSpeakerAt(SP::FrontRight);
    CSpeakerPropertyList list(left);
    int updates = 0;
    list.SetChangeHandler([&] { ++updates; });
    list.Refresh();
    const auto rowOf = [&](const char* name) {
        for (int at = 0; at < list.GetRowCount(); ++at)
            if (list.GetItemObject(at)->GetName() == name)
                return at;
        return -1;
    };
    for (const char* text : {"Yes", "No"}) {
        const int at = rowOf("96kHz/24-bit capable");
        ASSERT_GE(at, 0);
        list.SetCellText(at, 1, text);
        const bool on = std::string(text) == "Yes";
        EXPECT_EQ(left.IsHighResCapable(), on) << text;
        EXPECT_EQ(right.IsHighResCapable(), on) << text;
        EXPECT_EQ(left.GetOutputItem()->Find("96kHz/24-bit capable")->GetText(), text);
    }
    EXPECT_EQ(updates, 2);
}
