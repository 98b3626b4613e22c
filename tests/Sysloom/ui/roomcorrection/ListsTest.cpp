/*
 * Drives the measurement, profile and filter lists of the room correction windows with synthetic
 * mouse and key events, and checks the cells they show, the commands they signal and the names
 * they store. A test first creates measurements or profiles, then builds a list over them and acts
 * on its viewport or on the line edit that a rename opens there. Menu answers are scripted in the
 * shared responder before the event is sent, while message boxes under test are really opened and
 * closed by a key. The responder and the state of a running cell edit are reached through static
 * calls, so a test that changes them has to put them back or finish the edit it began.
 */
#include "RoomWindowsFixture.h"

#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/Profile.h"
#include "roomcorrection/Windows.h"
#include "ui/roomcorrection/FilterListCtrl.h"
#include "ui/roomcorrection/MeasurementsListCtrl.h"
#include "ui/roomcorrection/PlotMeasurementWindow.h"
#include "ui/roomcorrection/ProfilesListCtrl.h"
#include "ui/roomcorrection/RoomCorrectionImages.h"
#include "uiframework/core/Responder.h"
#include "uiframework/lists/ListCtrlBase.h"
#include "uiframework/resources/BitmapResource.h"
#include "uicheck/MessageBoxKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Tulme;

namespace {

class RoomListsTest : public RoomWindowsTest {
protected:
    // A template, so that InsertColumns and Refresh are called on the concrete list type. Columns
    // go in before the rows are filled, and the list is shown and its events processed before a
    // test asks for cell rectangles or sends clicks.
    template <class List>
    void Show(List& list)
    {
        list.InsertColumns();
        list.Refresh();
        list.resize(640, 300);
        list.show();
        QApplication::processEvents();
    }
    // A right click on the list at the cell (row -1: below the rows), answered with the command.
    static void ContextMenu(MFCUtil::CListCtrlBase& list, int row, int column, int answer)
    {
        // Below the rows means a 4 x 4 square that starts 10 pixels above the viewport's bottom
        // edge: with a viewport 270 high, it starts at y = 260. This is empty space as long as a
        // test has few rows.
        const QRect cell = row >= 0 ? list.GetCellRect(row, column) : QRect(20, list.viewport()->height() - 10, 4, 4);
        const QPoint at = cell.center();
        // The answer has to be scripted first: sendEvent does not return until the list has
        // handled the event, and the menu is answered within that.
        MFCUtil::CResponder::Instance().ScriptResult(answer);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &event);
    }
    static void TypeName(MFCUtil::CListCtrlBase& list, const char* text)
    {
        // The editor of this edit (one that ended may not be deleted yet).
        QLineEdit* editor = nullptr;
        for (QLineEdit* candidate : list.viewport()->findChildren<QLineEdit*>())
            if (candidate->isVisible())
                editor = candidate;
        // A failed ASSERT returns from this helper alone; the test that called it goes on.
        ASSERT_NE(editor, nullptr);
        // With the old name selected, the first key typed replaces it instead of adding to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // The visible editor of the list's edit; null when none is open.
    static QLineEdit* Editor(MFCUtil::CListCtrlBase& list)
    {
        // Hidden editors of earlier edits are passed over here too. Null is returned rather than
        // asserted on, so the caller can stop its own test.
        for (QLineEdit* candidate : list.viewport()->findChildren<QLineEdit*>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
    // Types each character as a keyboard without that key sends it.
    static void TypeText(QWidget& control, const QString& text)
    {
        // The character travels as the event's text without a key code, so one outside Latin-1,
        // such as U+20AC, reaches the control whole.
        for (const QChar character : text)
            QTest::sendKeyEvent(QTest::Click, &control, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
    // Acts with the real message box shown, which the key closes; the box's
    // text, empty when none came up.
    static QString WithTheRealBox(const std::function<void()>& act, int key = Qt::Key_Return)
    {
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(false);
        // The closer has to exist before the action, because a modal box keeps act() from
        // returning until something closes it.
        UiCheck::MessageBoxKey closer(key);
        act();
        QApplication::processEvents();
        // Unattended mode is back on before the checks below, so a later box in the same test does
        // not wait for a user.
        MFCUtil::CResponder::Instance().SetUnattended(true);
        EXPECT_FALSE(closer.LeftOpen());
        return closer.Pressed() ? closer.Text() : QString();
    }
};

TEST_F(RoomListsTest, EachListShowsItsRowPictureDrawnForEachPixelRatio)
{
    MeasureRoom("Lounge");
    CProfile& profile = CorrectionProfile("Cuts");
    CMeasurementsListCtrl measurements;
    Show(measurements);
    CProfilesListCtrl profiles;
    Show(profiles);
    // The filter list is not shown: the icon and the decoration are read from the list and its
    // model, which SetProfile is enough to fill.
    CFilterListCtrl filters(&profile, nullptr);
    filters.InsertColumns();
    filters.SetProfile(&profile);
    struct Case {
        MFCUtil::CListCtrlBase* list;
        int picture;
    };
    for (const Case& each : {Case{&measurements, IDB_MEASUREMENT}, Case{&profiles, IDB_CORRECTION},
                             Case{&filters, IDB_CORRECTION}}) {
        SCOPED_TRACE(each.picture);
        ASSERT_GT(each.list->GetRowCount(), 0);
        EXPECT_EQ(each.list->GetItemIconId(0), each.picture);
        const QVariant shown = each.list->model()->index(0, 0).data(Qt::DecorationRole);
        ASSERT_TRUE(shown.canConvert<QPixmap>()) << "the row shows no picture";
        // The size is compared in device independent pixels, so a 32 x 32 picture with a ratio of
        // 2 passes as 16 x 16 just as a plain one does.
        EXPECT_EQ(shown.value<QPixmap>().deviceIndependentSize().toSize(), QSize(16, 16));
        for (const qreal ratio : {1.0, 2.0}) {
            const QPixmap picture = MFCUtil::LoadBitmapResource(each.picture, ratio);
            EXPECT_EQ(picture.size(), QSize(16, 16) * ratio);
            EXPECT_EQ(picture.devicePixelRatio(), ratio);
        }
        // Drawn at twice the size, not a plain one enlarged: some pixel differs
        // from its diagonal neighbour within a 2 x 2 block.
        const QImage fine = MFCUtil::LoadBitmapResource(each.picture, 2.0).toImage();
        bool finerThanDoubled = false;
        // The step of 2 keeps (x, y) on the top left corner of a block. With a step of 1, (1, 1)
        // would be compared with (2, 2) in the next block, and these can differ even in a picture
        // that was merely enlarged.
        for (int y = 0; y + 1 < fine.height(); y += 2)
            for (int x = 0; x + 1 < fine.width(); x += 2)
                finerThanDoubled |= fine.pixel(x, y) != fine.pixel(x + 1, y + 1);
        EXPECT_TRUE(finerThanDoubled);
    }
    // Guards against both identifiers yielding the same image, which the checks in the loop would
    // not notice.
    EXPECT_NE(MFCUtil::LoadBitmapResource(IDB_MEASUREMENT, 1.0).toImage(),
              MFCUtil::LoadBitmapResource(IDB_CORRECTION, 1.0).toImage());
}

TEST_F(RoomListsTest, MeasurementRowsNameTheChannelsMeasuredPerLayout)
{
    CMeasurement& full = MeasureRoom("Full");
    CMeasurement& empty = *CMeasurement::Create("Empty");
    CMeasurementsListCtrl list;
    Show(list);
    // Column 0 holds the name and column k + 1 belongs to layout k, so layout 0 is read from
    // column 1 below.
    ASSERT_EQ(list.GetColumnCount(), 1 + CLayout::GetCount());
    // The expected text is built from the layout's own channels in ascending order, joined by a
    // comma without a space, so the test does not depend on which loudspeakers the fixture places.
    Util::String names;
    for (int k = 0; k < CLayout::channelCount; ++k)
        if (CLayout::At(0).HasChannel(k))
            names += (names.empty() ? "" : ",") + CLayout::At(0).GetChannelShortName(k);
    EXPECT_EQ(list.GetItemObject(0), &full);
    EXPECT_EQ(list.GetCellText(0, 1), names);
    EXPECT_EQ(list.GetItemObject(1), &empty);
    EXPECT_EQ(list.GetCellText(1, 1), "No channels measured");
}

TEST_F(RoomListsTest, CommandsActOnTheRowsMeasurementAfterSorting)
{
    // B is created before A, so sorting by name reverses the rows. A command that used a row
    // number as the creation index would then hit the wrong measurement.
    CMeasurement& b = *CMeasurement::Create("B");
    CMeasurement& a = *CMeasurement::Create("A");
    CMeasurementsListCtrl list;
    Show(list);
    list.OnColumnClick(0);
    ASSERT_EQ(list.GetItemObject(0), &a);
    QSignalSpy commands(&list, &CMeasurementsListCtrl::Command);
    list.SelectRow(1);
    QTest::keyClick(list.viewport(), Qt::Key_Delete);
    ASSERT_EQ(commands.count(), 1);
    // takeFirst also empties the spy, so the counts below start from zero again.
    EXPECT_EQ(commands.takeFirst().at(0).toInt(), int(CMeasurementsListCtrl::ID_DELETE));
    // The list just signals the delete: B is still there and still selected afterwards. Removing
    // it is left to whoever receives the command.
    EXPECT_EQ(list.GetItemObject(list.GetSelectedRow()), &b);
    list.BeginRename(1);
    TypeName(list, "Lounge");
    EXPECT_EQ(b.GetName(), "Lounge");
    EXPECT_EQ(a.GetName(), "A");
    // On empty space the menu offers only New.
    ContextMenu(list, -1, -1, CMeasurementsListCtrl::ID_DELETE);
    // The scripted answer is a command this menu does not offer, so nothing may be signalled for
    // it.
    EXPECT_EQ(commands.count(), 0);
    ContextMenu(list, -1, -1, CMeasurementsListCtrl::ID_NEW);
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.takeFirst().at(0).toInt(), int(CMeasurementsListCtrl::ID_NEW));
    EXPECT_TRUE(document.modified);
}

TEST_F(RoomListsTest, MeasurementMenuOffersPlotsOfMeasuredSets)
{
    MeasureRoom("Room");
    CMeasurement::Create("Empty");
    CMeasurementsListCtrl list;
    Show(list);
    QSignalSpy measure(&list, &CMeasurementsListCtrl::MeasureSelected);
    ContextMenu(list, 1, 1, CMeasurementsListCtrl::ID_REMEASURE);  // nothing measured yet
    EXPECT_EQ(measure.count(), 0);
    ContextMenu(list, 1, 1, CMeasurementsListCtrl::ID_MEASURE);
    ASSERT_EQ(measure.count(), 1);
    EXPECT_FALSE(measure.takeFirst().at(0).toBool());
    // Counts the visible plot windows of the whole application, so the expected numbers hold only
    // if no such window is open when the test begins.
    const auto plots = [] {
        int count = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            count += dynamic_cast<CPlotMeasurementWindow*>(window) && window->isVisible() ? 1 : 0;
        return count;
    };
    ContextMenu(list, 0, 1, CMeasurementsListCtrl::ID_VIEW_PLOT);
    EXPECT_EQ(plots(), 1);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.GetCellRect(1, 1).center());
    EXPECT_EQ(plots(), 1);  // no samples: no plot
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.GetCellRect(0, 0).center());
    // The second plot of the same measurement opens a window of its own beside the first, hence 2.
    EXPECT_EQ(plots(), 2);
}

TEST_F(RoomListsTest, ProfileRowsCountFiltersAndRenamesStayUnique)
{
    CProfile& first = CorrectionProfile("First");
    CProfile& second = *CProfile::Create(0, "Second");
    CProfilesListCtrl list;
    Show(list);
    // Column 2 shows the filters used and column 3 what is left of the layout's maximum: with a
    // maximum of 60 and 4 filters used, for example, 56.
    const int budget = CLayout::At(0).GetMaxFilters();
    EXPECT_EQ(list.GetCellText(0, 2), Util::String::Format("%d", first.GetTotalFilterCount()));
    EXPECT_EQ(list.GetCellText(0, 3), Util::String::Format("%d", budget - first.GetTotalFilterCount()));
    EXPECT_EQ(list.GetCellText(1, 1), CLayout::At(0).GetName());

    list.BeginRename(1);
    TypeName(list, "First");
    EXPECT_EQ(second.GetName(), "Second");
    EXPECT_TRUE(MFCUtil::CListCtrlBase::IsCellEditActive());  // started again
    // Typing its own name ends the edit that was started again: a profile does not clash with
    // itself.
    TypeName(list, "Second");
    EXPECT_EQ(second.GetName(), "Second");
    list.BeginRename(1);
    TypeName(list, "A very long name");
    // Names are cut to 10 characters: "A very long name" keeps "A very lon", both spaces counted.
    EXPECT_EQ(second.GetName(), "A very lon");

    QSignalSpy commands(&list, &CProfilesListCtrl::Command);
    ContextMenu(list, 0, 0, CProfilesListCtrl::ID_BUILD);
    // This signal is left in the spy on purpose; the count must still be 1 after the second
    // attempt below.
    ASSERT_EQ(commands.count(), 1);
    // The right click also selects the row it hits, so the receiver of the command can ask the
    // list which profile is meant.
    EXPECT_EQ(list.GetItemObject(list.GetSelectedRow()), &first);
    struct OpenEditor : IClosableWindow {
        void Close() override {}
    } editor;
    first.SetEditor(&editor);
    // While the profile has an editor set, the same menu answer yields no command.
    ContextMenu(list, 0, 0, CProfilesListCtrl::ID_BUILD);
    EXPECT_EQ(commands.count(), 1);
    // The pointer is taken back before the local editor object goes out of scope.
    first.SetEditor(nullptr);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.GetCellRect(1, 0).center());
    EXPECT_EQ(commands.last().at(0).toInt(), int(CProfilesListCtrl::ID_EDIT));
}

// A measurement's or a profile's name is kept in Latin-1: a character it has
// no place for is refused as it is typed, in the real message box, and the
// name typed so far stays in the edit to be stored. An empty name leaves the
// name as it was.
TEST_F(RoomListsTest, RenamesRefuseACharacterTheNameCannotKeepAsItIsTyped)
{
    CMeasurement& measurement = *CMeasurement::Create("Room");
    CProfile& profile = *CProfile::Create(0, "Profile");
    CMeasurementsListCtrl measurements;
    CProfilesListCtrl profiles;
    Show(measurements);
    Show(profiles);
    // Both lists go through the same steps; the callables hide that the rename starts on different
    // classes and that the name is read from a measurement or from a profile.
    const struct {
        const char* list;
        std::function<void()> rename;
        MFCUtil::CListCtrlBase& control;
        std::function<Util::String()> name;
    } cases[] = {
        {"measurements", [&] { measurements.BeginRename(0); }, measurements, [&] { return measurement.GetName(); }},
        {"profiles", [&] { profiles.BeginRename(0); }, profiles, [&] { return profile.GetName(); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.list);
        each.rename();
        QLineEdit* editor = Editor(each.control);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        TypeText(*editor, "Ab");
        // U+0152 and U+20AC are missing from Latin-1 but present in Windows-1252, so a check
        // against the Windows code page would wrongly let them in.
        for (const QString& refused : {QString::fromUtf8("\u0152"), QString::fromUtf8("\u20ac")}) {
            const QString told = WithTheRealBox([&] { TypeText(*editor, refused); });
            EXPECT_TRUE(told.contains("\"" + refused + "\"")) << told.toStdString();
            EXPECT_EQ(editor->text(), "Ab");
            EXPECT_TRUE(MFCUtil::CListCtrlBase::IsCellEditActive()) << "the edit goes on";
        }
        // The same edit goes on after two refusals: "Ab" and "c" must give "Abc", with no trace of
        // the refused characters.
        TypeText(*editor, "c");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(each.name(), "Abc");

        each.rename();
        // The editor has to be looked up again, since the earlier one ended with its edit.
        editor = Editor(each.control);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(each.name(), "Abc") << "an empty name changes nothing";
        EXPECT_EQ(each.control.GetCellText(0, 0), "Abc");
    }
}

// A profile's name another profile has is refused with a message: OK edits
// it again, Cancel keeps the name the profile had.
TEST_F(RoomListsTest, AProfileNameInUseIsRefusedSayingSo)
{
    CProfile& first = *CProfile::Create(0, "First");
    CProfile& second = *CProfile::Create(0, "Second");
    CProfilesListCtrl list;
    Show(list);
    ASSERT_EQ(list.GetItemObject(1), &second);
    // The order of the keys matters. OK comes first and leaves the edit started again, and the
    // Cancel pass carries on in that edit, so BeginRename is needed in the first pass alone.
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "OK" : "Cancel");
        if (!MFCUtil::CListCtrlBase::IsCellEditActive())
            list.BeginRename(1);
        QLineEdit* editor = Editor(list);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        TypeText(*editor, "First");
        // Two keys are at work: Return in the editor commits the name and brings up the box, and
        // `key` then closes the box.
        const QString told = WithTheRealBox([&] { QTest::keyClick(editor, Qt::Key_Return); }, key);
        EXPECT_TRUE(told.contains("\"First\" is already in use")) << told.toStdString();
        QApplication::processEvents();
        EXPECT_EQ(second.GetName(), "Second");
        EXPECT_EQ(first.GetName(), "First");
        EXPECT_EQ(MFCUtil::CListCtrlBase::IsCellEditActive(), key == Qt::Key_Return) << "edited again on OK";
    }
}

}  // namespace

