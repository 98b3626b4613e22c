// Settings changed on the pages as a user changes them: a value of a
// category list with its in-place editor, a source's input in the sources
// grid, a soft key dragged into the grid, the bass management crossover, a
// DSP preset copied, and a loudspeaker dragged on the distance plan.

#include "RoadSteps.h"

#include "app/AppCommands.h"
#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "catalogues/ButtonInfo.h"
#include "ui/editors/AvailableTab.h"
#include "ui/editors/BassManagementCtrl.h"
#include "ui/editors/ButtonCtrl.h"
#include "ui/editors/ButtonSplitter.h"
#include "ui/editors/SoftKeyWindows.h"
#include "ui/editors/PresetTree.h"
#include "model/system/Speaker.h"
#include "ui/editors/PresetView.h"
#include "ui/editors/SpeakerDistanceCell.h"
#include "ui/editors/SpeakerDistanceCtrl.h"
#include "ui/editors/SpeakerDistanceSplitter.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/properties/ItemEditors.h"
#include "ui/properties/ListPropertiesView.h"
#include "ui/properties/LogicalConnectionsPage.h"
#include "ui/properties/LogicalConnectionsView.h"
#include "ui/properties/PexilList.h"
#include "ui/properties/ProductPropertiesSheet.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/properties/PropertyList.h"
#include "ui/properties/SourcePropertyList.h"
#include "uiframework/app/Commands.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/lists/CellEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace Road {

// The responder is one shared instance, so a mode switched off during a test would carry over into
// the next. It is set back before the base class tears down, so questions raised while closing
// meet the unattended mode.
void RoadSteps::TearDown()
{
    MFCUtil::CResponder::Instance().SetUnattended(true);
    RoadTest::TearDown();
}

// Walks to the wanted page one step at a time with the Next and Previous commands, as a user
// would, instead of selecting it directly. A page that is missing or not offered counts as a test
// failure, and the failure message lists the pages there are.
bool RoadSteps::GoToPage(const std::function<bool(CPropertyPageInfo&)>& which)
{
    const std::vector<CPropertyPageInfo*>& pages = Frame().GetPages();
    // The search asks the pages in order and stops at the first match. Callers may therefore note
    // the matching page from inside the predicate, as TickASourceWhereNoneIs does.
    const auto target = std::find_if(pages.begin(), pages.end(), [&](CPropertyPageInfo* page) { return which(*page); });
    if (target == pages.end() || !(*target)->IsAvailable()) {
        std::string shown;
        for (CPropertyPageInfo* page : pages)
            shown += std::string(page->GetTitle().c_str()) + (page->IsAvailable() ? "" : " (not offered)") + "\n";
        ADD_FAILURE() << "no such page among\n" << shown;
        return false;
    }
    // The direction is worked out again at each step from the two positions, so overshooting turns
    // the walk round. The limit of 200 steps ends a walk that swings back and forth; the final
    // comparison then returns false.
    for (int steps = 0; Frame().GetCurrentPage() != *target && steps < 200; ++steps) {
        const bool forward = Frame().IndexOfPage(Frame().GetCurrentPage()) < Frame().IndexOfPage(*target);
        CPropertyPageInfo* before = Frame().GetCurrentPage();
        ClickTool(forward ? AppCommand::NextPage : AppCommand::PreviousPage);
        // A command that leaves the current page in place would be repeated to no effect, so the
        // walk ends here and names the page it hangs on.
        if (Frame().GetCurrentPage() == before) {
            ADD_FAILURE() << "stuck on " << before->GetTitle().c_str();
            return false;
        }
    }
    EXPECT_TRUE((*target)->GetWnd()->isVisible()) << (*target)->GetTitle().c_str();
    return Frame().GetCurrentPage() == *target;
}

// Runs one user action between two snapshots of the system and remembers which settings it
// altered, for LostChanges to look up later. A failed ASSERT inside the action leaves only the
// action: the saving or page change and the comparison below still run.
void RoadSteps::Change(const std::string& what, const std::function<void()>& action)
{
    SCOPED_TRACE(what);
    const SystemImage before = CurrentSystem(true);
    action();
    if (saveOnThePage) {
        // Saved with the keys while the page still shows the change.
        QApplication::setActiveWindow(&Frame());
        // The focus widget is null when nothing has the focus; the keys then go to the frame. The
        // frame is made the active window first, so that the focus looked up belongs to it.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &Frame(), Qt::Key_S, Qt::ControlModifier);
        Idle();
        EXPECT_FALSE(App().GetDocument()->IsModified())
            << what << " not saved; focus " << (focus ? focus->metaObject()->className() : "none");
    } else {
        // The user goes on to the next page: the page gives up what it holds.
        ClickTool(AppCommand::NextPage);
    }
    const SystemImage after = CurrentSystem(true);
    const std::vector<std::string> differing = Differences(before, after);
    // An action without effect has to fail here, because LostChanges would have nothing to look
    // for and would report no loss. Only settings that existed before and now hold another value
    // are remembered; added ones are not. A later change to the same path replaces the remembered
    // value, so the last one counts.
    EXPECT_FALSE(differing.empty()) << what << " changed no setting";
    // The controller's summary of its loudspeakers is written again from the
    // layouts at each store; the rest is the user's.
    for (const auto& [path, bits] : after.settings)
        if (const auto old = before.settings.find(path);
            old != before.settings.end() && old->second != bits && path.find("Speaker Info\\") == std::string::npos)
            changed[path] = bits;
}

// Compares each remembered setting with the system as it is now. If "01" was remembered for a path
// and "00" is found, the line reads the path, then "01 now 00"; a path no longer there ends in
// "now gone". An empty result means that every remembered change is still in place.
std::vector<std::string> RoadSteps::LostChanges()
{
    const SystemImage now = CurrentSystem(true);
    std::vector<std::string> lost;
    for (const auto& [path, bits] : changed)
        if (const auto found = now.settings.find(path); found == now.settings.end() || found->second != bits)
            lost.push_back(path + " " + bits + " now " + (found == now.settings.end() ? "gone" : found->second));
    return lost;
}

// Each point is in the coordinates of its own widget, so callers that measure in a parent have to
// convert first.
void DragBetween(QWidget& source, QPoint from, QWidget& target, QPoint to)
{
    QTest::mouseMove(&source, from);
    QTest::mousePress(&source, Qt::LeftButton, {}, from);
    // Two moves with the button held: for a target of (20, 10) the pointer goes to (26, 16) and
    // then to (20, 10). The target thus sees real movement that ends exactly on the point of
    // release.
    QTest::mouseMove(&target, to + QPoint(6, 6));
    QTest::mouseMove(&target, to);
    QTest::mouseRelease(&target, Qt::LeftButton, {}, to);
    QApplication::processEvents();
}

namespace {

// Handles the pending events after the click, so that a cell editor the click opens is there when
// the caller asks for the current one.
void Press(QWidget& widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(&widget, button, {}, at);
    QApplication::processEvents();
}

}  // namespace

// Opens the context menu at a point of the viewport and clicks the entry whose text matches
// exactly, ampersand included, as in "P&roperties".
void ChooseFromMenu(QWidget& viewport, QPoint at, const QString& entry)
{
    MFCUtil::CResponder& responder = MFCUtil::CResponder::Instance();
    responder.SetUnattended(false);
    bool chosen = false;
    // The click is queued before the menu is asked for, because an open menu may keep sendEvent
    // from returning until it closes. The queued function refers to locals of this one, so it has
    // to run before the return; processEvents below gives it that chance if the menu did not.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->text() == entry) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                chosen = true;
                return;
            }
        // Without a matching entry the menu is closed, so that nothing waits on it; the flag stays
        // false and the check at the end names the entry.
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport.mapToGlobal(at));
    QApplication::sendEvent(&viewport, &event);
    QApplication::processEvents();
    responder.SetUnattended(true);
    EXPECT_TRUE(chosen) << entry.toStdString();
}

void RoadSteps::InPropertiesWindow(const CProduct& product,
                                   const std::function<void(CProductPropertiesSheet&)>& fill)
{
    bool opened = false;
    // The handler is registered before the menu is used, since the window may open while the entry
    // is still being clicked. The flag it sets tells a window that was filled in from one that
    // never came up.
    OnDialog<CProductPropertiesSheet>([&](CProductPropertiesSheet& sheet) {
        opened = true;
        fill(sheet);
    }, true);
    QWidget* window = Canvas().GetProductWindow(&product);
    ASSERT_NE(window, nullptr);
    ChooseFromMenu(*window, window->rect().center(), QStringLiteral("P&roperties"));
    Idle();
    EXPECT_TRUE(opened);
}

void RoadSteps::AlongThePages()
{
    // The calibration first: the simulated controller gives back what was
    // stored into it, as the fetch before it brought.
    Calibrate();
    // A fatal failure inside Calibrate returns only from Calibrate, so it has to be asked for here
    // before the pages are changed.
    if (HasFatalFailure())
        return;
    ChangeSettingsOnThePages();
}

void RoadSteps::PlaceACommandKey(CProduct& product)
{
    auto& page = GoTo<CButtonSplitter>([&](CButtonSplitter& view) { return view.GetOwner() == &product; });
    CButtonCtrl& grid = page.GetGrid();
    // The first command offered.
    const auto& buttons = page.GetAvailableTab().GetButtons();
    // Source functions are passed over even when they are enabled, so the key dragged is a
    // command.
    const auto command = std::find_if(buttons.begin(), buttons.end(), [](CAvailableButton* button) {
        return button->isEnabled() && !IsSourceFunction(button->GetKey());
    });
    ASSERT_NE(command, buttons.end());
    QWidget& offered = **command;
    // Searches row by row through five columns. A position without a cell is skipped, and a cell
    // without a key counts as empty. Only the first empty one is tried.
    for (int row = 0; row < grid.GetRowCount(); ++row)
        for (int column = 0; column < 5; ++column)
            if (CButtonCell* cell = grid.GetCell(column, row); cell && !cell->GetKey()) {
                DragBetween(offered, offered.rect().center(), *cell, cell->rect().center());
                EXPECT_NE(cell->GetKey(), nullptr);
                return;
            }
    ADD_FAILURE() << "no empty key";
}

void RoadSteps::ChangeSettingsOnThePages()
{
    CProduct* controller = SystemProducts().front();
    // The category lists and the sources are pages of their own while the
    // View menu offers property pages.
    if (!MFCUtil::CCommands::Instance().Action(AppCommand::PropertyPages)->isChecked())
        ClickMenu("ViewMenu", "Propert&y Pages");

    // A value of the controller's first category list, stepped up with its
    // editor's spin button and taken with Enter.
    Change("a category list value", [&] {
        auto& page = GoTo<CListPropertiesView>([&](CListPropertiesView& view) { return view.GetOwner() == controller; });
        auto* list = page.findChild<CPropertyList*>();
        ASSERT_NE(list, nullptr);
        // Tries the rows in turn until one changes. Not every row has a whole number to step, so
        // the row is found by trying and not by a fixed position.
        for (int row = 0; row < list->GetRowCount(); ++row) {
            const Util::String text = list->GetCellText(row, 1);
            Press(*list->viewport(), list->GetCellRect(row, 1).center());
            auto* editor = dynamic_cast<CIntegerEdit*>(MFCUtil::GetCurrentCellEdit());
            if (!editor) {
                // The cast gives null both for no editor and for one of another kind. An editor of
                // another kind is cancelled, so that it changes nothing before the next row is
                // clicked.
                if (MFCUtil::CCellEdit* other = MFCUtil::GetCurrentCellEdit())
                    other->CancelEdit();
                continue;
            }
            QToolButton* up = editor->GetSpin()->findChildren<QToolButton*>().value(0);
            ASSERT_NE(up, nullptr);
            Press(*up, up->rect().center());
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            // A value that did not move, for instance one already at its upper limit, leaves the
            // text as it was, and the search goes on with the next row.
            if (list->GetCellText(row, 1) != text)
                return;
        }
        ADD_FAILURE() << "no value stepped";
    });

    // Sources: the first key with an input row gets another input.
    Change("a source's input in the sources grid", [&] {
        auto& page = GoTo<CLogicalConnectionsView>();
        CPexilList& keys = *page.GetKeyList();
        CSourcePropertyList& grid = *page.GetGrid();
        for (int row = 0; row < keys.GetRowCount(); ++row) {
            // Selecting the key comes first, because the grid is then read for that key; its row
            // count is asked again at each pass.
            Press(*keys.viewport(), keys.GetCellRect(row, 0).center());
            for (int line = 0; line < grid.GetRowCount(); ++line) {
                Press(*grid.viewport(), grid.GetCellRect(line, 1).center());
                auto* combo = dynamic_cast<CComboEdit*>(MFCUtil::GetCurrentCellEdit());
                // A list with fewer than two entries has no other input to offer.
                if (!combo || combo->count() < 2) {
                    if (MFCUtil::CCellEdit* other = MFCUtil::GetCurrentCellEdit())
                        other->CancelEdit();
                    continue;
                }
                const Util::String before = grid.GetCellText(line, 1);
                // Steps down unless the last entry is current: with three entries, index 0 goes
                // down to 1, while index 2 goes up to 1. Either way the choice differs from the
                // one before.
                QTest::keyClick(combo, combo->currentIndex() + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
                QTest::keyClick(combo, Qt::Key_Return);
                QApplication::processEvents();
                if (grid.GetCellText(line, 1) != before)
                    return;
            }
        }
        ADD_FAILURE() << "no source's input changed";
    });

    // Soft keys, where a product of the system has them: the first function
    // offered dragged onto an empty key.
    const auto keyed = std::find_if(SystemProducts().begin(), SystemProducts().end(),
                                    [](CProduct* product) { return product->HasSoftKeys() && !product->IsGreltFamily(); });
    if (keyed != SystemProducts().end())
        Change("a soft key dragged into the grid", [&] { PlaceACommandKey(**keyed); });

    // Bass management: the crossover one step on in its editor.
    Change("the bass management crossover", [&] {
        auto& page = GoTo<CBassManagementCtrl>();
        QWidget* editor = MFCUtil::GetDlgItem(&page, CBassManagementCtrl::IDC_CROSSOVER);
        auto* combo = qobject_cast<QComboBox*>(editor);
        ASSERT_NE(combo, nullptr) << (editor ? editor->metaObject()->className() : "no crossover editor");
        // The crossover applies to small loudspeakers: the centre (or, in a
        // system without one, the front pair) becomes one.
        if (!combo->isEnabled()) {
            // The first enabled list that offers "Small" is taken, the centre ahead of the fronts.
            QComboBox* speakers = nullptr;
            for (const CBassManagementCtrl::Kind kind : {CBassManagementCtrl::CENTRE, CBassManagementCtrl::FRONTS})
                if (QComboBox* candidate = page.GetCombo(kind);
                    !speakers && candidate && candidate->isEnabled() && candidate->findText(QStringLiteral("Small")) >= 0)
                    speakers = candidate;
            ASSERT_NE(speakers, nullptr);
            speakers->setFocus();
            const int small = speakers->findText(QStringLiteral("Small"));
            // Steps one entry per key press towards the wanted one: from index 0 to index 2 takes
            // two presses of Down. The loop relies on each press moving the selection.
            while (speakers->currentIndex() != small)
                QTest::keyClick(speakers, speakers->currentIndex() < small ? Qt::Key_Down : Qt::Key_Up);
        }
        // Read only after the loudspeaker has been made small, so that the comparison below
        // measures the crossover's own step.
        const int before = combo->currentIndex();
        EXPECT_TRUE(combo->isVisible() && combo->isEnabled());
        combo->setFocus();
        QTest::keyClick(combo, before + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_NE(combo->currentIndex(), before) << combo->count();
    });

    // Presets: the first built-in preset copied to a new preset from its menu.
    Change("a DSP preset copied", [&] {
        auto& page = GoTo<CPresetView>();
        CPresetTree& tree = page.GetTree();
        QTreeWidgetItem* group = tree.GetGroupItem(0);
        ASSERT_TRUE(group && group->childCount() > 0);
        QTreeWidgetItem* entry = group->child(0);
        // The menu is opened at the entry's place in the viewport, so the entry has to be scrolled
        // into view before its rectangle is taken.
        tree.scrollToItem(entry);
        const int entries = group->childCount();
        ChooseFromMenu(*tree.viewport(), tree.visualItemRect(entry).center(), QStringLiteral("&Copy to New Preset"));
        EXPECT_EQ(group->childCount(), entries + 1);
        // The copy's name opens for editing: the user names it.
        // (F2 opens it again where the menu's closing took the focus away.)
        if (!tree.GetLabelEditor())
            QTest::keyClick(&tree, Qt::Key_F2);
        CStringEdit* name = tree.GetLabelEditor();
        ASSERT_NE(name, nullptr);
        // Selecting the whole text makes the typed name replace the proposed one instead of being
        // added to it.
        name->selectAll();
        QTest::keyClicks(name, "Late film");
        QTest::keyClick(name, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(tree.currentItem()->text(0), QStringLiteral("Late film"));
    });

    // Distances: the front left loudspeaker dragged further out on the plan.
    Change("a loudspeaker's distance dragged on the plan", [&] {
        auto& page = GoTo<CSpeakerDistanceSplitter>();
        CSpeakerDistanceCtrl& plan = page.GetPlan();
        CSpeakerDistanceCell* cell = plan.GetCell(CSpeakerType::FrontLeft, false);
        ASSERT_NE(cell, nullptr);
        // The centre is in the plan's coordinates, while the press needs the cell's own. With the
        // cell at (100, 80) and its centre at (112, 92), the press lands at (12, 12) in the cell
        // and the release at (82, 62) on the plan.
        const QPoint from = CSpeakerDistanceCtrl::GetCentre(*cell);
        DragBetween(*cell, from - cell->pos(), plan, from + QPoint(-30, -30));
        EXPECT_EQ(CSpeakerDistanceCtrl::GetCentre(*cell), from + QPoint(-30, -30));
    });
}

// Makes sure the controller has at least one source ticked: with one ticked already it changes
// nothing, otherwise it ticks the first. The View menu's property pages are switched on for this
// if need be and put back at the end.
void RoadSteps::TickASourceWhereNoneIs()
{
    CProduct* controller = SystemProducts().front();
    // The page shows among the property pages (View > Property Pages).
    const bool shown = MFCUtil::CCommands::Instance().Action(AppCommand::PropertyPages)->isChecked();
    if (!shown)
        ClickMenu("ViewMenu", "Propert&y Pages");
    CLogicalConnectionsView* view = nullptr;
    // The predicate also keeps the page as the view it is, which the page list does not give. The
    // owner is compared because another product may have a page of the same kind.
    GoToPage([&](CPropertyPageInfo& page) {
        auto* candidate = dynamic_cast<CLogicalConnectionsView*>(&page);
        if (candidate && candidate->GetOwner() == controller)
            view = candidate;
        return view != nullptr;
    });
    ASSERT_NE(view, nullptr) << "no Sources page";
    CPexilList& keys = *view->GetKeyList();
    bool ticked = false;
    for (int row = 0; row < keys.GetRowCount(); ++row)
        ticked = ticked || keys.GetItemCheck(row);
    if (!ticked) {
        ASSERT_GT(keys.GetRowCount(), 0);
        // The row is selected and the list given the focus first, so that the space key acts on
        // this row's tick.
        keys.SelectRow(0);
        keys.setFocus();
        QTest::keyClick(&keys, Qt::Key_Space);
        Idle();
        EXPECT_TRUE(keys.GetItemCheck(0)) << keys.GetCellText(0, 0).c_str();
    }
    if (!shown)
        ClickMenu("ViewMenu", "Propert&y Pages");
}

}  // namespace Road
