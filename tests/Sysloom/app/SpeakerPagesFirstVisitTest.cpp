// The loudspeaker and tuner pages as the main window makes them after a New,
// an Open or a Fetch, or for a product inserted on the Products page: each is
// entered before it is first shown, and shows the system as it stands on that
// first visit just as on a later one.

#include "AppTestSupport.h"

#include "app/MainFrame.h"
#include "app/MainWindowParts.h"
#include "app/TopBar.h"
#include "catalogues/Roles.h"
#include "foundation/Settings.h"
#include "model/ModelTest.h"
#include "model/items/Item.h"
#include "model/products/SystemState.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "ui/editors/SpeakerCalibrationList.h"
#include "ui/editors/SpeakerCalibrationStoreCtrl.h"
#include "ui/editors/SpeakerDistanceCell.h"
#include "ui/editors/SpeakerDistanceCtrl.h"
#include "ui/editors/SpeakerDistanceSplitter.h"
#include "ui/editors/TunerPresetList.h"
#include "ui/editors/TunerPresetView.h"
#include "ui/properties/ItemEditorFactory.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/WindowUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using SP = CSpeakerType::SpeakerPosition;

// Each test builds its products in the model, has the frame make a page for one of them through
// Add, enters it with ShowPage and runs the event loop before looking at the widgets. The frame is
// already on the screen by then, which matters because Qt's isVisible is true only when the parent
// widgets are shown too.
class SpeakerPagesFirstVisitTest : public ModelTest {
protected:
    void SetUp() override
    {
        AppTest::App();
        ModelTest::SetUp();
        // The bass settings sit in the system state, outside this fixture, so they are cleared
        // before and after each test to keep one test's values from reaching the next.
        GetSystemState().bass = {};
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(true);
        RegisterItemEditors();
        frame = std::make_unique<CMainFrame>(AppTest::App(), [] { return nullptr; });
        frame->resize(1100, 800);
        frame->show();
        // Qt delivers part of the showing and layout work through the event loop; running it here
        // lets the window settle at its size before a test adds a page.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The frame goes first: its pages were made for products of the model, which
        // ModelTest::TearDown takes down afterwards.
        frame.reset();
        MFCUtil::CResponder::Instance().Reset();
        ModelTest::TearDown();
        GetSystemState().bass = {};
    }
    // A page of the product as the main window adds it.
    template <class Page>
    Page* Add(PageKind kind, CProduct* product)
    {
        CPropertyPageInfo* page = MakeProductPage(kind, product, {}, frame.get());
        frame->AddPage(page);
        // The cast gives null when the kind produced a page of another class. A fatal ASSERT can't
        // be used in a function that returns a value, so the failure is only recorded here and the
        // callers assert on the result before using it.
        auto* typed = dynamic_cast<Page*>(page);
        EXPECT_NE(typed, nullptr);
        return typed;
    }
    // A Hovan with a front pair, a centre and a front subwoofer, each at its
    // usual angle and a distance of its own.
    CProduct* MakeSystem()
    {
        CProduct* hovan = Make(ProductRoles::Hovan());
        EXPECT_NE(hovan, nullptr);
        // The distances all differ, so exactly one loudspeaker, the front right at 24, is the
        // farthest, and it sets how far the plan has to reach.
        const std::pair<SP, int> placed[] = {{SP::FrontLeft, 20}, {SP::FrontRight, 24}, {SP::FrontCentre, 18}};
        for (const auto& [position, distance] : placed) {
            CSpeaker* speaker = CSpeaker::CreateAt(SpeakerRoles::GenericActive(), position);
            speaker->SetAngle(DefaultSpeakerAngles[position]);
            speaker->SetDistance(distance);
        }
        // The subwoofer shares the front centre position with the centre loudspeaker, but takes
        // the side left angle and a distance of 12. The plan can therefore show the two apart, and
        // they are looked up separately with GetSpeakerAt and GetSubwooferAt.
        CSpeaker* subwoofer = CSpeaker::CreateAt(SpeakerRoles::GenericSubwoofer(), SP::FrontCentre);
        subwoofer->SetAngle(DefaultSpeakerAngles[SP::SideLeft]);
        subwoofer->SetDistance(12);
        return hovan;
    }

    std::unique_ptr<CMainFrame> frame;
};

// How far from the listener, in pixels, the plan shows the loudspeaker that
// stands farthest away, as a share of the plan's smaller half-side: a plan
// scaled to its window shows it near the edge.
double Reach(const CSpeakerDistanceCtrl& plan)
{
    // The listener is taken to be at the middle of the plan, and distances are measured in pixels
    // from there to the centre of each cell.
    const QPoint listener = plan.rect().center();
    double farthest = 0;
    for (const CSpeakerDistanceCtrl::Info& info : plan.GetCells()) {
        const QPoint apart = CSpeakerDistanceCtrl::GetCentre(*info.cell) - listener;
        farthest = std::max(farthest, std::hypot(double(apart.x()), double(apart.y())));
    }
    // For a plan of 600 by 400 the smaller half-side is 200, so a farthest cell 130 pixels out
    // gives 0.65. Without cells the result is 0, which fails the tests' lower bound. The plan must
    // have a size above zero.
    return farthest / (std::min(plan.width(), plan.height()) / 2.0);
}

}  // namespace

// Checks the list right after the first entry, with no earlier visit that could have filled it.
TEST_F(SpeakerPagesFirstVisitTest, TheCalibrationListShowsTheLoudspeakersOnItsFirstVisit)
{
    CProduct* hovan = MakeSystem();
    auto* page = Add<CSpeakerCalibrationStoreCtrl>(PageKind::SpeakerCalibrationStore, hovan);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(frame->ShowPage(page));
    QApplication::processEvents();
    CSpeakerCalibrationList& list = page->GetList();
    EXPECT_TRUE(list.isVisible());
    // Together with the set below this rules out repeats: four rows that yield four different
    // pointers name each loudspeaker once, in whatever order the list sorts them.
    ASSERT_EQ(list.GetRowCount(), 4) << "every placed loudspeaker";
    std::set<const CSpeaker*> rows;
    for (int row = 0; row < list.GetRowCount(); ++row)
        rows.insert(list.GetSpeaker(row));
    EXPECT_EQ(rows, (std::set<const CSpeaker*>{CSpeaker::GetSpeakerAt(SP::FrontLeft),
                                                CSpeaker::GetSpeakerAt(SP::FrontRight),
                                                CSpeaker::GetSpeakerAt(SP::FrontCentre),
                                                CSpeaker::GetSubwooferAt(SP::FrontCentre)}));
    EXPECT_EQ(list.GetCellText(0, list.orderColumn), "1");
}

TEST_F(SpeakerPagesFirstVisitTest, TheDistancesPlanIsScaledToThePageOnItsFirstVisit)
{
    CProduct* hovan = MakeSystem();
    auto* page = Add<CSpeakerDistanceSplitter>(PageKind::SpeakerDistance, hovan);
    // This page serves only as somewhere to go, so that the distances page can be left and entered
    // again.
    auto* other = Add<CSpeakerCalibrationStoreCtrl>(PageKind::SpeakerCalibrationStore, hovan);
    ASSERT_TRUE(page && other);
    ASSERT_TRUE(frame->ShowPage(page));
    QApplication::processEvents();
    CSpeakerDistanceCtrl& plan = page->GetPlan();
    EXPECT_GT(plan.GetScale(), 0.5) << "not the scale of a window too small for any";
    EXPECT_GT(Reach(plan), 0.6) << "the farthest loudspeaker near the edge of the plan";
    std::set<std::pair<int, int>> apart;
    // Cells with the same centre would merge into one entry of the set, so a size of four means
    // that no two loudspeakers are drawn on the same spot.
    for (const CSpeakerDistanceCtrl::Info& info : plan.GetCells()) {
        const QPoint centre = CSpeakerDistanceCtrl::GetCentre(*info.cell);
        apart.insert({centre.x(), centre.y()});
        EXPECT_TRUE(plan.rect().contains(info.cell->geometry())) << info.speaker->GetPosition();
    }
    EXPECT_EQ(apart.size(), 4u) << "the loudspeakers stand apart";

    // A later visit, after another page, shows it so too.
    ASSERT_TRUE(frame->ShowPage(other));
    ASSERT_TRUE(frame->ShowPage(page));
    QApplication::processEvents();
    EXPECT_GT(Reach(plan), 0.6);
}

// The page entered while the main window is not yet on the screen (a document
// opened as the program starts) is scaled to fit once the window shows.
TEST_F(SpeakerPagesFirstVisitTest, TheDistancesPlanEnteredBeforeTheWindowShowsIsScaledToFit)
{
    // SetUp has already shown its frame, so it is replaced by a new one that stays hidden until
    // the page has been entered.
    frame.reset();
    frame = std::make_unique<CMainFrame>(AppTest::App(), [] { return nullptr; });
    CProduct* hovan = MakeSystem();
    auto* page = Add<CSpeakerDistanceSplitter>(PageKind::SpeakerDistance, hovan);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(frame->ShowPage(page));
    // The size and the showing come only after ShowPage, so a scale worked out on entry alone
    // would not fit; the plan has to follow the later change of size.
    frame->resize(1100, 800);
    frame->show();
    QApplication::processEvents();
    CSpeakerDistanceCtrl& plan = page->GetPlan();
    EXPECT_GT(plan.GetScale(), 0.5) << "not the scale of a window too small for any";
    EXPECT_GT(Reach(plan), 0.6) << "the farthest loudspeaker near the edge of the plan";
}

TEST_F(SpeakerPagesFirstVisitTest, ATunerInsertedOnTheProductsPageSaysWhyItHasNoPresetsHere)
{
    // A tuner without settings of its own: no "Tuner" folder.
    CProduct* tuner = Make(ProductRoles::FmTuner());
    ASSERT_NE(tuner, nullptr);
    // A product without a root item counts the same as one whose root has no such folder.
    ASSERT_EQ(tuner->GetRootItem() ? tuner->GetRootItem()->Find("Tuner") : nullptr, nullptr);
    auto* page = Add<CTunerPresetView>(PageKind::TunerPresets, tuner);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(frame->ShowPage(page));
    QApplication::processEvents();
    EXPECT_FALSE(page->GetList().isVisible()) << "no list without presets";
    auto* region = page->GetRegionCombo();
    EXPECT_FALSE(region->isVisible()) << "no region to choose";
    EXPECT_FALSE(page->GetDabBandCombo()->isVisible());
    // The buttons are reached by their control ids, and each must be hidden, not just disabled.
    for (int id : {CTunerPresetView::IDC_LOAD, CTunerPresetView::IDC_SAVE})
        EXPECT_FALSE(MFCUtil::GetDlgItem(page, id)->isVisible()) << "nothing offered that cannot be done: " << id;
    const std::string why = "The " + std::string(tuner->GetDefaultName().c_str()) +
                            " keeps no tuner presets that this program can set, so there are none to show, load or "
                            "save here.";
    // Any visible label on the page, at whatever depth, may carry the sentence. Requiring it to be
    // visible also proves that the page itself is showing, so the hidden controls above are not
    // hidden merely because the page is.
    bool said = false;
    for (QLabel* label : page->findChildren<QLabel*>())
        said = said || (label->isVisible() && label->text().toStdString() == why);
    EXPECT_TRUE(said);
    EXPECT_EQ(page->GetInfoText().c_str(), why) << "no boxes to tick";
    EXPECT_EQ(frame->GetTopBar().GetInformationBar().GetText().GetText(), why) << "the information bar says so";
}

TEST_F(SpeakerPagesFirstVisitTest, ATunerWithPresetsShowsThemAndItsRegionOnItsFirstVisit)
{
    CProduct* tuner = Make(ProductRoles::LurvoModel1Dab());
    ASSERT_NE(tuner, nullptr);
    CItem* presets = tuner->GetRootItem()->Find("Tuner");
    ASSERT_NE(presets, nullptr);
    // Only the direct children that are folders count, as each of them is expected to have one
    // row; a plain item beside them adds none. With ten folders and one plain item the list must
    // have ten rows.
    int folders = 0;
    for (CItem* child = presets->GetFirstChild(); child; child = child->GetNextSibling())
        folders += child->IsFolder() ? 1 : 0;
    auto* page = Add<CTunerPresetView>(PageKind::TunerPresets, tuner);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(frame->ShowPage(page));
    QApplication::processEvents();
    CTunerPresetList& list = page->GetList();
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.GetRowCount(), folders);
    EXPECT_EQ(list.header()->model()->headerData(0, Qt::Horizontal).toString(), "Number");
    QComboBox* region = page->GetRegionCombo();
    EXPECT_TRUE(region->isVisible());
    EXPECT_TRUE(region->isEnabled());
    // The expected region is read from the model, so the test holds for whichever region the
    // product starts with.
    const CItem* regionItem = tuner->GetItem("Tuner region");
    ASSERT_NE(regionItem, nullptr);
    EXPECT_EQ(region->currentText().toStdString(), regionItem->GetText());
}
