/*
 * Works a profile's filter editor as a user would, with clicks, drags, keys and scripted answers
 * to questions and menus, then checks the profile's biquads, the window's texts and the recorded
 * notices. The fixture makes one profile on layout 0 and remembers the layout's first channel,
 * whose bit is the usual mask for new filters. Open must come before the helpers that reach
 * through dialog, and pixel positions come from the geometry of the window at its current size.
 * Answers are scripted before the action that asks for them. Filters changed behind an open window
 * need RefreshList or a change of channel before the list is relied on.
 */
#include "RoomWindowsFixture.h"

#include "model/FakeDocument.h"
#include "roomcorrection/Biquad.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Profile.h"
#include "ui/roomcorrection/DialogSelectChannels.h"
#include "ui/roomcorrection/EditFiltersDialog.h"
#include "ui/roomcorrection/FilterGraphEditor.h"
#include "ui/roomcorrection/FilterListCtrl.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/controls/DoubleEdit.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace Tulme;

namespace {

class FilterEditorTest : public RoomWindowsTest {
protected:
    void SetUp() override
    {
        RoomWindowsTest::SetUp();
        profile = CProfile::Create(0, "Cuts");
        channel = FirstChannel();
    }
    void TearDown() override
    {
        // The rate source is set through a static function and so outlives the window. Clearing it
        // here keeps one test's rate from reaching the next.
        CDialogTabEditGrphGraph::SetRateSource({});
        RoomWindowsTest::TearDown();
    }
    CEditFiltersDialog& Open()
    {
        dialog = CEditFiltersDialog::Open(profile);
        EXPECT_NE(dialog, nullptr);
        // The fixed size and the handled events settle the layout before a test computes mouse
        // positions from it.
        dialog->resize(760, 520);
        QApplication::processEvents();
        return *dialog;
    }
    CDialogTabEditGrphGraph& Editor() { return *dialog->GetEditor(); }
    // The result describes the editor at its present size, so it has to be fetched again after a
    // resize.
    CFilterGraph Geometry() { return Editor().Geometry(); }
    void Click(int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(dialog, id));
        ASSERT_NE(button, nullptr);
        // A disabled button fails here instead of swallowing the click. The assertion leaves only
        // this helper, and the calling test goes on.
        ASSERT_TRUE(button->isEnabled()) << id;
        ClickAt(*button, button->rect().center());
    }
    bool Enabled(int id) { return MFCUtil::GetDlgItem(dialog, id)->isEnabled(); }
    QString Text(int id) { return qobject_cast<QLabel*>(MFCUtil::GetDlgItem(dialog, id))->text(); }
    // Chooses the channel combo's entry with the keyboard.
    void ChooseChannelEntry(int entry)
    {
        auto* combo = qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(dialog, CEditFiltersDialog::IDC_CHANNEL));
        combo->setFocus();
        // Each key press moves the choice by one entry, and the loops end only when the entry is
        // reached, so it must be a valid index of the combo.
        while (combo->currentIndex() < entry)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > entry)
            QTest::keyClick(combo, Qt::Key_Up);
    }
    // The single channels fill entries 0 to count - 1, which puts the entry for all channels at
    // index count. With 3 channels that is entry 3.
    int AllChannelsEntry() { return CLayout::At(0).GetChannelCount(); }

    CProfile* profile = nullptr;
    int channel = 0;
    // Turns null by itself when the window is destroyed, which lets a test tell a hidden window
    // from a deleted one.
    QPointer<CEditFiltersDialog> dialog;
};

TEST_F(FilterEditorTest, OpensGraphicalOnTheFirstChannelAndOncePerProfile)
{
    AddFilter(*profile, 45, -6.0, 4.0, 1u << channel);
    CEditFiltersDialog& edit = Open();
    EXPECT_EQ(CEditFiltersDialog::Open(profile), &edit);
    EXPECT_EQ(profile->GetEditor(), &edit);
    EXPECT_EQ(edit.GetChannel(), channel);
    EXPECT_TRUE(Editor().isVisible());
    EXPECT_FALSE(edit.GetList()->isVisible());
    EXPECT_EQ(edit.GetSelectedFilter(), profile->GetBiquad(0));
    EXPECT_EQ(Text(CEditFiltersDialog::IDC_CHANNEL_COUNT), "1/20 filters used on this channel.");
    EXPECT_EQ(Text(CEditFiltersDialog::IDC_TOTAL_COUNT), "1/60 filters used.");
    edit.OnKickIdle();
    EXPECT_EQ(edit.windowTitle().toStdString(), "Edit Filters - Cuts - " + std::string(CLayout::At(0).GetName()));
    EXPECT_TRUE(UiCheck::LooksRight(edit));
    ClickAt(*qobject_cast<QRadioButton*>(MFCUtil::GetDlgItem(&edit, CEditFiltersDialog::IDC_NUMERIC)), {5, 5});
    EXPECT_TRUE(edit.GetList()->isVisible());
    EXPECT_FALSE(Editor().isVisible());
    EXPECT_EQ(edit.GetList()->GetCellText(0, 1), "-6.0");
    EXPECT_TRUE(UiCheck::LooksRight(edit));
    // Deleting the profile closes its window.
    delete profile;
    profile = nullptr;
    EXPECT_FALSE(dialog->isVisible());
    // The window is hidden at once but destroyed through a posted event. Delivering the
    // DeferredDelete events by hand makes the destruction happen before the next check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(FilterEditorTest, ShowingAFilterStoresRoundedValuesAndTellsThePlots)
{
    // The gain has more than one decimal on purpose: merely showing the filter must round -6.021
    // to -6.0.
    CBiquad& filter = AddFilter(*profile, 45, -6.021, 4.0, 1u << channel);
    // Taken before the window opens, as the baseline for the comparison of saved text below.
    const std::string written = WriteTulmeText();
    notices.codes.clear();
    Open();
    EXPECT_DOUBLE_EQ(filter.G, -6.0);
    // Fr and Fe lie on either side of Fp by the same factor, 10^(|G| / 40). For -6 dB the factor
    // is about 1.4125, so 4.0 Hz gives an Fr of about 2.83 and an Fe of about 5.65.
    EXPECT_NEAR(filter.Fr, 4.0 * std::pow(10.0, -6.0 / 40.0), 1e-12);
    EXPECT_NEAR(filter.Fe, 4.0 * std::pow(10.0, 6.0 / 40.0), 1e-12);
    // The document tells the change by what a save writes, which differs.
    EXPECT_NE(WriteTulmeText(), written);
    EXPECT_NE(std::count(notices.codes.begin(), notices.codes.end(), int(FilterEdited)), 0);

    // Typed values go into the filter; invalid gain text beeps and changes nothing.
    notices.codes.clear();
    MFCUtil::CDoubleEdit& gain = *dialog->GetField(CEditFiltersDialog::Gain);
    gain.setFocus();
    gain.selectAll();
    QTest::keyClicks(&gain, "-3.5");
    EXPECT_DOUBLE_EQ(filter.G, -3.5);
    // TRT60 must be recomputed from the Fe that belongs to the new gain. It falls as Fe grows: an
    // Fe of 5 Hz gives about 0.44.
    EXPECT_NEAR(filter.TRT60, 6.91 / (M_PI * filter.Fe), 1e-12);
    EXPECT_EQ(notices.codes.back(), int(FilterEdited));
    gain.selectAll();
    QTest::keyClicks(&gain, "x");
    EXPECT_DOUBLE_EQ(filter.G, -3.5);
    MFCUtil::CDoubleEdit& frequency = *dialog->GetField(CEditFiltersDialog::Frequency);
    frequency.setFocus();
    frequency.selectAll();
    QTest::keyClicks(&frequency, "63");
    EXPECT_EQ(filter.Fc, 63);
}

TEST_F(FilterEditorTest, DraggingAHandleChangesItsFilterWithinTheLimits)
{
    // The order matters: the tolerance below tests part >= Left to pick out the two side handles,
    // so Left and Right must stay last.
    enum Part { Centre, Bottom, Left, Right };
    // Side drags keep Fc as the geometric mean of both edges. Right edge at 50 Hz: the left one is
    // 45 * 45 / 50 = 40.5, so Fp is 9.5. Left edge at 44 Hz: the right one is about 46.0, so Fp is
    // about 2.0. Right at 90 would give 67.5, but Fe may not pass 25.5, and 25.5 / 1.4125 leaves
    // 18.0. Left at 45 would give 0, but Fr may not fall below 0.1, and 0.1 * 1.4125 = 0.14 needs
    // the next tenth, 0.2.
    const struct {
        Part part;
        double toHertz;  // columns
        double toDb;     // rows
        int Fc;
        double G, Fp;
    } cases[] = {
        {Centre, 100, 0, 100, -6.0, 4.0},  {Centre, 254, 0, 250, -6.0, 4.0}, {Centre, 2, 0, 15, -6.0, 4.0},
        {Bottom, 45, -10, 45, -10.0, 4.0}, {Bottom, 45, 3, 45, 0.0, 4.0},    {Bottom, 45, -20, 45, -20.0, 4.0},
        {Right, 50, 0, 45, -6.0, 9.5},     {Right, 90, 0, 45, -6.0, 18.0},   {Left, 44, 0, 45, -6.0, 2.0},
        {Left, 45, 0, 45, -6.0, 0.2},
    };
    for (const auto& c : cases) {
        CBiquad& filter = AddFilter(*profile, 45, -6.0, 4.0, 1u << channel);
        // The window opens in the first round only, after its filter exists. Later rounds reuse
        // it, and the filter deleted at the end of each round leaves the next one with a single
        // handle.
        if (!dialog) {
            Open();
            // Wide enough that the middle of a 4 Hz handle's bottom lies clear of its edges.
            dialog->resize(1500, 700);
            QApplication::processEvents();
        }
        // The new filter was added straight to the profile, so the list has to be rebuilt before
        // its handle is dragged.
        dialog->RefreshList();
        const CFilterGraph geometry = Geometry();
        const CFilterGraph::HandleRect r = geometry.PlotRect(filter);
        QPoint from;
        switch (c.part) {
        // The centre is grabbed above the handle's rectangle, halfway between row 40 and its top.
        // The sides are grabbed 3 rows below the top, on the edge column itself.
        case Centre: from = QPoint(geometry.ColumnOf(45), (40 + r.top) / 2); break;
        case Bottom: from = QPoint((r.left + r.right) / 2 + 1, r.bottom); break;
        case Left: from = QPoint(r.left, r.top + 3); break;
        case Right: from = QPoint(r.right, r.top + 3); break;
        }
        // The axis starts at column 40 and spreads 255 Hz over the plot width. With a plot 1020
        // wide, 100 Hz lies at 40 + 400 = 440.
        const int column = 40 + int(std::lround(c.toHertz * geometry.PlotWidth() / 255.0));
        // Bottom drags change only the row and the others only the column, so a single quantity
        // moves. The row is capped at the editor's last one to keep the target inside the widget.
        const QPoint to(c.part == Bottom ? from.x() : column,
                        c.part == Bottom ? std::min(geometry.RowOf(c.toDb), Editor().height() - 1) : from.y());
        // The mouse first moves one pixel in the direction of the drag and then goes to the
        // target.
        Drag(Editor(), from, {from + QPoint(0, c.part == Bottom ? 1 : 0) + QPoint(c.part == Bottom ? 0 : 1, 0), to});
        EXPECT_EQ(filter.Fc, c.Fc) << c.part << " to " << c.toHertz << " Hz " << c.toDb << " dB";
        EXPECT_NEAR(filter.G, c.G, 1e-9) << c.part << " to " << c.toDb << " dB";
        // A column covers 255 / PlotWidth Hz, so side drags can only hit the width roughly and get
        // 0.25 Hz of room. The 0.2 case ends on a limit and must be exact, as must the drags that
        // leave Fp alone.
        EXPECT_NEAR(filter.Fp, c.Fp, c.part >= Left && c.Fp > 1.0 ? 0.25 : 1e-9) << c.part << " to " << c.toHertz;
        // The bandwidths stay within 0.1 .. 25.5 Hz.
        EXPECT_GE(filter.Fr, 0.1 - 1e-9);
        EXPECT_LE(filter.Fe, 25.5 + 1e-9);
        // Deleting through the reference also takes the filter out of the way of the next case,
        // which expects to grab its own handle at 45 Hz.
        delete &filter;
    }
}

TEST_F(FilterEditorTest, DragsStopAtTheBandwidthLimits)
{
    // Beyond the window the mouse lets go, so the deepest cut is tried on the graph itself.
    const CFilterGraph geometry(QSize(800, 500));
    CBiquad& filter = AddFilter(*profile, 45, -6.0, 4.0, 1u << channel);
    EXPECT_TRUE(geometry.DragBottom(filter, 5000));
    // The gain limit follows from Fe <= 25.5. At -32.1 dB, Fe is 4 * 10^(32.1 / 40), about 25.38;
    // one more tenth would give about 25.53.
    EXPECT_NEAR(filter.G, -32.1, 1e-9);
    EXPECT_NEAR(filter.Fe, 25.38, 0.01);
    // Dragging further down returns false because the gain already rests on its limit and nothing
    // changes.
    EXPECT_FALSE(geometry.DragBottom(filter, 6000));
    // A row above the zero line would mean a boost, so the gain stops at 0 dB.
    EXPECT_TRUE(geometry.DragBottom(filter, -100));
    EXPECT_EQ(filter.G, 0.0);
    EXPECT_TRUE(CFilterGraph::DragCentre(filter, 400));
    EXPECT_EQ(filter.Fc, 250);
}

TEST_F(FilterEditorTest, HandlesAreHitInListOrderAndShowTheirValues)
{
    CBiquad& first = AddFilter(*profile, 45, -6.0, 4.0, LayoutChannels());
    // This filter overlaps the first one: it spans about 43.1 to 49.1 Hz, and the point tested
    // below, near 45 Hz, lies inside both. Only the list order decides which is hit.
    AddFilter(*profile, 46, -12.0, 6.0, 1u << channel);
    Open();
    const CFilterGraph geometry = Geometry();
    const CFilterGraph::HandleRect r = geometry.PlotRect(first);
    // A filter at 45 Hz, 4 Hz wide, spans 43.04 to 47.04 Hz and reaches 6 dB down.
    EXPECT_NEAR(r.left, 40 + 43.04 * geometry.PlotWidth() / 255.0, 1.0);
    // The edges are sqrt(45^2 + 2^2) - 2 and + 2, with 2 being half the width. That is why they
    // are not centred exactly on 45.
    EXPECT_NEAR(r.right, 40 + 47.04 * geometry.PlotWidth() / 255.0, 1.0);
    // The plot height stands for 24 dB, so at 480 rows a cut of 6 dB is 120 rows tall.
    EXPECT_EQ(r.bottom - r.top, std::lround(6.0 * geometry.PlotHeight() / 24.0));
    const CFilterGraph::Hit hit = geometry.HitTest(QPoint((r.left + r.right) / 2, r.top + 1), Editor().ShownFilters());
    EXPECT_EQ(hit.filter, &first);
    EXPECT_EQ(hit.code, CFilterGraph::Inside);
    Util::String tip;
    EXPECT_NE(Editor().GetHelpText(QPoint((r.left + r.right) / 2, r.top + 1), tip), 0);
    EXPECT_NE(std::string(tip).find("@ 45Hz (4.0Hz x -6.0dB)"), std::string::npos) << tip;
    EXPECT_NE(std::string(tip).find(','), std::string::npos) << tip;
}

TEST_F(FilterEditorTest, KeysStepTheChosenFilterAndCtrlTabWalksByFrequency)
{
    // The filters are added out of frequency order, so walking by frequency differs from walking
    // by row. The first row, at 120 Hz, starts out selected.
    CBiquad& high = AddFilter(*profile, 120, -6.0, 4.0, 1u << channel);
    CBiquad& low = AddFilter(*profile, 40, -6.0, 4.0, 1u << channel);
    CBiquad& middle = AddFilter(*profile, 80, -6.0, 4.0, 1u << channel);
    Open();
    Editor().setFocus();
    ASSERT_EQ(dialog->GetSelectedFilter(), &high);
    // The steps build on each other, and every second one undoes the one before. Plain left and
    // right move Fc by 1 Hz, with Ctrl they move Fp by 0.1 Hz, and up and down move the gain by
    // 0.1 dB.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int Fc;
        double G, Fp;
    } steps[] = {
        {Qt::Key_Right, Qt::NoModifier, 121, -6.0, 4.0},   {Qt::Key_Left, Qt::NoModifier, 120, -6.0, 4.0},
        {Qt::Key_Right, Qt::ControlModifier, 120, -6.0, 4.1}, {Qt::Key_Left, Qt::ControlModifier, 120, -6.0, 4.0},
        {Qt::Key_Up, Qt::NoModifier, 120, -5.9, 4.0},      {Qt::Key_Down, Qt::NoModifier, 120, -6.0, 4.0},
    };
    for (const auto& step : steps) {
        QTest::keyClick(&Editor(), Qt::Key(step.key), step.modifiers);
        EXPECT_EQ(high.Fc, step.Fc) << step.key;
        EXPECT_NEAR(high.G, step.G, 1e-9) << step.key;
        EXPECT_NEAR(high.Fp, step.Fp, 1e-9) << step.key;
    }
    // From the highest frequency Ctrl+Tab wraps to the lowest.
    QTest::keyClick(&Editor(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(dialog->GetSelectedFilter(), &low);
    QTest::keyClick(&Editor(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(dialog->GetSelectedFilter(), &middle);
    // Qt reports Tab with Shift as Key_Backtab, so the way back needs that key along with the
    // modifiers.
    QTest::keyClick(&Editor(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialog->GetSelectedFilter(), &low);
    // The frequency stops at its field's limit.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(&Editor(), Qt::Key_Left);
    // From 40 Hz, 25 presses reach 15 and the other 5 must have no effect. Without the limit the
    // filter would end at 10 Hz.
    EXPECT_EQ(low.Fc, 15);
}

TEST_F(FilterEditorTest, AddPlacesNewFiltersByRowCountWithinTheLimits)
{
    CEditFiltersDialog& edit = Open();
    // The frequency is 100 Hz plus 5 Hz for each row already listed, so each click also sets up
    // the next case.
    const struct {
        int rowsBefore;
        int frequency;
    } cases[] = {{0, 100}, {1, 105}, {2, 110}, {3, 115}};
    for (const auto& c : cases) {
        ASSERT_EQ(edit.GetList()->GetRowCount(), c.rowsBefore);
        Click(CEditFiltersDialog::IDC_ADD);
        CBiquad* added = edit.GetSelectedFilter();
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->Fc, c.frequency);
        EXPECT_DOUBLE_EQ(added->G, -6.0);
        EXPECT_DOUBLE_EQ(added->Fp, 4.0);
        EXPECT_EQ(added->channels, 1u << channel);
    }
    EXPECT_EQ(notices.codes.empty(), false);
    // A channel holding 20 filters takes no more.
    while (profile->GetChannelFilterCount(channel) < 20)
        AddFilter(*profile, 200, -6.0, 4.0, 1u << channel);
    // The filters above bypassed the window, so the refresh is what updates the count text and
    // disables the Add button.
    edit.RefreshList();
    EXPECT_FALSE(Enabled(CEditFiltersDialog::IDC_ADD));
    EXPECT_EQ(Text(CEditFiltersDialog::IDC_CHANNEL_COUNT), "20/20 filters used on this channel.");
    // 21 rows or more, all channels: 205 Hz, on the channels the chooser ticks.
    AddFilter(*profile, 150, -6.0, 4.0, LayoutChannels() & ~(1u << channel));
    ChooseChannelEntry(AllChannelsEntry());
    // A channel of -1 stands for all channels. The count for one channel has no meaning then and
    // is hidden.
    ASSERT_EQ(edit.GetChannel(), -1);
    EXPECT_FALSE(MFCUtil::GetDlgItem(&edit, CEditFiltersDialog::IDC_CHANNEL_COUNT)->isVisible());
    // The callback only checks that the channel chooser came up. IDOK then accepts the ticks it
    // opened with.
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDOK, [](QWidget* shown) {
        auto* chooser = dynamic_cast<CDialogSelectChannels*>(shown);
        ASSERT_NE(chooser, nullptr);
    });
    Click(CEditFiltersDialog::IDC_ADD);
    CBiquad* wide = edit.GetSelectedFilter();
    ASSERT_NE(wide, nullptr);
    // The list now holds 20 filters of the first channel and one of the others: 100 + 21 * 5 =
    // 205.
    EXPECT_EQ(wide->Fc, 205);
    // The full channel is left out, so the chooser offers only channels that still have room.
    EXPECT_EQ(wide->channels, LayoutChannels() & ~(1u << channel));
}

TEST_F(FilterEditorTest, ALayoutAtItsBudgetOffersNoChannel)
{
    for (int i = 0; i < 20; ++i)
        AddFilter(*profile, 30 + i, -6.0, 4.0, LayoutChannels());
    // A filter counts once for each channel it is on: 20 filters on 3 channels use up the 60.
    ASSERT_EQ(profile->GetTotalFilterCount(), 60);
    CEditFiltersDialog& edit = Open();
    EXPECT_FALSE(Enabled(CEditFiltersDialog::IDC_ADD));
    ChooseChannelEntry(AllChannelsEntry());
    EXPECT_FALSE(Enabled(CEditFiltersDialog::IDC_ADD));
    // The chooser itself says so and cancels.
    CDialogSelectChannels chooser(0, profile, &edit);
    // No answer is scripted for the chooser itself: with nothing to offer, it must report that and
    // return IDCANCEL on its own.
    EXPECT_EQ(chooser.DoModal(), MFCUtil::IDCANCEL);
    ASSERT_FALSE(MFCUtil::CResponder::Instance().Asked().empty());
    EXPECT_EQ(MFCUtil::CResponder::Instance().Asked().back().text,
              "There are no channels to which a new filter can be applied");
}

TEST_F(FilterEditorTest, DeletingAFilterOfSeveralChannelsAsksWhichToDelete)
{
    // Finds the next channel of the layout after the first one. The layout needs a second channel,
    // as the masks below shift by this number.
    const int other = [&] {
        for (int k = channel + 1; k < 8; ++k)
            if (CLayout::At(0).HasChannel(k))
                return k;
        return -1;
    }();
    CBiquad& shared = AddFilter(*profile, 60, -6.0, 4.0, (1u << channel) | (1u << other));
    CEditFiltersDialog& edit = Open();
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDCANCEL);
    Click(CEditFiltersDialog::IDC_DELETE);
    EXPECT_EQ(profile->GetBiquadCount(), 1);
    // Yes, No and Cancel mean different things: Cancel keeps the filter as it is, No takes it off
    // the shown channel only, and Yes deletes it from all. With channels 0 and 1, No turns mask 3
    // into mask 2.
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDNO);
    Click(CEditFiltersDialog::IDC_DELETE);
    EXPECT_EQ(shared.channels, 1u << other);
    // The filter still exists on the other channel, but the list shows only filters of the chosen
    // channel.
    EXPECT_EQ(edit.GetList()->GetRowCount(), 0);
    EXPECT_EQ(MFCUtil::CResponder::Instance().Asked().back().caption, "Delete from all Channels");

    // Puts the filter back on both channels by writing the mask directly, hence the refresh before
    // the next click.
    shared.channels = (1u << channel) | (1u << other);
    edit.RefreshList();
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDYES);
    notices.codes.clear();
    Click(CEditFiltersDialog::IDC_DELETE);
    EXPECT_EQ(profile->GetBiquadCount(), 0);
    // The whole vector is compared, so a deletion must send exactly one notice and no edit notice
    // beside it.
    EXPECT_EQ(notices.codes, std::vector<int>{FilterDeleting});

    // With all channels the filter goes without a question.
    AddFilter(*profile, 60, -6.0, 4.0, (1u << channel) | (1u << other));
    ChooseChannelEntry(AllChannelsEntry());
    const std::size_t asked = MFCUtil::CResponder::Instance().Asked().size();
    Click(CEditFiltersDialog::IDC_DELETE);
    EXPECT_EQ(profile->GetBiquadCount(), 0);
    EXPECT_EQ(MFCUtil::CResponder::Instance().Asked().size(), asked);
}

TEST_F(FilterEditorTest, ContextMenuAddsAtTheClickedFrequencyAndDeletesTheHandle)
{
    CEditFiltersDialog& edit = Open();
    const CFilterGraph geometry = Geometry();
    // Lies at 70 Hz, 40 rows below the zero line. The new filter must take its frequency from this
    // column rather than from the row count the Add button uses.
    const QPoint at(40 + int(std::lround(70 * geometry.PlotWidth() / 255.0)), geometry.ZeroRow() + 40);
    // The menu asks for its answer while sendEvent runs, so the choice has to be scripted
    // beforehand.
    MFCUtil::CResponder::Instance().ScriptResult(CDialogTabEditGrphGraph::ID_NEW);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, Editor().mapToGlobal(at));
    QApplication::sendEvent(&Editor(), &menu);
    ASSERT_EQ(profile->GetBiquadCount(), 1);
    EXPECT_EQ(profile->GetBiquad(0)->Fc, 70);
    // Delete is greyed away from a handle, so a scripted choice of it does nothing.
    const QPoint away(geometry.ColumnOf(200), geometry.ZeroRow() + 5);
    MFCUtil::CResponder::Instance().ScriptResult(CDialogTabEditGrphGraph::ID_DELETE);
    QContextMenuEvent missed(QContextMenuEvent::Mouse, away, Editor().mapToGlobal(away));
    QApplication::sendEvent(&Editor(), &missed);
    EXPECT_EQ(profile->GetBiquadCount(), 1);
    // The geometry from the start still holds because the window has not been resized. Only the
    // handle's rectangle is new.
    const CFilterGraph::HandleRect r = geometry.PlotRect(*profile->GetBiquad(0));
    const QPoint handle((r.left + r.right) / 2, r.top + 2);
    MFCUtil::CResponder::Instance().ScriptResult(CDialogTabEditGrphGraph::ID_DELETE);
    QContextMenuEvent onHandle(QContextMenuEvent::Mouse, handle, Editor().mapToGlobal(handle));
    QApplication::sendEvent(&Editor(), &onHandle);
    EXPECT_EQ(profile->GetBiquadCount(), 0);
    EXPECT_EQ(edit.GetSelectedFilter(), nullptr);
}

TEST_F(FilterEditorTest, ResponseCurveNeedsTheMeasurementRate)
{
    AddFilter(*profile, 45, -12.0, 4.0, 1u << channel);
    // A rate of 0 stands for having no measurement, and the editor must then draw no curve.
    CDialogTabEditGrphGraph::SetRateSource([] { return 0.0; });
    Open();
    EXPECT_FALSE(Editor().HasResponse());
    const int withoutCurve = CountColour(Render(Editor(), 1.0), qRgb(0, 0, 255));
    EXPECT_EQ(withoutCurve, 0);
    CDialogTabEditGrphGraph::SetRateSource([] { return 3000.0; });
    // The source was exchanged while the window was open, so the response is recomputed by an
    // explicit call.
    Editor().UpdateResponse();
    ASSERT_TRUE(Editor().HasResponse());
    // The curve dips at the filter's frequency.
    const std::vector<double>& response = Editor().GetResponse();
    // The response covers 256 Hz evenly, so with 1024 values 45 Hz is at index 180.
    const std::size_t at45 = std::size_t(std::lround(45.0 * response.size() / 256.0));
    // The values are linear factors: -10 dB is about 0.32, and far from the filter, at 150 Hz, the
    // factor must be close to 1.
    EXPECT_LT(20.0 * std::log10(response[at45]), -10.0);
    EXPECT_NEAR(response[std::size_t(std::lround(150.0 * response.size() / 256.0))], 1.0, 0.05);
    // Pure blue pixels identify the curve. A line needs more device pixels at a higher ratio, so
    // the minimum grows from 300 to 600.
    for (qreal ratio : {1.0, 2.0})
        EXPECT_GT(CountColour(Render(Editor(), ratio), qRgb(0, 0, 255)), int(300 * ratio)) << ratio;
    // All channels: handles only.
    ChooseChannelEntry(AllChannelsEntry());
    EXPECT_EQ(CountColour(Render(Editor(), 1.0), qRgb(0, 0, 255)), 0);
    EXPECT_GT(CountColour(Render(Editor(), 1.0), qRgb(255, 0, 0)), 20);
}

}  // namespace
