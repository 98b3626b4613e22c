/*
 * Drives a property list over the reference product's folders and checks what its rows show and
 * how they react to steps, keys, the mouse, menus and sorting. A typical test shows a folder, sets
 * an item's text through the model, calls Refresh and reads the cell back by the item's name.
 * Column 0 holds the name and column 1 the value. Clicks and menu choices go through real Qt
 * events, with the menu's answer queued in the responder beforehand.
 */
#include "PropertiesFixture.h"

#include "model/items/DistanceItemType.h"
#include "model/items/EnumItemType.h"
#include "model/items/FolderItem.h"
#include "ui/properties/PropertyList.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/Text.h"

#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <QTimerEvent>

#include <gtest/gtest.h>

namespace {

using MFCUtil::ToLatin1;

class PropertyListTest : public PropertyListFixture {
protected:
    Util::String Value(const char* name) { return list->GetCellText(RowOf(name), 1); }
    // The middle of the row's image, moved up or down within the row.
    QPoint ImagePoint(int row, int dy)
    {
        // Column -1 stands for the image in front of the name. A negative dy lands in its upper
        // half, where a press steps up, and a positive one in the lower half, where it steps down.
        const QRect bounds = list->GetCellRect(row, -1);
        return QPoint(bounds.left() + 8, bounds.center().y() + dy);
    }
    // The entries of the row's context menu: text and enabled state.
    std::vector<std::pair<std::string, bool>> MenuOf(int row, int column)
    {
        // The menu ends with this function, so texts and states are copied out instead of
        // returning its actions.
        QMenu menu;
        list->BuildItemMenu(menu, row, column);
        std::vector<std::pair<std::string, bool>> entries;
        for (QAction* action : menu.actions())
            entries.emplace_back(ToLatin1(action->text()), action->isEnabled());
        return entries;
    }
    Util::String Tooltip(int row, int column)
    {
        Util::String text;
        const QRect cell = list->GetCellRect(row, column);
        // Cell rectangles are in viewport coordinates, as the mouse events sent to the viewport
        // show, while the help text is asked for at a point of the list itself, hence the mapping.
        const QPoint inList = list->viewport()->mapTo(list.get(), cell.center());
        // The marker keeps a cell without a tooltip apart from one whose tooltip is empty.
        return list->GetHelpText(inList, text) ? text : Util::String("(none)");
    }
};

TEST_F(PropertyListTest, ShowsTheVisibleItemsOfAFolderAsNameAndValue)
{
    Show("Setup");
    EXPECT_EQ(list->GetColumnCount(), 2);
    EXPECT_EQ(Value("Volume"), "-20.0 dB");
    EXPECT_EQ(list->GetCellText(RowOf("Volume"), 0), "Volume");
    for (int row = 0; row < list->GetRowCount(); ++row)
        EXPECT_FALSE(list->GetItemObject(row)->IsFolder());

    // Both lists look at the same folder: the one made with both flags set has one row more than
    // the fixture's. A null folder is allowed and leaves no rows.
    CPropertyList all(true, true);
    all.SetFolder(&At("Orvane"));
    EXPECT_EQ(all.GetRowCount(), 5);  // "Internal" is hidden
    list->SetFolder(&At("Orvane"));
    EXPECT_EQ(list->GetRowCount(), 4);
    list->SetFolder(nullptr);
    EXPECT_EQ(list->GetRowCount(), 0);
}

TEST_F(PropertyListTest, StepsIntegersAndCyclesEnumerations)
{
    struct Case {
        const char* folder;
        const char* item;
        const char* start;
        bool up;
        const char* expected;
        // True when the step is refused: the value stays and exactly one beep is counted. A row
        // that is not stepped at all, such as a text, stays silent.
        bool beeps;
    };
    // Delay time shows the rule at a limit: up from "600 ms" gives the undefined value "Automatic"
    // without a beep, and up once more stays at "Automatic" and beeps. Frequency mirrors this at
    // its minimum with "None". An enumeration has no end to run into, so its rows expect no beep.
    const Case cases[] = {
        {"Outputs", "Aspect", "16:9", true, "4:3", false},  // wraps to the first choice
        {"Outputs", "Aspect", "4:3", false, "16:9", false}, // down cycles forward too
        {"Setup", "Power-up input", "4", true, "4", true},   // the maximum without an undefined value
        {"Setup", "Power-up input", "1", false, "1", true},
        {"Setup", "Power-up input", "2", true, "3", false},
        {"Setup", "Bass", "+4 dB", false, "+2 dB", false}, // the type's step
        {"Setup", "Delay time", "600 ms", true, "Automatic", false},  // undefined above the maximum
        {"Setup", "Delay time", "Automatic", true, "Automatic", true},
        {"Setup", "Delay time", "Automatic", false, "600 ms", false},
        {"Tuner\\1", "Frequency", "87.50 MHz", false, "None", false}, // undefined below the minimum
        {"Tuner\\1", "Frequency", "None", true, "87.50 MHz", false},
        {"Tuner\\1", "Frequency", "None", false, "None", true},
        {"Setup", "Name", "Living room", true, "Living room", false},  // text is not stepped
    };
    for (const Case& c : cases) {
        Show(c.folder);
        At((std::string(c.folder) + "\\" + c.item).c_str()).SetText(c.start);
        list->Refresh();
        // Makes sure the type accepted the start text; otherwise the result of the step would say
        // nothing about the case.
        ASSERT_EQ(Value(c.item), c.start) << c.item;
        // The beep counter runs on from case to case, so only the difference across the step
        // counts.
        const int beeps = Beeps();
        list->StepValue(RowOf(c.item), c.up);
        EXPECT_EQ(Value(c.item), c.expected) << c.item << " from " << c.start;
        EXPECT_EQ(Beeps() - beeps, c.beeps ? 1 : 0) << c.item << " from " << c.start;
    }
}

TEST_F(PropertyListTest, AnEnumerationOutsideItsChoicesStepsToTheFirst)
{
    Show("Outputs");
    {
        // The inner block ends the guard's life before StepValue runs, so only the setting of 7
        // escapes the validity check and the step itself works under the normal rules.
        CItem::CPushForceValid unchecked;  // as a dynamic type's changed choices leave it
        At("Outputs\\Aspect").SetValue(7);
    }
    list->StepValue(RowOf("Aspect"), false);
    EXPECT_EQ(Value("Aspect"), "4:3");
}

TEST_F(PropertyListTest, KeysStepTheSelectedRow)
{
    Show("Setup");
    At("Setup\\Power-up input").SetText("2");
    list->Refresh();
    list->SelectRow(RowOf("Power-up input"));
    // Ctrl+Up takes 2 to 3, Space steps up as well, to 4, and two Ctrl+Down lead back to 2. The
    // selection must stay on the row throughout, as each key acts on the selected row.
    QTest::keyClick(list.get(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Value("Power-up input"), "3");
    QTest::keyClick(list.get(), Qt::Key_Space);
    EXPECT_EQ(Value("Power-up input"), "4");
    QTest::keyClick(list.get(), Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(list.get(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Value("Power-up input"), "2");
    EXPECT_EQ(list->GetSelectedRow(), RowOf("Power-up input"));
    QTest::keyClick(list.get(), Qt::Key_Down);  // without Ctrl the selection moves
    EXPECT_EQ(Value("Power-up input"), "2");
    EXPECT_EQ(list->GetSelectedRow(), RowOf("Power-up input") + 1);
}

TEST_F(PropertyListTest, APressOnTheImageStepsAndRepeatsWhileHeldForPlainIntegers)
{
    Show("Setup");
    At("Setup\\Display brightness").SetText("3");
    list->Refresh();
    const int row = RowOf("Display brightness");
    // The first step comes with the press itself, 3 to 4, before any timer tick. The ticks then
    // add one each, to 5 and 6.
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, ImagePoint(row, -3));
    EXPECT_EQ(Value("Display brightness"), "4");
    ASSERT_NE(list->GetRepeatTimerId(), 0);
    // The manual clock: each tick of the 200 ms timer is delivered by hand.
    QTimerEvent tick(list->GetRepeatTimerId());
    // sendEvent returns only after the list has handled the tick, so the new value can be read at
    // once without waiting.
    QCoreApplication::sendEvent(list.get(), &tick);
    EXPECT_EQ(Value("Display brightness"), "5");
    // The id is read again, so that the test also holds if the list starts a new timer for each
    // step.
    QTimerEvent next(list->GetRepeatTimerId());
    QCoreApplication::sendEvent(list.get(), &next);
    EXPECT_EQ(Value("Display brightness"), "6");
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, ImagePoint(row, -3));
    EXPECT_EQ(list->GetRepeatTimerId(), 0);
    EXPECT_EQ(list->GetSteppingRow(), -1);

    // The same image pressed below its middle steps down, 6 to 5; the release follows at once, so
    // no repeat takes part.
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, ImagePoint(row, 3));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, ImagePoint(row, 3));
    EXPECT_EQ(Value("Display brightness"), "5");
}

TEST_F(PropertyListTest, DistanceAndDABRowsStepOnceWithoutRepeating)
{
    Show("Outputs\\1");
    const Util::String before = Value("Distance");
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, ImagePoint(RowOf("Distance"), -3));
    // Only a change is asked for, so the test does not depend on the step size of the distance
    // type.
    EXPECT_NE(Value("Distance"), before);
    EXPECT_EQ(list->GetRepeatTimerId(), 0);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, ImagePoint(RowOf("Distance"), -3));

    CDABFrequencyItemType dab("DAB frequency");
    // The limits must take in the 10 set below and the 11 it steps to.
    dab.SetLimits(0, 300000);
    At("Tuner\\Last Preset saved").SetType(&dab);
    Show("Tuner");
    At("Tuner\\Last Preset saved").SetText("10");
    list->Refresh();
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, ImagePoint(RowOf("Last Preset saved"), -3));
    EXPECT_EQ(Value("Last Preset saved"), "11");
    EXPECT_EQ(list->GetRepeatTimerId(), 0);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, ImagePoint(RowOf("Last Preset saved"), -3));
    // The item lives on until TearDown, but dab ends with this function, so the item must get a
    // registered type back before that.
    At("Tuner\\Last Preset saved").SetType(CItemType::Find("Byte"));
}

TEST_F(PropertyListTest, ASingleChoiceEnumerationIsGreyAndSaysItsOnlyValue)
{
    // With one choice there is nothing to step or edit to, so the value cell is greyed although
    // the item itself is still writable. The name cell keeps its normal look.
    CEnumItemType single({{"16:9", 1}}, "Wide only");
    CItem& aspect = At("Outputs\\Aspect");
    aspect.SetType(&single);
    aspect.SetDescription("The shape of the picture.");
    At("Outputs\\LFE LPF 5.1").SetDescription("Low-pass of the LFE channel.");
    At("Outputs\\LFE LPF 5.1").SetWritable(false);
    Show("Outputs");
    const int row = RowOf("Aspect");
    EXPECT_FALSE(list->CanEditCell(row, 1));
    EXPECT_TRUE(list->IsCellDisabled(row, 1));
    EXPECT_FALSE(list->IsCellDisabled(row, 0));
    EXPECT_EQ(Tooltip(row, 1),
              "The shape of the picture. The value of this property can currently only be set to \"16:9\".");
    EXPECT_EQ(Tooltip(row, 0), Tooltip(row, 1));
    const Util::String fixed = Tooltip(RowOf("LFE LPF 5.1"), 1);
    // Position 0 means that the tip starts with the description. Start and end are checked apart,
    // which leaves open what the list puts between them.
    EXPECT_EQ(fixed.find("Low-pass of the LFE channel."), 0u) << fixed;
    EXPECT_TRUE(fixed.ends_with(" The value of this property cannot currently be changed.")) << fixed;
    EXPECT_EQ(Tooltip(RowOf("LFE LPF Music"), 1).find("cannot currently"), Util::String::npos);
    const auto entries = MenuOf(row, 1);
    // A single entry means that no revert is offered here, not even a greyed one, and that Edit
    // stays in the menu but disabled.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], std::make_pair(std::string("&Edit"), false));
    aspect.SetType(CItemType::Find("Aspect"));
}

TEST_F(PropertyListTest, RevertIsOfferedGreyedOrMissing)
{
    Show("Setup");
    const int volume = RowOf("Volume");
    // At its default: offered, greyed. Right-clicking the name acts on the value.
    EXPECT_EQ(MenuOf(volume, 0),
              (std::vector<std::pair<std::string, bool>>{{"Re&vert to Default [-20.0 dB]", false}, {"&Edit", true}}));
    At("Setup\\Volume").SetText("-10.0 dB");
    list->Refresh();
    // Revert comes before Edit, so it is entry 0. Its text names the default, not the current
    // -10.0 dB.
    EXPECT_EQ(MenuOf(volume, 1)[0], std::make_pair(std::string("Re&vert to Default [-20.0 dB]"), true));
    // A default the type refuses is not offered.
    At("Setup\\Name").SetDefaultText("far too long a name for the field");
    EXPECT_EQ(MenuOf(RowOf("Name"), 1), (std::vector<std::pair<std::string, bool>>{{"&Edit", true}}));

    // Chosen from a right click: the value goes back.
    MFCUtil::CResponder::Instance().ScriptResult(CPropertyList::ID_REVERT);
    const QPoint name = list->GetCellRect(volume, 0).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, name, list->viewport()->mapToGlobal(name));
    QCoreApplication::sendEvent(list->viewport(), &click);
    EXPECT_EQ(Value("Volume"), "-20.0 dB");
}

TEST_F(PropertyListTest, ModifiedItemsAreMarkedWithAStar)
{
    Show("Setup");
    CItem& volume = At("Setup\\Volume");
    // Fixes -20.0 dB as the value to compare with. The star follows the difference, not the fact
    // of an edit: it appears at -10.0 dB and goes again when -20.0 dB is set back, with no Refresh
    // in between.
    volume.SaveRevertValue();
    EXPECT_EQ(list->GetCellText(RowOf("Volume"), 0), "Volume");
    volume.SetText("-10.0 dB");
    EXPECT_EQ(list->GetCellText(RowOf("Volume"), 0), "Volume*");
    volume.SetText("-20.0 dB");
    EXPECT_EQ(list->GetCellText(RowOf("Volume"), 0), "Volume");

    Show("System");  // "Tuner fitted" has no address: never marked
    At("System\\Tuner absent").SetText("Yes");
    EXPECT_EQ(list->GetCellText(RowOf("Tuner fitted"), 0), "Tuner fitted");
}

TEST_F(PropertyListTest, AnOptionalFolderSwitchedOffCannotBeEdited)
{
    At("Setup\\Audio\\Multi-channel").SetText("Yes");
    At("Setup\\Zone 2").SetText("No");
    Show("Setup\\Zone 2");
    // The folder item carries its own Yes or No, and that decides whether the items in it can be
    // edited. The second check needs no new Show, so the list has to look at the folder's present
    // state.
    EXPECT_FALSE(list->CanEditCell(RowOf("Zone volume"), 1));
    At("Setup\\Zone 2").SetText("Yes");
    EXPECT_TRUE(list->CanEditCell(RowOf("Zone volume"), 1));
}

TEST_F(PropertyListTest, RefreshSelectsTheSameIndexAgain)
{
    Show("Setup");
    list->SelectRow(3);
    list->Refresh();
    EXPECT_EQ(list->GetSelectedRow(), 3);
}

TEST_F(PropertyListTest, SortsAgainByTheColumnTheUserChose)
{
    Show("Setup");
    EXPECT_EQ(list->GetItemObject(0)->GetName(), "Power-up input");  // tree order until the user sorts
    list->OnColumnClick(0);
    // The sort order chosen in one folder must carry over to the next one shown. Comparing each
    // row with the one before is enough to prove the whole order, and equal names are allowed.
    list->SetFolder(&At("Outputs"));
    for (int row = 1; row < list->GetRowCount(); ++row)
        EXPECT_LE(list->GetCellText(row - 1, 0).CompareNoCase(list->GetCellText(row, 0).c_str()), 0);
    // Values are compared as numbers: as text, 120 would come before 80, since "1" sorts before
    // "8".
    EXPECT_LT(list->CompareRows(1, RowOf("LFE LPF Music"), RowOf("LFE LPF 5.1")), 0);  // 80 before 120
}

}  // namespace
