// The bass management page over a Hovan (and a Tavin) controller with placed loudspeakers:
// sizes, subwoofer buttons and roles written into the layouts'
// configurations and the controller's items, the warnings that undo a choice,
// the THX and maker defaults, the exchange on entering and leaving, and the
// printed table.

#include "EditorsFixture.h"

#include "catalogues/Roles.h"
#include "document/ConfigDoc.h"
#include "foundation/Settings.h"
#include "model/items/Item.h"
#include "model/items/ItemEditor.h"
#include "model/products/ModelRoomCorrection.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "support/Sandbox.h"
#include "ui/editors/BassFlow.h"
#include "ui/editors/BassManagementCtrl.h"
#include "ui/editors/BassManagementList.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using SP = CSpeakerType::SpeakerPosition;
using MFCUtil::CResponder;

class BassManagementPageTest : public EditorsTest {
protected:
    void SetUp() override
    {
        EditorsTest::SetUp();
        MakeSystem();
    }
    // The controller with five main loudspeakers.
    void MakeSystem()
    {
        GetSystemState().bass = {};
        controller = Make(controllerType);
        ASSERT_NE(controller, nullptr);
        for (SP position : {SP::FrontLeft, SP::FrontCentre, SP::FrontRight, SP::RearLeft, SP::RearRight})
            Place(position);
    }
    void TearDown() override
    {
        page.reset();
        EditorsTest::TearDown();
        GetSystemState().bass = {};
    }
    static CSpeaker* Place(SP position, bool subwoofer = false)
    {
        return CSpeaker::CreateAt(subwoofer ? SpeakerRoles::GenericSubwoofer() : SpeakerRoles::GenericActive(),
                                  position);
    }
    CBassManagementCtrl& Show()
    {
        page = std::make_unique<CBassManagementCtrl>(*controller);
        page->resize(900, 560);
        page->show();
        QApplication::setActiveWindow(page.get());
        page->OnEnter(1);
        return *page;
    }
    CItem& Outputs(const char* name) { return *controller->GetRootItem()->Find("Outputs")->Find(name); }
    // Picks the entry with key presses, as a user would; the page may undo it.
    static void Choose(QComboBox& combo, const QString& text)
    {
        combo.setFocus();
        const int wanted = combo.findText(text);
        ASSERT_GE(wanted, 0) << text.toStdString();
        const Qt::Key key = wanted > combo.currentIndex() ? Qt::Key_Down : Qt::Key_Up;
        for (int steps = std::abs(wanted - combo.currentIndex()); steps > 0; --steps)
            QTest::keyClick(&combo, key);
    }
    static QStringList Entries(const QComboBox& combo)
    {
        QStringList entries;
        for (int at = 0; at < combo.count(); ++at)
            entries << combo.itemText(at);
        return entries;
    }
    static void Click(QAbstractButton& button) { QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5)); }

    // The item of the controller's settings folder or of "Outputs".
    CItem* SettingsItem(const char* name) { return controller->GetItem()->Find(name); }
    CItem* OutputsItem(const char* name) { return controller->GetRootItem()->Find("Outputs")->Find(name); }

    const CProductType* controllerType = ProductRoles::Hovan();
    CProduct* controller = nullptr;
    std::unique_ptr<CBassManagementCtrl> page;
};

// The same page over a Tavin, the other family that has it.
class TavinBassManagementPageTest : public BassManagementPageTest {
protected:
    TavinBassManagementPageTest() { controllerType = ProductRoles::TavinV6(); }
};

}  // namespace

TEST_F(BassManagementPageTest, AFrontSubwooferOffersNoneAndItsRoleAndTheChoicesFollowTheTable)
{
    Place(SP::FrontCentre, true);
    CBassManagementCtrl& shown = Show();
    EXPECT_TRUE(UiCheck::LooksRight(shown));
    EXPECT_TRUE(shown.GetSubwooferRadio(0)->isVisible());
    EXPECT_TRUE(shown.GetSubwooferRadio(1)->isVisible());
    for (int option : {2, 3, 4})
        EXPECT_FALSE(shown.GetSubwooferRadio(option)->isVisible()) << option;

    // "None": large fronts only.
    Click(*shown.GetSubwooferRadio(0));
    EXPECT_EQ(CBassConfig::Get(CBassConfig::Music).GetSubwooferOption(), 0);
    EXPECT_EQ(Entries(*shown.GetCombo(CBassManagementCtrl::FRONTS)), QStringList{"Large"});
    EXPECT_FALSE(shown.GetCombo(CBassManagementCtrl::FRONTS)->isEnabled());

    // The front subwoofer with small fronts and centre: row "A", fed mono.
    Click(*shown.GetSubwooferRadio(1));
    Choose(*shown.GetCombo(CBassManagementCtrl::FRONTS), "Small");
    Choose(*shown.GetCombo(CBassManagementCtrl::CENTRE), "Small");
    EXPECT_EQ(CBassConfig::Get(CBassConfig::Music).GetName(), "A");
    EXPECT_EQ(Outputs("Music layout").GetValue(), 0) << "the row's code in the controller";
    EXPECT_TRUE(shown.GetExplanation(CBassManagementCtrl::FRONTS)->text().startsWith(
        "Bass for the front speakers will be redirected to subwoofers"));

    // Large fronts and a small centre: the role chooses the row and names the button.
    Choose(*shown.GetCombo(CBassManagementCtrl::FRONTS), "Large");
    ASSERT_TRUE(shown.GetRoleCombo()->isVisible());
    struct Case {
        const char* role;
        const char* row;
        const char* button;
    };
    for (const Case& test : {Case{"Bass-neutral (centre)", "B", "Centre"}, Case{"LFE Only", "G+LFE", "LFE"},
                             Case{"Bass-heavy (mono)", "N", "Mono"}}) {
        Choose(*shown.GetRoleCombo(), test.role);
        EXPECT_EQ(CBassConfig::Get(CBassConfig::Music).GetName(), test.row) << test.role;
        EXPECT_EQ(shown.GetSubwooferRadio(1)->text().remove('&'), test.button) << test.role;
    }

    // The Logic tab: no "LFE Only", no LFE filter.
    shown.GetTabs()->setCurrentIndex(CBassConfig::Logic);
    EXPECT_EQ(shown.GetRoleCombo()->findText("LFE Only"), -1);
    EXPECT_EQ(shown.GetFlow().layout, CBassConfig::Logic);
}

TEST_F(BassManagementPageTest, ChoicesThatLeaveASpeakerUnusedEverywhereAreUndone)
{
    Place(SP::FrontCentre, true);
    // The centre plays in Music ("L") only; elsewhere "M" leaves it out.
    ASSERT_TRUE(CBassConfig::Get(CBassConfig::Music).Find(1, 1, 0, 2));
    for (int layout : {CBassConfig::Logic, CBassConfig::Movie})
        ASSERT_TRUE(CBassConfig::Get(layout).Find(1, 2, 0, 2));
    CBassManagementCtrl& shown = Show();
    ASSERT_EQ(shown.GetCombo(CBassManagementCtrl::CENTRE)->currentText(), "Large");
    CResponder::Instance().Reset();
    Choose(*shown.GetCombo(CBassManagementCtrl::CENTRE), "Not used");
    ASSERT_FALSE(CResponder::Instance().Asked().empty());
    EXPECT_EQ(CResponder::Instance().Asked().back().caption, "Speaker Unused in all Layouts");
    EXPECT_EQ(shown.GetCombo(CBassManagementCtrl::CENTRE)->currentText(), "Large") << "the choice is undone";
    EXPECT_EQ(CBassConfig::Get(CBassConfig::Music).GetName(), "L");

    // With the subwoofer playing in Music only, "None" there is refused.
    shown.GetTabs()->setCurrentIndex(CBassConfig::Music);
    Click(*shown.GetSubwooferRadio(1));
    ASSERT_EQ(CBassConfig::Get(CBassConfig::Music).GetSubwooferOption(), 1);
    CResponder::Instance().Reset();
    Click(*shown.GetSubwooferRadio(0));
    ASSERT_EQ(CResponder::Instance().Asked().size(), 1u);
    EXPECT_TRUE(CResponder::Instance().Asked()[0].text.startsWith("This change would cause one or more subwoofers"));
    EXPECT_EQ(CBassConfig::Get(CBassConfig::Music).GetSubwooferOption(), 1);
    EXPECT_TRUE(shown.GetSubwooferRadio(1)->isChecked());
}

TEST_F(BassManagementPageTest, DefaultsSetTheFiltersAndLeavingStoresTheEditorsAndTheFlowSetting)
{
    Place(SP::FrontCentre, true);
    CBassManagementCtrl& shown = Show();
    Outputs("Crossover (Logic)").SetText("120 Hz");
    Outputs("LFE LPF 5.1").SetText("80 Hz");
    CResponder::Instance().ScriptResult(MFCUtil::IDYES);
    Click(*qobject_cast<QPushButton*>(MFCUtil::GetDlgItem(&shown, CBassManagementCtrl::IDC_RESET)));
    EXPECT_EQ(Outputs("Crossover (Logic)").GetText(), "80 Hz");
    EXPECT_EQ(Outputs("LFE LPF 5.1").GetText(), "120 Hz");
    EXPECT_EQ(Outputs("LFE LPF music").GetText(), "Off");

    CResponder::Instance().ScriptResult(MFCUtil::IDYES);
    Click(*qobject_cast<QPushButton*>(MFCUtil::GetDlgItem(&shown, CBassManagementCtrl::IDC_THX_DEFAULTS)));
    EXPECT_EQ(Outputs("LFE LPF music").GetText(), "80 Hz");
    EXPECT_EQ(shown.GetLfeEditor()->GetText(), "80 Hz");

    // The editor's text goes into the layout's item when the page is left.
    shown.GetCrossoverEditor()->SetText("150 Hz");
    auto* flowBox = qobject_cast<QCheckBox*>(MFCUtil::GetDlgItem(&shown, CBassManagementCtrl::IDC_DISPLAY_FLOW));
    const bool flowShown = flowBox->isChecked();
    Click(*flowBox);
    EXPECT_EQ(shown.GetFlow().mode, flowShown ? CWndBassFlow::NO_ARROWS : CWndBassFlow::MULTICHANNEL);
    EXPECT_TRUE(shown.OnLeave(1));
    EXPECT_EQ(Outputs("Crossover (Music)").GetText(), "150 Hz");
    EXPECT_EQ(WinUtil::_CStatic<int>::Get("Options", "Bass flow", 1), flowShown ? 0 : 1);
}

// The filter boxes stand apart from their labels: a reader hears each with
// its label.
TEST_F(BassManagementPageTest, TheFilterBoxesAreReadByTheirLabels)
{
    Place(SP::FrontCentre, true);
    CBassManagementCtrl& shown = Show();
    const struct {
        int id;
        const char* name;
    } boxes[] = {{CBassManagementCtrl::IDC_CROSSOVER, "Crossover"}, {CBassManagementCtrl::IDC_LFE, "LFE low pass filter"}};
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.name);
        QWidget* control = MFCUtil::GetDlgItem(&shown, box.id);
        ASSERT_NE(control, nullptr);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(read, nullptr);
        const auto labels = read->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels.front().first->text(QAccessible::Name).remove(QLatin1Char('&')).toStdString(),
                  box.name + std::string(":"));
    }
}

// A filter chosen in its editor is the item's value at once, so the document
// is modified before the page is left; a save's exchange takes what the
// editor shows.
TEST_F(BassManagementPageTest, AFilterChosenReachesItsItemAtOnceAndASaveTakesWhatTheEditorShows)
{
    Place(SP::FrontCentre, true);
    CBassManagementCtrl& shown = Show();
    auto* combo = qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(&shown, CBassManagementCtrl::IDC_CROSSOVER));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->isEnabled());
    const int before = combo->currentIndex();
    combo->setFocus();
    QTest::keyClick(combo, before + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_NE(combo->currentIndex(), before);
    EXPECT_EQ(Outputs("Crossover (Music)").GetText(), combo->currentText().toStdString());

    shown.GetCrossoverEditor()->SetText("150 Hz");
    ASSERT_TRUE(shown.UpdateData(true));
    EXPECT_EQ(Outputs("Crossover (Music)").GetText(), "150 Hz");
}

// The room was measured with the layout the document remembers: a crossover
// changed on the page is a new layout as the page is left, asked about there
// (declined, the page stays), not at some later store or save.
TEST_F(BassManagementPageTest, LeavingWithANewCrossoverAsksAboutTheRoomMeasuredWithTheOldOne)
{
    ASSERT_TRUE(controller->HasTypeFlag(0x2000000));
    struct MeasuredRoom : CHeadlessRoomCorrection {
        int GetMeasurementCount() const override { return measurements; }
        void Reset() override { measurements = 0; }
        int measurements = 1;
    } room;
    SetModelRoomCorrection(&room);
    auto configDoc = std::make_unique<CConfigDoc>();
    configDoc->SaveSpeakerLayout();
    const int crossover = configDoc->GetSavedSpeakerLayout().crossoverMusic;
    CBassManagementCtrl& shown = Show();
    shown.GetCrossoverEditor()->SetText("150 Hz");

    prompt.Expect("Speaker Layout Changed", MFCUtil::IDCANCEL);
    EXPECT_FALSE(shown.OnLeave(1));
    EXPECT_EQ(room.measurements, 1);
    EXPECT_EQ(configDoc->GetSavedSpeakerLayout().crossoverMusic, crossover);
    prompt.Expect("Speaker Layout Changed", MFCUtil::IDOK);
    EXPECT_TRUE(shown.OnLeave(1));
    EXPECT_EQ(room.measurements, 0);
    EXPECT_EQ(configDoc->GetSavedSpeakerLayout().crossoverMusic, 150);
    prompt.ExpectScriptDone();

    page.reset();
    configDoc.reset();
    SetModelDocument(&document);
    SetModelRoomCorrection(nullptr);
}

// The layouts size the fronts and the centre apart, so the Hovan's one
// "Front Large" and "Centre Large" can describe only one of them: passing the
// page on any tab of a document just opened changes nothing, a choice made
// there still does.
TEST_F(BassManagementPageTest, PassingThePageLeavesAnOpenedDocumentUnchanged)
{
    Place(SP::FrontCentre, true);
    ASSERT_TRUE(CBassConfig::Get(CBassConfig::Music).Find(0, 0, 1, 2));  // A: small fronts and centre
    ASSERT_TRUE(CBassConfig::Get(CBassConfig::Logic).Find(1, 0, 1, 2));  // N: a small centre
    ASSERT_TRUE(CBassConfig::Get(CBassConfig::Movie).Find(1, 1, 0, 2));  // L: both large
    const auto modifiedItems = [] {
        std::vector<std::string> paths;
        for (CItem* item = CItem::GetRoot(); item; item = item->Next())
            if (item->IsModified())
                paths.push_back(item->GetPath().c_str());
        return paths;
    };
    auto configDoc = std::make_unique<CConfigDoc>();
    const std::filesystem::path file = TestSupport::MakeScratchFolder("bass") / "layouts.ovl";
    ASSERT_TRUE(configDoc->OnSaveDocument(file.string()));
    for (const int left : {CBassConfig::Music, CBassConfig::Logic, CBassConfig::Movie}) {
        SCOPED_TRACE(CBassConfig::GetLayoutName(left));
        page.reset();
        ASSERT_TRUE(configDoc->OnOpenDocument(file.string()));
        controller = SystemProducts().front();
        ASSERT_EQ(CBassConfig::Get(CBassConfig::Music).GetName(), "A");
        CBassManagementCtrl& shown = Show();
        shown.GetTabs()->setCurrentIndex(left);
        EXPECT_TRUE(shown.OnLeave(1));
        EXPECT_EQ(modifiedItems(), std::vector<std::string>{});
        EXPECT_FALSE(configDoc->IsModified());
    }

    // A choice of the user's is a change: the multichannel centre made small.
    CBassManagementCtrl& shown = Show();
    shown.GetTabs()->setCurrentIndex(CBassConfig::Movie);
    Choose(*shown.GetCombo(CBassManagementCtrl::CENTRE), "Small");
    EXPECT_TRUE(shown.OnLeave(1));
    EXPECT_EQ(CBassConfig::Get(CBassConfig::Movie).GetName(), "G");
    EXPECT_TRUE(configDoc->IsModified());

    page.reset();
    configDoc.reset();
    SetModelDocument(&document);
}

TEST_F(BassManagementPageTest, TheTableListsEveryLoudspeakerByLayout)
{
    Place(SP::FrontCentre, true);
    ASSERT_TRUE(CBassConfig::Get(CBassConfig::Music).Find(0, 0, 1, 2));
    ASSERT_TRUE(CBassConfig::Get(CBassConfig::Movie).Find(1, 2, 0, 2));
    CBassManagementCtrl& shown = Show();
    CBassManagementList& list = shown.GetList();
    ASSERT_EQ(list.GetRowCount(), 5 + 1 + 2);
    EXPECT_TRUE(list.GetCellText(0, 0).ends_with(" [C]"));
    EXPECT_EQ(list.GetCellText(0, 1), "Small");
    EXPECT_EQ(list.GetCellText(0, 3), "(disabled)") << "M has no centre";
    EXPECT_EQ(list.GetCellText(5, 1), "Mono") << "the front subwoofer's feed";
    EXPECT_EQ(list.GetCellText(6, 0), "Crossover");
    EXPECT_EQ(list.GetCellText(6, 1), "80 Hz");
    EXPECT_EQ(list.GetCellText(7, 2), "n/a");
}

TEST_F(BassManagementPageTest, AMissingItemHidesItsControlAndTheRestStillWorks)
{
    struct Case {
        const char* name;
        std::vector<const char*> settings;  // items deleted from the settings folder
        std::vector<const char*> outputs;   // and from "Outputs"
        bool thx, boundary, crossover, musicLfe, movieLfe;
    };
    const Case cases[] = {
        {"every item", {}, {}, true, true, true, true, true},
        {"no THX Ultra II", {"THX Ultra II"}, {}, false, true, true, true, true},
        {"no boundary gain compensation", {"Boundary gain compensation"}, {}, true, false, true, true, true},
        {"no crossovers", {}, {"Crossover (Music)", "Crossover (Logic)", "Crossover (5.1)"}, true, true, false, true,
         true},
        {"no music LFE filter", {}, {"LFE LPF music"}, true, true, true, false, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        page.reset();
        DestroySystem();
        MakeSystem();
        Place(SP::FrontCentre, true);
        for (const char* name : each.settings) {
            ASSERT_NE(SettingsItem(name), nullptr) << name;
            DeleteItemTree(SettingsItem(name));
        }
        for (const char* name : each.outputs) {
            ASSERT_NE(OutputsItem(name), nullptr) << name;
            DeleteItemTree(OutputsItem(name));
        }
        CBassManagementCtrl& shown = Show();
        const auto visible = [&](int id) { return MFCUtil::GetDlgItem(&shown, id)->isVisible(); };
        auto* thxBox = qobject_cast<QCheckBox*>(MFCUtil::GetDlgItem(&shown, CBassManagementCtrl::IDC_THX_ULTRA));
        auto* boundaryBox =
            qobject_cast<QCheckBox*>(MFCUtil::GetDlgItem(&shown, CBassManagementCtrl::IDC_BOUNDARY_GAIN));
        EXPECT_EQ(thxBox->isVisible(), each.thx);
        EXPECT_EQ(boundaryBox->isVisible(), each.boundary);
        EXPECT_EQ(visible(CBassManagementCtrl::IDC_CROSSOVER), each.crossover);
        EXPECT_EQ(visible(CBassManagementCtrl::IDC_LFE), each.musicLfe);
        if (!each.thx) {
            // Never ticked, so the boundary box stays greyed.
            EXPECT_FALSE(thxBox->isChecked());
            EXPECT_FALSE(boundaryBox->isEnabled());
        }
        shown.GetTabs()->setCurrentIndex(CBassConfig::Movie);
        EXPECT_EQ(visible(CBassManagementCtrl::IDC_LFE), each.movieLfe);
        EXPECT_EQ(visible(CBassManagementCtrl::IDC_CROSSOVER), each.crossover);

        // The choices and the defaults still go into the items that exist.
        Click(*shown.GetSubwooferRadio(1));
        CResponder::Instance().ScriptResult(MFCUtil::IDYES);
        Click(*qobject_cast<QPushButton*>(MFCUtil::GetDlgItem(&shown, CBassManagementCtrl::IDC_THX_DEFAULTS)));
        CItem* crossover = OutputsItem("Crossover (5.1)");
        ASSERT_EQ(crossover != nullptr, each.crossover);
        if (each.crossover) {
            EXPECT_EQ(crossover->GetText(), "80 Hz");
        }
        EXPECT_TRUE(shown.OnLeave(1));
        EXPECT_EQ(CBassConfig::Get(CBassConfig::Movie).GetSubwooferOption(), 1);
    }
}

TEST_F(TavinBassManagementPageTest, ATavinsPageWritesItsLayoutsAndShowsItsThxSettings)
{
    Place(SP::FrontCentre, true);
    CBassManagementCtrl& shown = Show();
    EXPECT_TRUE(UiCheck::LooksRight(shown));
    ASSERT_EQ(shown.GetTabs()->count(), 3);
    EXPECT_TRUE(MFCUtil::GetDlgItem(&shown, CBassManagementCtrl::IDC_THX_ULTRA)->isVisible());
    EXPECT_TRUE(MFCUtil::GetDlgItem(&shown, CBassManagementCtrl::IDC_BOUNDARY_GAIN)->isVisible());
    EXPECT_TRUE(shown.GetSubwooferRadio(1)->isVisible());

    // The front subwoofer with small fronts and centre: row "A" in the
    // controller's own layout item.
    Click(*shown.GetSubwooferRadio(1));
    Choose(*shown.GetCombo(CBassManagementCtrl::FRONTS), "Small");
    Choose(*shown.GetCombo(CBassManagementCtrl::CENTRE), "Small");
    EXPECT_EQ(CBassConfig::Get(CBassConfig::Music).GetName(), "A");
    EXPECT_EQ(Outputs("Music layout").GetValue(), 0);

    // THX: ticking the box sets the item and frees the boundary box.
    auto* thxBox = qobject_cast<QCheckBox*>(MFCUtil::GetDlgItem(&shown, CBassManagementCtrl::IDC_THX_ULTRA));
    auto* boundaryBox = qobject_cast<QCheckBox*>(MFCUtil::GetDlgItem(&shown, CBassManagementCtrl::IDC_BOUNDARY_GAIN));
    ASSERT_FALSE(thxBox->isChecked());
    EXPECT_FALSE(boundaryBox->isEnabled());
    Click(*thxBox);
    EXPECT_EQ(SettingsItem("THX Ultra II")->GetValue(), 1);
    ASSERT_TRUE(boundaryBox->isEnabled());
    Click(*boundaryBox);
    EXPECT_EQ(SettingsItem("Boundary gain compensation")->GetValue(), 1);
    // Unticking THX also unticks boundary gain compensation, whose item
    // follows when the page's controls are applied.
    Click(*thxBox);
    EXPECT_EQ(SettingsItem("THX Ultra II")->GetValue(), 0);
    EXPECT_FALSE(boundaryBox->isChecked());
    EXPECT_FALSE(boundaryBox->isEnabled());
    shown.ApplyControls(shown.GetCurrentLayout());
    EXPECT_EQ(SettingsItem("Boundary gain compensation")->GetValue(), 0);
}

TEST_F(BassManagementPageTest, OnlyTheSubwooferChoicesTheTableCanReachAreOffered)
{
    // Three subwoofers and no centre loudspeaker: every row that uses all
    // three has a small centre, so "Left, centre and right" cannot be had.
    CProduct::Destroy(CSpeaker::GetSpeakerAt(SP::FrontCentre));
    for (SP position : {SP::FrontCentre, SP::SideLeft, SP::SideRight})
        Place(position, true);
    CBassManagementCtrl& shown = Show();
    const CBassConfig& music = CBassConfig::Get(CBassConfig::Music);
    const int row = music.GetRow();
    const int code = Outputs("Music layout").GetValue();
    QRadioButton* all = shown.GetSubwooferRadio(4);
    ASSERT_TRUE(all->isVisible()) << "three subwoofers";
    EXPECT_FALSE(all->isEnabled());
    struct Case {
        int option;
        bool offered;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{4, false}}) {
        SCOPED_TRACE(c.option);
        EXPECT_TRUE(shown.GetSubwooferRadio(c.option)->isVisible());
        EXPECT_EQ(shown.GetSubwooferRadio(c.option)->isEnabled(), c.offered);
    }
    Click(*all);
    EXPECT_FALSE(all->isChecked());
    EXPECT_EQ(music.GetRow(), row);

    // Were it offered, the model's refusal would put the button back.
    all->setEnabled(true);
    Click(*all);
    EXPECT_FALSE(all->isChecked()) << "the button shows what the model holds";
    EXPECT_TRUE(shown.GetSubwooferRadio(music.GetSubwooferOption())->isChecked());
    EXPECT_EQ(music.GetRow(), row);
    EXPECT_EQ(Outputs("Music layout").GetValue(), code);
    EXPECT_FALSE(all->isEnabled()) << "offered again only where the table reaches";
}
