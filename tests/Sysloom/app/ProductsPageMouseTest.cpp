// The Products page in the main window, driven by the mouse alone through the
// main window's drag: a controller, two sources, an amplifier and five
// loudspeakers are put on the diagram from the resource bar and a source is
// wired to the controller by dragging one connector onto another. The same
// system is then built from the main window's Insert menu, answering the
// insert dialogs the application registers.

#include "AppTestSupport.h"

#include "app/MainFrame.h"
#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "document/ConfigDoc.h"
#include "model/ModelTest.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/ModelPrompt.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/CardContainer.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerType.h"
#include "ui/productspage/DiagramShell.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductView.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/options/OptionsDialog.h"
#include "ui/options/OptionsHost.h"
#include "ui/roomcorrection/DialogPreferences.h"
#include "ui/roomcorrection/MeasurementsView.h"
#include "ui/productspage/WndProduct.h"
#include "ui/productspage/connections/ConnectionDialogs.h"
#include "ui/productspage/connections/LegendDialog.h"
#include "uicheck/WindowCheck.h"
#include "ui/productspage/insert/InsertCardDialogs.h"
#include "ui/productspage/insert/InsertDialogs.h"
#include "ui/productspage/insert/InsertSourceDialog.h"
#include "ui/productspage/insert/InsertSpeakerDialog.h"
#include "ui/productspage/insert/TypeChooserDialogs.h"
#include "model/products/SourceTable.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using MFCUtil::GetDlgItem;

// The diagram's shell in the main window: the palettes follow the system and
// commands go through the main window.
class FrameShell : public CDiagramShell {
public:
    // Gives the base the page's canvas to work on and keeps the window and the page part, so that
    // what the diagram asks for reaches the real window and not a test double.
    FrameShell(CMainFrame& frame, CProductsPagePart& part) : CDiagramShell(part.GetCanvas()), frame(frame), part(part) {}
    void UpdatePaletteTabs() override { part.UpdatePaletteTabs(); }
    // Commands take the same path as those of the menus, so a command sent from the diagram is
    // handled by the window's own code.
    void SendCommand(int command) override { frame.RunCommand(command); }
    bool HasMainWindow() const override { return true; }

private:
    CMainFrame& frame;
    CProductsPagePart& part;
};

// Records the connection wizard's runs and answers the question whether to
// link a group of connectors as one; everything else as an unattended run.
class InsertPrompt : public CHeadlessPrompt {
public:
    // Opens nothing: the product and the slot are noted and success is reported, so the insertion
    // that asked carries on as if the wizard had been completed.
    bool RunConnectionWizard(CProduct& product, int sourceSlot) override
    {
        wizards.emplace_back(&product, sourceSlot);
        return true;
    }
    int AskRemembered(const Util::String& text, const Util::String& caption, unsigned style,
                      unsigned neverRemember) override
    {
        // The caption is the only thing that tells this question from the others, so it has to
        // match exactly; other questions keep the headless answers.
        if (caption != "Connect Group")
            return CHeadlessPrompt::AskRemembered(text, caption, style, neverRemember);
        ++groupQuestions;
        return groupAnswer;
    }

    // The product pointers are compared by identity and not followed, so an entry may outlast its
    // product. Tests clear the list before the step they look at.
    std::vector<std::pair<const CProduct*, int>> wizards;
    // Cancel unless a test chooses otherwise, so a link dropped from a group is given up by
    // default.
    int groupAnswer = MFCUtil::IDCANCEL;
    int groupQuestions = 0;
};

// The whole application is set up for each test: catalogues and item types, then the main window,
// then the shell and the prompt the model talks to, and last the document. Mouse events are sent
// to the widgets themselves, and Idle does what the running event loop would do between two
// actions of a user.
class ProductsPageMouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppTest::App();
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(true);
        BuildCatalogues();
        CItemType::RegisterBuiltInTypes();
        DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
        // The root is shared by the whole process and TearDown deletes it, so it is made only when
        // there is none.
        if (!CItem::GetRoot())
            CItem::CreateRoot("Products");
        GetSystemState().Reset();
        // No insert dialog is registered at the start. A test that needs them registers the real
        // ones or puts in a function of its own.
        GetProductWindowDialogs() = {};
        // The function looks at doc each time it is called, which lets the window be made before
        // the document exists; until then it answers null.
        frame = std::make_unique<CMainFrame>(AppTest::App(), [this] { return doc.get(); });
        part = dynamic_cast<CProductsPagePart*>(&frame->GetProductsPart());
        ASSERT_NE(part, nullptr);
        shell = std::make_unique<FrameShell>(*frame, *part);
        // The shell and the prompt are installed before the document is made, so that whatever the
        // new document reports or asks already reaches them.
        SetModelShell(shell.get());
        SetModelPrompt(&prompt);
        doc = std::make_unique<CConfigDoc>();
        ASSERT_TRUE(doc->OnNewDocument());
        frame->resize(1280, 820);
        frame->show();
        // The page has to be shown and its events handled before a test starts, because the tests
        // take their drop points from the laid-out canvas.
        ASSERT_TRUE(frame->ShowPage(&part->GetPage(), true));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The document may be missing when a check in SetUp stopped early. Its contents are
        // deleted while the window, shell and prompt still exist, since taking products away
        // involves their windows.
        if (doc)
            doc->DeleteContents();
        doc.reset();
        DestroySystem();
        // The model's pointers are cleared before the window and the shell are destroyed, so that
        // nothing done later can reach them.
        SetModelPrompt(nullptr);
        SetModelShell(nullptr);
        frame.reset();
        shell.reset();
        GetProductWindowDialogs() = {};
        // The item tree and the type registry go after the document, the products and the window
        // that used them.
        CItem::DeleteRoot();
        CItemType::ClearRegistry();
        DefinitionFiles::SetDataFolder({});
        MFCUtil::CResponder::Instance().Reset();
    }

    CProductCtrl& Canvas() const { return part->GetCanvas(); }
    CResourceBar& Bar() const { return part->GetView().GetResourceBar(); }
    // The main window's idle pass.
    void Idle()
    {
        // Called directly, because no event loop runs between the steps of a test. The events
        // handled afterwards bring layout and painting up to date for the next mouse position.
        frame->OnIdleUpdate();
        QApplication::processEvents();
    }
    // Compares the type pointers themselves, which works because each type is one shared object.
    // Gives -1 when the palette does not offer the type.
    static int FindRow(CProductPalette& palette, const CProductType* type)
    {
        for (int row = 0; row < palette.GetRowCount(); ++row)
            if (palette.GetRowType(row) == type)
                return row;
        return -1;
    }
    // Presses on the row, moves over the diagram and lets go there.
    void DragRow(CProductPalette& palette, int row, QPoint to)
    {
        // The palette must be in front and laid out before its cell rectangles are asked for.
        Bar().SelectPalette(&palette);
        QApplication::processEvents();
        // The pointer rests on the row before the press.
        QTest::mouseMove(palette.viewport(), palette.GetCellRect(row, 0).center());
        QTest::mousePress(palette.viewport(), Qt::LeftButton, {}, palette.GetCellRect(row, 0).center());
        // Two moves, the first 12 pixels short in both directions, so that the drag is seen
        // entering the diagram and then moving to its target. Moves and release go straight to the
        // canvas, since a test event is delivered to the widget it names; the point is therefore
        // in canvas coordinates.
        QTest::mouseMove(&Canvas(), to - QPoint(12, 12));
        QTest::mouseMove(&Canvas(), to);
        QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, to);
        Idle();
    }
    void DoubleClickRow(CProductPalette& palette, int row)
    {
        Bar().SelectPalette(&palette);
        QApplication::processEvents();
        // No place is given this way, so where the product goes is left to the application.
        QTest::mouseDClick(palette.viewport(), Qt::LeftButton, {}, palette.GetCellRect(row, 0).center());
        Idle();
    }
    // The point is in the coordinates of the product's own window, not of the canvas, and the
    // product must already have a window.
    QPoint ConnectorPoint(const CConnection* connector) const
    {
        CWndProduct* window = Canvas().GetProductWindow(connector->GetProduct());
        return window->GetConnectorRect(connector).center();
    }

    // Opens the main window's menu with the mouse and clicks the entry.
    void ClickMenuEntry(const char* menuName, const QString& entry)
    {
        ClickMenuEntryWithoutIdle(menuName, entry);
        Idle();
    }
    // The same, with nothing queued run afterwards: what the entry left
    // waiting for the event loop is still there.
    void ClickMenuEntryWithoutIdle(const char* menuName, const QString& entry)
    {
        QMenuBar* bar = frame->menuBar();
        // Found by its object name and not by its title, so the wording on the menu bar does not
        // matter here.
        auto* menu = frame->findChild<QMenu*>(QString::fromLatin1(menuName));
        ASSERT_NE(menu, nullptr);
        // Clicking the menu bar brings the main window to the front, as the
        // window manager does (offscreen nothing else does it).
        QApplication::setActiveWindow(frame.get());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        EXPECT_TRUE(menu->isVisible());
        QAction* item = nullptr;
        // The text must match in full, with the ampersand and any shortcut after the tab, as in
        // "&New\tCtrl+N". An entry that is missing or disabled is reported with the text that was
        // looked for.
        for (QAction* action : menu->actions())
            if (action->text() == entry)
                item = action;
        EXPECT_TRUE(item && item->isEnabled()) << entry.toStdString();
        if (item)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        // Makes sure the menu is closed even when no entry was clicked, since an open popup would
        // stay in the way of the next click.
        menu->hide();
    }
    // Clicks the entry of the Insert menu, whose dialog the fill answers; the
    // products that entry made.
    std::vector<CProduct*> InsertFromMenu(const QString& entry, std::function<void(QWidget&)> fill)
    {
        // Queued before the click, because the dialog opens and closes inside it. The cancel code
        // is no obstacle to an insertion: it is the button that fill clicks that closes the dialog
        // with OK.
        MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [fill](QWidget* open) { fill(*open); });
        // A copy, because the system's list changes during the insertion. What is in the list
        // afterwards but not in the copy is new.
        const std::vector<CProduct*> before(SystemProducts().begin(), SystemProducts().end());
        ClickMenuEntry("InsertMenu", entry);
        // An answer still waiting means that no dialog came up; without this check an entry that
        // did nothing would look like a cancelled one.
        EXPECT_EQ(MFCUtil::CResponder::Instance().PendingAnswers(), 0u) << entry.toStdString() << " opened no dialog";
        std::vector<CProduct*> made;
        for (CProduct* product : SystemProducts())
            if (std::find(before.begin(), before.end(), product) == before.end())
                made.push_back(product);
        return made;
    }
    // Picks the entry of the dialog's combo by keyboard, then clicks OK.
    static void PickAndOk(QWidget& dialog, int comboId, const QString& text)
    {
        auto* combo = qobject_cast<QComboBox*>(GetDlgItem(&dialog, comboId));
        ASSERT_NE(combo, nullptr);
        // Checked first, so that a missing text is reported by name and not as a selection that
        // ended on the wrong entry.
        ASSERT_GE(combo->findText(text), 0) << text.toStdString();
        combo->setFocus();
        // Real keys are used because setting the index from code does not emit the combo's
        // activated signal, on which a dialog may depend. Home gives a known start, and the loop
        // ends after one round of the entries at most.
        QTest::keyClick(combo, Qt::Key_Home);
        for (int step = 0; step < combo->count() && combo->currentText() != text; ++step)
            QTest::keyClick(combo, Qt::Key_Down);
        EXPECT_EQ(combo->currentText(), text);
        ClickButton(dialog, MFCUtil::IDOK);
    }
    static std::vector<bool> KeysInUse()
    {
        std::vector<bool> keys;
        // The value for "no key" lies one past the last key and so also serves as the bound. Index
        // and key are the same number, which lets two results be compared as a before and after.
        for (int key = 0; key < kNoSourceKey; ++key)
            keys.push_back(IsSourceInUse(key));
        return keys;
    }
    static void ClickButton(QWidget& dialog, int id)
    {
        QWidget* button = GetDlgItem(&dialog, id);
        // Without this check a wrong identifier would send the click to a null widget.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // A point of the equipment area with no window and no line.
    QPoint EmptyEquipmentPoint() const
    {
        const Diagram::Box equipment = Canvas().GetEquipmentRect();
        // Searches upwards from 20 pixels above the bottom in steps of 7, and from left to right
        // within each row, so the lowest free point is taken.
        for (int y = equipment.bottom - 20; y > equipment.top; y -= 7)
            for (int x = equipment.left + 20; x < equipment.right - 20; x += 7) {
                // Only there because the call fills them in; what matters is whether a line was
                // found.
                CConnection* a = nullptr;
                CConnection* b = nullptr;
                if (!Canvas().ProductWindowFromPoint({x, y}) && !Canvas().ConnectionFromPoint({x, y}, a, b))
                    return {x, y};
            }
        // A default point is 0, 0, so a full area gives the canvas corner.
        return {};
    }
    // Drags the connector from its window onto the point of the product's
    // window and lets go there.
    void DragConnector(CConnection& connector, CProduct& onto, QPoint point)
    {
        CWndProduct* from = Canvas().GetProductWindow(connector.GetProduct());
        CWndProduct* to = Canvas().GetProductWindow(&onto);
        // The press is in the coordinates of the connector's window, the rest in those of the
        // target window. The move one pixel away comes first, so that the target has been entered
        // and then sees a movement to the exact point.
        QTest::mousePress(from, Qt::LeftButton, {}, ConnectorPoint(&connector));
        QTest::mouseMove(to, point + QPoint(0, 1));
        QTest::mouseMove(to, point);
        QTest::mouseRelease(to, Qt::LeftButton, {}, point);
        Idle();
    }

    // Null until the end of SetUp; the window's document function reads it at each call.
    std::unique_ptr<CConfigDoc> doc;
    std::unique_ptr<CMainFrame> frame;
    // Belongs to the window, and is not valid once the window has been destroyed.
    CProductsPagePart* part = nullptr;
    std::unique_ptr<FrameShell> shell;
    InsertPrompt prompt;
};

// What "Insert Source" makes, whichever way it is opened: the counts become
// named connectors, outputs first, three analogue or digital-coax outputs a
// group; the key and legend chosen; the wizard for the template's slot.
struct OtherSourceChoice {
    const CProductType* templateRow = nullptr;
    // Starts as no key, so a dialog that was never filled in fails the check that a key was
    // chosen.
    int key = kNoSourceKey;
    Util::String legend;
};

void FillOtherSource(QWidget& dialog, const CProductType* templateRow, OtherSourceChoice& chosen)
{
    // A cast to a reference throws if another dialog has opened, which ends the test there instead
    // of going on with the wrong object.
    auto& source = dynamic_cast<CInsertSourceDialog&>(dialog);
    auto* templates = qobject_cast<QComboBox*>(GetDlgItem(&dialog, CInsertSourceDialog::IDC_TEMPLATE));
    ASSERT_NE(templates, nullptr);
    templates->setFocus();
    QTest::keyClick(templates, Qt::Key_Home);
    for (int step = 0; step < templates->count() && templates->currentText() != MFCUtil::ToQString(templateRow->GetLongName()); ++step)
        QTest::keyClick(templates, Qt::Key_Down);
    ASSERT_EQ(templates->currentText(), MFCUtil::ToQString(templateRow->GetLongName()));
    CInsertSourceConnectionList& counts = source.GetConnectionList();
    // Choosing the template has filled in its own counts. They are cleared, so that the connectors
    // made are exactly the seven asked for below: 3 + 1 + 1 + 2.
    counts.ClearCounts();
    // The first argument is a bit number, not a mask: 0 stands for the kind 0x1 and 2 for the kind
    // 0x4, the two masks the test uses to work out the names it expects.
    counts.SetCount(0, false, 3);  // analogue outputs
    counts.SetCount(0, true, 1);   // an analogue input
    counts.SetCount(2, false, 1);  // a digital coax output
    counts.SetCount(2, true, 2);   // digital coax inputs
    QTest::mouseClick(GetDlgItem(&dialog, MFCUtil::IDOK), Qt::LeftButton);
    // Read after OK, so that these are the accepted values, and copied out because the dialog does
    // not outlive the command that opened it.
    chosen.templateRow = source.GetChosenTemplate();
    chosen.key = source.GetChosenKey();
    chosen.legend = source.GetChosenLegend();
}

TEST_F(ProductsPageMouseTest, ASystemIsBuiltWithTheMouseAlone)
{
    // The insert-loudspeaker dialog answers OK with the type dropped.
    GetProductWindowDialogs().insertSpeaker = [](QWidget*, int position, const CProductType* type) {
        return type && position < CSpeakerType::NoPosition &&
               InsertSpeaker(static_cast<const CSpeakerType*>(type), position, false, false) != nullptr;
    };

    // The controller, dropped on the empty diagram.
    const Diagram::Box equipment = Canvas().GetEquipmentRect();
    // Half-way across and 60 pixels below the top edge. The check after the drop wants the new
    // window to cover this very point.
    const QPoint controllerPlace((equipment.left + equipment.right) / 2, equipment.top + 60);
    const int controllerRow = FindRow(Bar().GetControllerPalette(), ProductRoles::KalvoV4());
    ASSERT_GE(controllerRow, 0);
    DragRow(Bar().GetControllerPalette(), controllerRow, controllerPlace);
    ASSERT_EQ(SystemProducts().size(), 1u);
    CProduct* controller = SystemProducts().front();
    EXPECT_TRUE(Canvas().GetProductWindow(controller)->geometry().contains(controllerPlace));

    // Two sources: one dragged, one double-clicked.
    CProductPalette& sources = Bar().GetSourcePalette();
    const int playerRow = FindRow(sources, CProductType::Find("CDP10"));
    ASSERT_GE(playerRow, 0);
    // The player is dropped second and so becomes entry 1 of the system's products, which is how
    // it is found again for the wiring.
    DragRow(sources, playerRow, QPoint(equipment.left + 40, equipment.bottom - 60));
    ASSERT_EQ(SystemProducts().size(), 2u);
    const int tunerRow = FindRow(sources, ProductRoles::FmTuner());
    ASSERT_GE(tunerRow, 0);
    DoubleClickRow(sources, tunerRow);
    ASSERT_EQ(SystemProducts().size(), 3u);

    // An amplifier.
    CProductPalette& amplifiers = Bar().GetAmplifierPalette();
    ASSERT_GT(amplifiers.GetRowCount(), 0);
    // Whichever amplifier the palette lists first will do, since only the insertion is tested.
    DragRow(amplifiers, 0, QPoint(equipment.right - 60, equipment.bottom - 40));
    ASSERT_EQ(SystemProducts().size(), 4u);

    // Five loudspeakers, each dropped on a zone that takes it.
    int placed = 0;
    // Eight positions are tried for five loudspeakers, because a zone may accept none of the types
    // offered; such a zone is passed over.
    for (int position : {7, 1, 0, 6, 2, 5, 3, 4}) {
        if (placed == 5)
            break;
        CProductPalette& speakers = Bar().GetSpeakerPalette();
        Bar().SelectPalette(&speakers);
        const QPoint zone = Canvas().GetSpeakerZoneRect(position).ToRect().center();
        int row = 0;
        // Asks the canvas about each row in turn, as a drag passing over the zone would, and stops
        // at the first one it would accept. Reaching the row count means that no type fits here.
        while (row < speakers.GetRowCount() &&
               Canvas().OnDragOverObject(speakers.GetRowObject(row), zone, nullptr) != CProductCtrl::DRAG_ALLOWED)
            ++row;
        if (row == speakers.GetRowCount())
            continue;
        DragRow(speakers, row, zone);
        // Counted only when the position is really filled, so a drop that was allowed but made
        // nothing does not count towards the five.
        placed += CSpeaker::GetSpeakerAt(position) ? 1 : 0;
    }
    EXPECT_EQ(placed, 5);
    int loudspeakers = 0;
    // The table has two entries for each place. Counting both shows that the five drops made no
    // loudspeaker beyond the five found at their positions.
    for (const auto& place : SpeakerTable())
        loudspeakers += (place[0] ? 1 : 0) + (place[1] ? 1 : 0);
    EXPECT_EQ(loudspeakers, 5);

    // The player wired to the controller: its output dragged onto an input.
    CProduct* player = SystemProducts()[1];
    CConnection* output = nullptr;
    CConnection* input = nullptr;
    // Takes the first pair that can be wired. The output must be free, visible and not for
    // communication, and the input must not be an output as well. Both pointers are set together
    // and the test on output keeps later pairs from replacing them, so checking output alone is
    // enough afterwards.
    for (CConnection* c : player->GetConnections())
        for (CConnection* in : controller->GetConnections())
            if (!output && c->IsOutput() && !c->IsComms() && !c->IsConnected() && c->IsShownInDiagram() &&
                in->IsInput() && !in->IsOutput() && !in->IsConnected() && in->IsShownInDiagram() &&
                c->IsCompatibleWith(in)) {
                output = c;
                input = in;
            }
    ASSERT_NE(output, nullptr);
    CWndProduct* from = Canvas().GetProductWindow(player);
    CWndProduct* to = Canvas().GetProductWindow(controller);
    QTest::mousePress(from, Qt::LeftButton, {}, ConnectorPoint(output));
    QTest::mouseMove(to, ConnectorPoint(input) + QPoint(0, 1));
    QTest::mouseMove(to, ConnectorPoint(input));
    QTest::mouseRelease(to, Qt::LeftButton, {}, ConnectorPoint(input));
    Idle();
    // Linked with exactly the input it was dropped on, not just with some connector of the
    // controller.
    EXPECT_TRUE(output->IsConnectedTo(input));
    EXPECT_FALSE(frame->IsDragging());
}

TEST_F(ProductsPageMouseTest, EscapeCancelsADragAndNothingIsDropped)
{
    const int row = FindRow(Bar().GetControllerPalette(), ProductRoles::KalvoV4());
    ASSERT_GE(row, 0);
    CProductPalette& controllers = Bar().GetControllerPalette();
    QTest::mousePress(controllers.viewport(), Qt::LeftButton, {}, controllers.GetCellRect(row, 0).center());
    // The press alone starts the drag, before any movement.
    ASSERT_TRUE(frame->IsDragging());
    QTest::mouseMove(&Canvas(), QPoint(200, 200));
    QTest::keyClick(&Canvas(), Qt::Key_Escape);
    EXPECT_FALSE(frame->IsDragging());
    // The button is still down when Escape is pressed, so its release follows over the diagram. It
    // must not be taken for a drop.
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, QPoint(200, 200));
    Idle();
    EXPECT_TRUE(SystemProducts().empty());
}

TEST_F(ProductsPageMouseTest, TheInsertMenuBuildsASystemThroughItsDialogs)
{
    // SetUp left the dialogs empty, so the real ones are registered before the menu is used.
    RegisterInsertDialogs();
    // Accepts whatever the dialog proposes, for the entries where the first offer is good enough.
    const auto ok = [](QWidget& dialog) { ClickButton(dialog, MFCUtil::IDOK); };

    // The controller chosen in the dialog.
    std::vector<CProduct*> made = InsertFromMenu("&Controller...", [](QWidget& dialog) {
        // This dialog lists controllers by their code, whereas the source dialog below lists the
        // long names.
        PickAndOk(dialog, CInsertTypeDialog::IDC_TYPE, MFCUtil::ToQString(ProductRoles::KalvoV4()->GetCode()));
    });
    ASSERT_EQ(made.size(), 1u);
    CProduct* controller = made[0];
    EXPECT_EQ(controller->GetProductType(), ProductRoles::KalvoV4());
    EXPECT_NE(Canvas().GetProductWindow(controller), nullptr);

    // One of the maker's sources, keyed as the dialog proposed.
    const CProductType* player = CProductType::Find("CDP10");
    ASSERT_NE(player, nullptr);
    made = InsertFromMenu("&Orvane Source...", [player](QWidget& dialog) {
        PickAndOk(dialog, CInsertTypeDialog::IDC_TYPE, MFCUtil::ToQString(player->GetLongName()));
    });
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetProductType(), player);
    const int playerKey = made[0]->GetSourceIndex();
    EXPECT_NE(playerKey, kNoSourceKey);
    // The way back from the key to the product shows that the key was registered for it and not
    // only stored in it.
    EXPECT_EQ(CProduct::GetPexilKeyProduct(playerKey), made[0]);

    // A source of another make from the first template with connectors: it
    // gets the template's connectors.
    int connectors = 0;
    made = InsertFromMenu("O&ther Source...", [&connectors](QWidget& dialog) {
        auto* templates = qobject_cast<QComboBox*>(GetDlgItem(&dialog, CInsertSourceDialog::IDC_TEMPLATE));
        ASSERT_NE(templates, nullptr);
        templates->setFocus();
        QTest::keyClick(templates, Qt::Key_Down);
        auto& source = static_cast<CInsertSourceDialog&>(dialog);
        // Adds up both directions of every kind as the dialog shows them, before OK closes it. The
        // new product must have this number of connectors.
        for (int bit = 0; bit < CInsertSourceConnectionList::kKinds; ++bit)
            connectors += source.GetConnectionList().GetCount(bit, false) + source.GetConnectionList().GetCount(bit, true);
        ClickButton(dialog, MFCUtil::IDOK);
    });
    ASSERT_EQ(made.size(), 1u);
    // The template lends its connectors only; the product itself is of the default type.
    EXPECT_EQ(made[0]->GetProductType(), CProductType::GetDefault());
    EXPECT_GT(connectors, 0);
    EXPECT_EQ(static_cast<int>(made[0]->GetConnections().size()), connectors);
    EXPECT_NE(made[0]->GetSourceIndex(), kNoSourceKey);

    // The first amplifier offered, and another product.
    made = InsertFromMenu("&Amplifier...", ok);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0]->GetProductType()->IsAmplifier());
    made = InsertFromMenu("Other Pro&duct...", ok);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetProductType(), doc->GetOtherProductTypes().front());

    // Loudspeakers of the first type at the first place offered.
    ASSERT_EQ(CountSpeakers(), 0);
    // Empty on success too: loudspeakers are not among the system's products, so they are counted
    // separately before and after.
    EXPECT_TRUE(InsertFromMenu("Spea&ker...", ok).empty());
    EXPECT_GT(CountSpeakers(), 0);

    // A phantom of the player on the first free key.
    const std::vector<bool> keysInUse = KeysInUse();
    EXPECT_TRUE(InsertFromMenu("&Phantom...", ok).empty());
    int newKeys = 0;
    for (int key = 0; key < kNoSourceKey; ++key)
        newKeys += IsSourceInUse(key) && !keysInUse[static_cast<std::size_t>(key)] ? 1 : 0;
    EXPECT_EQ(newKeys, 1);
}

// The windows of the system before a new one go with it at once: none is left
// waiting, parentless, for the event loop while the next system's windows are
// made. A window whose own menu deletes its product outlives that menu's
// handler and goes once the handler has returned.
TEST_F(ProductsPageMouseTest, WindowsGoWithTheirSystemAtOnceButNotFromInsideTheirOwnMenu)
{
    CProduct::Create(ProductRoles::KalvoV4(), false, true);
    CProduct* player = CProduct::Create(CProductType::Find("CDP10"), false, true);
    ASSERT_NE(player, nullptr);
    player->OnInserted(3, "CD");
    CProduct* other = CProduct::Create(CProductType::Find("CDP10"), false, true);
    ASSERT_NE(other, nullptr);
    other->OnInserted(4, "CD 2");
    Idle();
    ASSERT_EQ(SystemProducts().size(), 3u);

    // This pointer turns null by itself when the window is destroyed, so a window merely hidden
    // can be told from one that is gone.
    QPointer<CWndProduct> menuWindow = Canvas().GetProductWindow(other);
    ASSERT_FALSE(menuWindow.isNull());
    ASSERT_TRUE(menuWindow->isVisible());
    // The popup menu runs inside the event sent below, so its answer, the delete command, has to
    // be waiting beforehand.
    MFCUtil::CResponder::Instance().ScriptResult(CWndProduct::ID_PRODUCT_DELETE);
    const QPoint title(menuWindow->width() / 2, 3);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, title, menuWindow->mapToGlobal(title));
    // Sent and not posted: the handler has returned by the next line, yet nothing queued has run.
    // The product is gone and the canvas has let go of the window, while the window object still
    // exists, hidden.
    QApplication::sendEvent(menuWindow, &rightClick);
    EXPECT_EQ(SystemProducts().size(), 2u);
    EXPECT_EQ(Canvas().GetProductWindow(other), nullptr);
    ASSERT_FALSE(menuWindow.isNull());
    EXPECT_FALSE(menuWindow->isVisible());
    // Runs the deletions that are waiting and no other posted event, so it is this that removes
    // the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menuWindow.isNull());

    std::vector<QPointer<CWndProduct>> before;
    for (CProduct* product : SystemProducts())
        before.emplace_back(Canvas().GetProductWindow(product));
    ASSERT_EQ(before.size(), 2u);
    // The form without the idle pass is essential here: running the event loop could carry out a
    // delayed deletion and hide the fact that a window had been left waiting.
    ClickMenuEntryWithoutIdle("FileMenu", "&New\tCtrl+N");
    EXPECT_TRUE(SystemProducts().empty());
    for (const QPointer<CWndProduct>& window : before)
        EXPECT_TRUE(window.isNull());
    Idle();
}

TEST_F(ProductsPageMouseTest, CancellingAnInsertDialogChangesNothing)
{
    RegisterInsertDialogs();
    // A controller and a source with a key give the dialogs something to work on; the system must
    // still be these two products after each cancelled entry.
    CProduct::Create(ProductRoles::KalvoV4(), false, true);
    ASSERT_EQ(SystemProducts().size(), 1u);
    CProduct::Create(CProductType::Find("CDP10"), false, true)->OnInserted(3, "CD");
    ASSERT_EQ(SystemProducts().size(), 2u);
    Idle();
    // Twelve runs on one system, six entries with each way of leaving. Nothing is restored in
    // between, so a change left by one run would also be noticed in the next.
    for (const bool escape : {false, true})
        for (const char* entry : {"&Orvane Source...", "O&ther Source...", "&Amplifier...", "Other Pro&duct...",
                                  "Spea&ker...", "&Phantom..."}) {
            SCOPED_TRACE(escape ? "Escape" : "Cancel");
            // Taken afresh for each entry, since a key reserved while the dialog was open would
            // not show in the number of products.
            const std::vector<bool> keysInUse = KeysInUse();
            EXPECT_TRUE(InsertFromMenu(entry, [escape](QWidget& dialog) {
                            if (escape)
                                QTest::keyClick(&dialog, Qt::Key_Escape);
                            else
                                ClickButton(dialog, MFCUtil::IDCANCEL);
                        }).empty())
                << entry;
            EXPECT_EQ(SystemProducts().size(), 2u) << entry;
            EXPECT_EQ(CountSpeakers(), 0) << entry;
            EXPECT_EQ(KeysInUse(), keysInUse) << entry;
        }
}

TEST_F(ProductsPageMouseTest, OtherSourceMakesTheSameSourceFromTheMenuTheDropAndTheDoubleClick)
{
    RegisterInsertDialogs();
    // A template whose slot is not the generic row's, so that the wizard's
    // slot tells which row it was given.
    const CProductType* templateRow = nullptr;
    for (const CProductType* row : SourceTypes())
        if (!templateRow && row->GetSourceSlot() != CProductType::GetDefault()->GetSourceSlot())
            templateRow = row;
    ASSERT_NE(templateRow, nullptr);
    // The codes for bits 0 and 2, the two kinds for which FillOtherSource asks.
    const Util::String a = CConnectionType::KindCode(0x1);
    const Util::String d = CConnectionType::KindCode(0x4);
    // The seven names in the order of creation, outputs before inputs. A kind with several
    // connectors in one direction is numbered from 1, and a single one has the bare code, so one
    // name is used once with and once without a number.
    const std::vector<std::string> names = {Util::String::Format("%s1", a.c_str()), Util::String::Format("%s2", a.c_str()),
                                            Util::String::Format("%s3", a.c_str()), d, a,
                                            Util::String::Format("%s1", d.c_str()), Util::String::Format("%s2", d.c_str())};
    const std::vector<bool> outputs = {true, true, true, true, false, false, false};
    // Index by index with the names above: only the three outputs of the first kind form a group.
    // The two numbered inputs do not.
    const std::vector<bool> grouped = {true, true, true, false, false, false, false};

    CProductPalette& sources = Bar().GetSourcePalette();
    // Three ways to the same dialog. Each is kept as a function so that rows and the free point
    // are looked up when it runs, after the system has been rebuilt.
    const std::vector<std::pair<const char*, std::function<void()>>> gestures = {
        {"menu", [this] { ClickMenuEntry("InsertMenu", "O&ther Source..."); }},
        {"drop",
         [&] {
             DragRow(sources, FindRow(sources, CProductType::GetDefault()), EmptyEquipmentPoint());
         }},
        {"double click", [&] { DoubleClickRow(sources, FindRow(sources, CProductType::GetDefault())); }},
    };
    for (const auto& [gesture, run] : gestures) {
        SCOPED_TRACE(gesture);
        // Each gesture starts from a lone controller, so keys and connectors left by the one
        // before cannot change the result.
        DestroySystem();
        CProduct::Create(ProductRoles::KalvoV4(), false, true);
        Idle();
        OtherSourceChoice chosen;
        MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* open) {
            FillOtherSource(*open, templateRow, chosen);
        });
        const std::vector<CProduct*> before(SystemProducts().begin(), SystemProducts().end());
        // Only the wizard run of this gesture may be in the list, because the comparison at the
        // end expects exactly one entry.
        prompt.wizards.clear();
        // The scripted dialog is filled in during this call, so chosen and the wizard list are
        // complete when it returns.
        run();
        EXPECT_EQ(MFCUtil::CResponder::Instance().PendingAnswers(), 0u) << "the dialog opened";
        std::vector<CProduct*> made;
        for (CProduct* product : SystemProducts())
            if (std::find(before.begin(), before.end(), product) == before.end())
                made.push_back(product);
        ASSERT_EQ(made.size(), 1u);
        CProduct* source = made[0];
        EXPECT_EQ(source->GetProductType(), CProductType::GetDefault());
        EXPECT_EQ(chosen.templateRow, templateRow);
        std::vector<std::string> madeNames;
        std::vector<bool> madeOutputs;
        std::vector<bool> madeGrouped;
        for (const CConnection* connector : source->GetConnections()) {
            madeNames.push_back(connector->GetName());
            madeOutputs.push_back(connector->IsOutput());
            madeGrouped.push_back(connector->HasFlags(ConnectorFlag::MultichannelGroup));
        }
        EXPECT_EQ(madeNames, names);
        EXPECT_EQ(madeOutputs, outputs);
        EXPECT_EQ(madeGrouped, grouped);
        EXPECT_NE(chosen.key, kNoSourceKey);
        EXPECT_EQ(source->GetSourceIndex(), chosen.key);
        EXPECT_EQ(GetPexilKeyLegend(chosen.key), chosen.legend);
        // The slot must be the template's. Had the default row been passed on, its different slot
        // would show here.
        EXPECT_EQ(prompt.wizards, (std::vector<std::pair<const CProduct*, int>>{{source, templateRow->GetSourceSlot()}}));
    }
}

// A connector dropped on a controller whose cards cannot take it: the card
// chosen in "Insert Card" is fitted and linked; it is taken out again only when
// the link is cancelled.
TEST_F(ProductsPageMouseTest, ACardFittedForADroppedConnectorGoesAgainOnlyWhenTheLinkIsCancelled)
{
    RegisterInsertDialogs();
    CProduct* tavin = CProduct::Create(ProductRoles::TavinV6(), false, true);
    ASSERT_NE(tavin, nullptr);
    CCardContainer& cards = *tavin->GetCardContainer();
    // A source of another make with a group of three analogue outputs.
    CProduct* source = CProduct::Create(CProductType::GetDefault(), false, true);
    for (int index = 1; index <= 3; ++index)
        source->AddConnection(0x1, ConnectorFlag::Output | ConnectorFlag::MultichannelGroup)
            ->SetName(Util::String::Format("A%d", index));
    // The connectors were added after the window was made, so the window has to be brought up to
    // date before the mouse can find them.
    source->RefreshWindow();
    Idle();
    CConnection* dragged = source->GetConnections()[0];
    // Both conditions have to hold for the card dialog to be tested: no connector of the
    // controller is suitable, but a card with one could be fitted.
    ASSERT_FALSE(dragged->CanConnect(tavin));
    ASSERT_TRUE(cards.CanAddCardFor(dragged));
    const QPoint onto = Canvas().GetProductWindow(tavin)->rect().center();

    // Cancel comes first because it must leave everything as it was, which gives the second answer
    // the same start. Answering no declines the group as a whole but keeps the link of the
    // connector that was dragged.
    for (const int answer : {MFCUtil::IDCANCEL, MFCUtil::IDNO}) {
        SCOPED_TRACE(answer);
        prompt.groupAnswer = answer;
        prompt.groupQuestions = 0;
        const int before = cards.GetCardCount();
        // The card chosen is the first whose offered connector is in a group.
        MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [](QWidget* open) {
            auto* types = qobject_cast<QComboBox*>(GetDlgItem(open, CInsertCardAndConnectDialog::IDC_CARD_TYPE));
            auto* connectors = qobject_cast<QComboBox*>(GetDlgItem(open, CInsertCardAndConnectDialog::IDC_CONNECTION));
            ASSERT_TRUE(types && connectors);
            // The combo keeps the connector's address as a number, turned back into a pointer
            // here. With an empty list there is no such number, hence the count is checked first.
            const auto grouped = [connectors] {
                return connectors->count() > 0 && reinterpret_cast<const CConnection*>(
                                                      connectors->currentData().value<std::uintptr_t>())
                                                      ->HasFlags(ConnectorFlag::MultichannelGroup);
            };
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Home);
            // Each step chooses another card type and so offers other connectors, which is why the
            // condition is evaluated again after every key.
            for (int step = 0; step < types->count() && !grouped(); ++step)
                QTest::keyClick(types, Qt::Key_Down);
            ASSERT_TRUE(grouped());
            QTest::mouseClick(GetDlgItem(open, MFCUtil::IDOK), Qt::LeftButton);
        });
        DragConnector(*dragged, *tavin, onto);
        EXPECT_EQ(MFCUtil::CResponder::Instance().PendingAnswers(), 0u) << "the card dialog opened";
        // Asked exactly once for the drop, not once for each of the three connectors.
        EXPECT_EQ(prompt.groupQuestions, 1);
        if (answer == MFCUtil::IDCANCEL) {
            EXPECT_EQ(cards.GetCardCount(), before);
            EXPECT_FALSE(dragged->IsConnected());
        } else {
            EXPECT_GT(cards.GetCardCount(), before);
            ASSERT_TRUE(dragged->IsConnected());
            // The other end must sit on a card in this container, so the link goes to fitted
            // hardware and not to a connector the controller had already.
            EXPECT_NE(cards.FindCardOfConnection(dragged->GetFirstPeer()), nullptr);
        }
    }
}

TEST_F(ProductsPageMouseTest, TheLegendShowsFromTheViewMenuAndModifyOpensTheColours)
{
    // Registered before the menu is used, since the legend's window is one of these dialogs.
    RegisterConnectionDialogs();
    ClickMenuEntry("ViewMenu", "&Legend");
    auto* legend = qobject_cast<CLegendDialog*>(part->GetView().GetLegend());
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->isVisible());
    EXPECT_TRUE(UiCheck::LooksRight(*legend));

    // No page has this index, so the check fails if the options never open or another dialog comes
    // up instead.
    int page = -2;
    // Only the page that is open is noted; the cancel answer then closes the options without
    // changing a colour.
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&page](QWidget* open) {
        if (auto* options = dynamic_cast<COptionsDialog*>(open))
            page = options->GetActiveIndex();
    });
    QWidget* modify = GetDlgItem(legend, CLegendDialog::IDC_MODIFY);
    ASSERT_NE(modify, nullptr);
    ASSERT_TRUE(modify->isEnabled());
    QTest::mouseClick(modify, Qt::LeftButton);
    EXPECT_EQ(page, COptionsDialog::Colours);

    // Hide goes back through the page's command: the menu shows it again.
    QTest::mouseClick(GetDlgItem(legend, CLegendDialog::IDC_HIDE), Qt::LeftButton);
    EXPECT_FALSE(legend->isVisible());
    // The page's own record is checked along with the window, because the menu goes by the page's
    // state. A window that only hid itself would make the next menu click hide it again.
    EXPECT_FALSE(part->GetView().IsLegendShown());
    ClickMenuEntry("ViewMenu", "&Legend");
    EXPECT_EQ(part->GetView().GetLegend(), legend) << "one legend, shown again";
    EXPECT_TRUE(legend->isVisible());
}

// The room-correction page's "Options..." opens the options at the
// microphone's page, which the main window makes it do.
TEST_F(ProductsPageMouseTest, TheRoomCorrectionPagesOptionsOpenAtTheMicrophonesPage)
{
    // Supplies the microphone's page to the options, which would otherwise have no such page to
    // open at.
    RegisterRoomCorrectionPreferences([](MFCUtil::CPropertySheetBase* sheet) -> MFCUtil::CPropertyPageBase* {
        return new Tulme::CDialogPreferences(sheet);
    });
    SetOptionsHost({{}, {}, [] { return true; }});
    // A window of its own, outside the main window, so the button's way to the options does not
    // depend on where the page is shown.
    Tulme::CMeasurementsView roomPage(nullptr, nullptr);
    roomPage.resize(720, 520);
    roomPage.show();
    QApplication::processEvents();
    int page = -2;
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&page](QWidget* open) {
        if (auto* options = dynamic_cast<COptionsDialog*>(open))
            page = options->GetActiveIndex();
    });
    QWidget* options = GetDlgItem(&roomPage, Tulme::CMeasurementsView::IDC_OPTIONS);
    ASSERT_NE(options, nullptr);
    QTest::mouseClick(options, Qt::LeftButton);
    EXPECT_EQ(page, COptionsDialog::RoomCorrection);
    // Both registrations are shared by the whole process and TearDown does not touch them, so they
    // are withdrawn here, before the next test.
    SetOptionsHost({});
    RegisterRoomCorrectionPreferences({});
}

}  // namespace
