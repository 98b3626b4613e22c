// The soft-keys page with real input: functions dragged into the grid, moved,
// inserted with Ctrl, removed, undone and redone; a source renamed from a
// cell's menu; the recommended keys after the question; the exchange with the
// product on entering and leaving; the functions each model offers; the key
// list printed.

#include "EditorsFixture.h"
#include "shared/uiframework/printing/PrintRecorder.h"

#include "catalogues/ButtonInfo.h"
#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/products/SoftButtons.h"
#include "model/products/SourceTable.h"
#include "support/Sandbox.h"
#include "ui/editors/AvailableTab.h"
#include "ui/editors/ButtonCtrl.h"
#include "ui/editors/ButtonSplitter.h"
#include "ui/editors/SoftKeyList.h"
#include "ui/editors/SoftKeyWindows.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/properties/ProductRenameDialog.h"
#include "ui/properties/PropertyPagesRegistration.h"
#include "uicheck/AccessibleWalk.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/controls/ReaderEvents.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/printing/PrintView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Key = CSoftButtons::Key;

// Function-table rows by role.
constexpr int kDsp = 15;
constexpr int kBrightness = 16;  // "- Bri", its right half is 17
constexpr int kSpeakers = 30;

class SoftKeysPageTest : public EditorsTest {
protected:
    void SetUp() override
    {
        EditorsTest::SetUp();
        product = Make(ProductRoles::HovanModel3());
        ASSERT_NE(product, nullptr);
        keys = dynamic_cast<CSoftButtons*>(product);
        ASSERT_NE(keys, nullptr);
        UseKey(0, "CD", product);
        UseKey(1, "Radio", product);
        page = std::make_unique<CButtonSplitter>(*product, *keys);
        page->resize(620, 300);
        page->show();
        QApplication::setActiveWindow(page.get());
        page->OnEnter(1);
    }
    void TearDown() override
    {
        page.reset();
        SetSourceRenamer(nullptr);
        GetProductWindowDialogs() = {};
        EditorsTest::TearDown();
    }

    CButtonCtrl& Grid() { return page->GetGrid(); }
    CButtonCell& Cell(int column, int row = 0) { return *Grid().GetCell(column, row); }
    static const CButtonInfo* Function(int row) { return &SoftKeyFunctions()[static_cast<std::size_t>(row)]; }
    CAvailableButton& Offered(int row)
    {
        for (CAvailableButton* button : page->GetAvailableTab().GetButtons())
            if (button->GetKey() == Function(row))
                return *button;
        throw std::runtime_error("function not offered");
    }
    // The grid's first row as table rows, -1 for an empty cell.
    std::vector<int> FirstRow()
    {
        std::vector<int> rows;
        for (int column = 0; column < 5; ++column) {
            const CButtonInfo* key = Cell(column).GetKey();
            rows.push_back(key ? static_cast<int>(key - SoftKeyFunctions().data()) : -1);
        }
        return rows;
    }
    long LastCursor() const { return mainWindow.cursorAnswers.empty() ? -99 : mainWindow.cursorAnswers.back(); }

    CProduct* product = nullptr;
    CSoftButtons* keys = nullptr;
    std::unique_ptr<CButtonSplitter> page;
};

}  // namespace

TEST_F(SoftKeysPageTest, FunctionsAreDroppedMovedInsertedWithCtrlAndRemoved)
{
    EXPECT_TRUE(UiCheck::LooksRight(*page));
    DragTo(Offered(0), Cell(0));
    DragTo(Offered(kBrightness), Cell(1));
    EXPECT_EQ(FirstRow(), (std::vector<int>{0, kBrightness, kBrightness + 1, -1, -1})) << "a pair fills two cells";

    DragTo(Cell(0), Cell(3));
    EXPECT_EQ(FirstRow(), (std::vector<int>{-1, kBrightness, kBrightness + 1, 0, -1})) << "moved";

    // Ctrl on a filled cell shifts the row right from it.
    DragTo(Offered(kDsp), Cell(1), true);
    EXPECT_EQ(LastCursor(), 1 + MFCUtil::CAppBase::CURSOR_20007) << "the insert cursor";
    EXPECT_EQ(FirstRow(), (std::vector<int>{-1, kDsp, kBrightness, kBrightness + 1, 0}));

    // Ctrl on the last column and a pair on the last column are refused.
    DragTo(Offered(kDsp), Cell(4), true);
    EXPECT_EQ(LastCursor(), 0);
    DragTo(Offered(kBrightness + 1), Cell(4));
    EXPECT_EQ(LastCursor(), 0) << "a pair dragged by its right half is placed by its left half";
    EXPECT_EQ(FirstRow(), (std::vector<int>{-1, kDsp, kBrightness, kBrightness + 1, 0}));

    // A single function on a right half replaces it and empties the left half.
    DragTo(Offered(1), Cell(3));
    EXPECT_EQ(FirstRow(), (std::vector<int>{-1, kDsp, -1, 1, 0}));

    // A grid key dropped on free grid space goes; dropped outside the grid
    // nothing happens.
    const QPoint freeSpace = Grid().rect().bottomRight() - QPoint(4, 4);
    DragTo(Cell(4), Grid(), freeSpace);
    EXPECT_EQ(LastCursor(), 1 + MFCUtil::CAppBase::CURSOR_20005) << "the remove cursor";
    EXPECT_EQ(FirstRow(), (std::vector<int>{-1, kDsp, -1, 1, -1}));
    DragTo(Cell(1), page->GetAvailableTab());
    EXPECT_EQ(FirstRow(), (std::vector<int>{-1, kDsp, -1, 1, -1}));

    // The product holds what the grid shows at every step, and leaving the
    // page changes nothing more.
    for (const bool left : {false, true}) {
        if (left) {
            EXPECT_TRUE(page->OnLeave(1));
        }
        EXPECT_EQ(keys->GetKey(0, 0), Key());
        EXPECT_EQ(keys->GetKey(0, 1), Key::ForCommand(Function(kDsp)->GetKeyCode()));
        EXPECT_EQ(keys->GetKey(0, 2), Key());
        EXPECT_EQ(keys->GetKey(0, 3), Key::ForSource(1));
        EXPECT_EQ(keys->GetKey(0, 4), Key());
    }
}

// Without a mouse: every offered function and every cell takes the focus
// under a name; Space or Enter on a function chooses it, on a cell puts it
// there (a pair by either half, Ctrl inserting), Delete takes it away, the
// arrows move between cells; a reader hears the choice and each cell's new
// function.
TEST_F(SoftKeysPageTest, AFunctionIsPlacedAndTakenAwayByKeysAndEachChangeIsHeard)
{
    EXPECT_EQ(UiCheck::UnnamedFocusable(*page), std::vector<std::string>{});
    const UiCheck::AccessibleWalk walk(*page);
    EXPECT_GT(walk.nodes.size(), 20u) << "the page is shown";
    EXPECT_EQ(walk.mouseOnly, std::vector<std::string>{});
    std::vector<std::pair<QObject*, QAccessible::Event>> heard;
    MFCUtil::ListenToReader([&](QAccessibleEvent& event) { heard.emplace_back(event.object(), event.type()); });
    const auto named = [](QWidget& key) {
        return QAccessible::queryAccessibleInterface(&key)->text(QAccessible::Name).toStdString();
    };
    const auto press = [](QWidget& key, Qt::Key pressed, Qt::KeyboardModifiers modifiers = {}) {
        key.setFocus();
        QTest::keyClick(&key, pressed, modifiers);
    };

    press(Offered(kDsp), Qt::Key_Space);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&Offered(kDsp))->state().checked);
    EXPECT_NE(std::find(heard.begin(), heard.end(), std::pair<QObject*, QAccessible::Event>(&Offered(kDsp),
                                                                                            QAccessible::StateChanged)),
              heard.end());
    press(Cell(2), Qt::Key_Return);
    EXPECT_EQ(FirstRow(), (std::vector<int>{-1, -1, kDsp, -1, -1}));
    EXPECT_EQ(named(Cell(2)), "Set 1, Button3: " + MFCUtil::ToQString(Function(kDsp)->GetCaption()).trimmed().toStdString());
    EXPECT_NE(std::find(heard.begin(), heard.end(),
                        std::pair<QObject*, QAccessible::Event>(&Cell(2), QAccessible::NameChanged)),
              heard.end());

    press(Offered(kBrightness + 1), Qt::Key_Enter);
    press(Cell(2), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(FirstRow(), (std::vector<int>{-1, -1, kBrightness, kBrightness + 1, kDsp}));
    press(Cell(4), Qt::Key_Delete);
    EXPECT_EQ(FirstRow(), (std::vector<int>{-1, -1, kBrightness, kBrightness + 1, -1}));
    EXPECT_EQ(named(Cell(4)), "Set 1, Button5: empty");
    press(Cell(3), Qt::Key_Left);
    EXPECT_TRUE(Cell(2).hasFocus());
    MFCUtil::ListenToReader({});
}

TEST_F(SoftKeysPageTest, UndoRestoresEveryCellAndRedoRepeats)
{
    DragTo(Offered(kBrightness), Cell(2));
    DragTo(Offered(0), Cell(3));
    const std::vector<int> before = FirstRow();
    ASSERT_EQ(before, (std::vector<int>{-1, -1, -1, 0, -1})) << "the pair's right half replaced, its left emptied";
    Grid().Undo();
    EXPECT_EQ(FirstRow(), (std::vector<int>{-1, -1, kBrightness, kBrightness + 1, -1})) << "the partner cell too";
    Grid().Undo();
    EXPECT_EQ(FirstRow(), (std::vector<int>{-1, -1, -1, -1, -1}));
    EXPECT_FALSE(Grid().GetHistory().Undo());
    Grid().Redo();
    Grid().Redo();
    EXPECT_EQ(FirstRow(), before);

    // Removing from the cell's menu is a step of its own.
    MFCUtil::CResponder::Instance().ScriptResult(CButtonCell::ID_REMOVE);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, Cell(3).rect().center(), Cell(3).mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&Cell(3), &menu);
    EXPECT_EQ(FirstRow(), (std::vector<int>{-1, -1, -1, -1, -1}));
    EXPECT_EQ(keys->GetKey(0, 3), Key()) << "the menu writes the grid into the product";
    Grid().Undo();
    EXPECT_EQ(FirstRow(), before);
}

// The product takes every change of the grid at once (a drop, a function
// placed by the keys, an undo) and the document is told of it, so that what a
// save writes and what the modified mark compares is what the grid shows.
TEST_F(SoftKeysPageTest, EveryChangeOfTheGridReachesTheProductAtOnce)
{
    const Key dsp = Key::ForCommand(Function(kDsp)->GetKeyCode());
    document.modified = false;
    DragTo(Offered(kDsp), Cell(2));
    EXPECT_TRUE(document.modified) << "the drop";
    EXPECT_EQ(keys->GetKey(0, 2), dsp) << "the drop";
    document.modified = false;
    DragTo(Offered(kDsp), page->GetAvailableTab());
    EXPECT_FALSE(document.modified) << "a drop outside the grid changes nothing";

    Offered(kDsp).setFocus();
    QTest::keyClick(&Offered(kDsp), Qt::Key_Space);
    Cell(0).setFocus();
    QTest::keyClick(&Cell(0), Qt::Key_Return);
    EXPECT_TRUE(document.modified) << "placed by the keys";
    EXPECT_EQ(keys->GetKey(0, 0), dsp) << "placed by the keys";

    document.modified = false;
    Grid().Undo();
    EXPECT_TRUE(document.modified) << "the undo";
    EXPECT_EQ(keys->GetKey(0, 0), Key()) << "the undo";
    EXPECT_EQ(keys->GetKey(0, 2), dsp);
    document.modified = false;
    Grid().Redo();
    EXPECT_TRUE(document.modified) << "the redo";
    EXPECT_EQ(keys->GetKey(0, 0), dsp) << "the redo";
}

TEST_F(SoftKeysPageTest, ARenamedSourceShowsItsNewLegend)
{
    DragTo(Offered(0), Cell(0));
    SetSourceRenamer([](QWidget*, int source) {
        SetPexilKeyLegend(source, "Vinyl");
        return true;
    });
    MFCUtil::CResponder::Instance().ScriptResult(CButtonCell::ID_RENAME);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), Cell(0).mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&Cell(0), &menu);
    EXPECT_EQ(Function(0)->GetLabel(), "Vinyl");
    EXPECT_EQ(keys->GetLabel(0), "Vinyl");
    EXPECT_EQ(keys->GetKey(0, 0), Key::ForSource(0));
}

TEST_F(SoftKeysPageTest, RenameAsksTheRenameSourceDialog)
{
    RegisterPropertyPages();
    DragTo(Offered(0), Cell(0));
    struct Case {
        QString shown;
        QString typed;
        int button;
        const char* legend;
    };
    for (const Case& step :
         {Case{"CD", "Vinyl", MFCUtil::IDOK, "Vinyl"}, Case{"Vinyl", "Tape", MFCUtil::IDCANCEL, "Vinyl"}}) {
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().ScriptResult(CButtonCell::ID_RENAME);
        MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&step](QWidget* open) {
            auto* legend = qobject_cast<QLineEdit*>(MFCUtil::GetDlgItem(open, CProductRenameDialog::IDC_LEGEND));
            ASSERT_NE(legend, nullptr);
            EXPECT_EQ(legend->text(), step.shown);
            legend->selectAll();
            QTest::keyClicks(legend, step.typed);
            QWidget* button = MFCUtil::GetDlgItem(open, step.button);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        });
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), Cell(0).mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&Cell(0), &menu);
        EXPECT_EQ(MFCUtil::CResponder::Instance().PendingAnswers(), 0u) << "the dialog was asked";
        EXPECT_EQ(GetPexilKeyLegend(0), step.legend);
        EXPECT_EQ(Function(0)->GetLabel(), step.legend);
        EXPECT_EQ(keys->GetLabel(0), step.legend);
    }
}

TEST_F(SoftKeysPageTest, ResetAsksAndShowsTheRecommendedKeys)
{
    DragTo(Offered(kDsp), Cell(2));
    auto* reset = qobject_cast<QPushButton*>(MFCUtil::GetDlgItem(&Grid(), CButtonCtrl::IDC_RESET));
    ASSERT_NE(reset, nullptr);
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDNO);
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(FirstRow(), (std::vector<int>{-1, -1, kDsp, -1, -1}));
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDYES);
    QTest::mouseClick(reset, Qt::LeftButton);
    ASSERT_EQ(MFCUtil::CResponder::Instance().Asked().size(), 2u);
    EXPECT_EQ(MFCUtil::CResponder::Instance().Asked()[1].caption, QStringLiteral("Use Recommended Assignments"));
    // The Hovan order gives source 1 its key first, with the "DSP" companion.
    EXPECT_EQ(FirstRow(), (std::vector<int>{1, 0, -1, -1, kDsp}));
    EXPECT_EQ(keys->GetKey(0, 4), Key::ForCommand(Function(kDsp)->GetKeyCode()));
}

TEST_F(SoftKeysPageTest, EnteringLoadsTheProductsKeysAndTheModelReloadsThePage)
{
    keys->AssignKey(1, 0, Key::ForSource(1));
    keys->AssignKey(1, 1, Key::ForSource(5));
    keys->AssignKey(1, 2, Key::ForCommand(Function(kDsp)->GetKeyCode()));
    EXPECT_EQ(Cell(0, 1).GetKey(), nullptr);
    page->OnEnter(1);
    EXPECT_EQ(Cell(0, 1).GetKey(), Function(1));
    EXPECT_EQ(Cell(1, 1).GetKey(), nullptr) << "source 5 is not in use";
    EXPECT_EQ(Cell(2, 1).GetKey(), Function(kDsp));
    EXPECT_EQ(mainWindow.toolbars.back(), 304);

    keys->AssignKey(1, 3, Key::ForSource(0));
    ReloadSoftKeyPages();
    EXPECT_EQ(Cell(3, 1).GetKey(), Function(0));
    keys->AssignKey(1, 4, Key::ForSource(0));
    ExchangeSoftKeyPageData(*product, false);
    EXPECT_EQ(Cell(4, 1).GetKey(), Function(0));

    EXPECT_TRUE(page->OnLeave(1));
    EXPECT_EQ(mainWindow.toolbars.back(), 302);
    EXPECT_EQ(keys->GetKey(1, 1), Key()) << "a key of a source not in use is dropped";
}

TEST_F(SoftKeysPageTest, TheAvailablePaneOffersTheModelsFunctions)
{
    struct Case {
        const char* name;
        const CProductType* type;
        std::vector<int> offered;
        std::vector<int> notOffered;
    };
    const Case cases[] = {
        {"Hovan 3", ProductRoles::HovanModel3(), {12, kDsp, 20, kBrightness}, {13, 14, kSpeakers}},
        {"Hovan", ProductRoles::Hovan(), {13, 14, kDsp}, {kSpeakers}},
        {"Falvo", ProductRoles::Falvo(), {}, {12, 13, kBrightness, 18, kDsp}},
        {"Grelt", ProductRoles::Grelt(), {12}, {13}},
        {"Lurvo 3", ProductRoles::LurvoModel3(), {kSpeakers, 13}, {kDsp, 14, 20}},
    };
    for (const Case& test : cases) {
        for (int row : test.offered)
            EXPECT_TRUE(CAvailableTab::IsOffered(test.type, row)) << test.name << " " << row;
        for (int row : test.notOffered)
            EXPECT_FALSE(CAvailableTab::IsOffered(test.type, row)) << test.name << " " << row;
    }
    // The first twelve keys are the sources; those not in use cannot be dragged.
    const auto& buttons = page->GetAvailableTab().GetButtons();
    for (int source = 0; source < 12; ++source)
        EXPECT_EQ(buttons[static_cast<std::size_t>(source)]->GetKey(), Function(source));
    EXPECT_TRUE(buttons[0]->isEnabled());
    EXPECT_FALSE(buttons[2]->isEnabled());
    DragTo(*buttons[2], Cell(0));
    EXPECT_EQ(Cell(0).GetKey(), nullptr);
    // A product with four rows shows four row labels.
    EXPECT_NE(MFCUtil::GetDlgItem(&Grid(), CButtonCtrl::IDC_FIRST_ROW_LABEL + 3), nullptr);
    EXPECT_EQ(MFCUtil::GetDlgItem(&Grid(), CButtonCtrl::IDC_FIRST_ROW_LABEL + 4), nullptr);
}

// A single key is 40 pixels wide on a pitch of 41; a pair's halves are 41 each
// and meet without covering each other, at every pane width.
TEST_F(SoftKeysPageTest, APairsHalvesMeetWithoutOverlapAtEveryPaneWidth)
{
    CAvailableTab& tab = page->GetAvailableTab();
    const auto& buttons = tab.GetButtons();
    int pairs = 0;
    for (const int width : {86, 127, 168, 250, 400}) {
        SCOPED_TRACE(width);
        tab.resize(width, 600);
        for (std::size_t at = 0; at < buttons.size(); ++at) {
            const QRect key = buttons[at]->geometry();
            if (!IsLeftPairHalf(buttons[at]->GetKey())) {
                if (!IsRightPairHalf(buttons[at]->GetKey())) {
                    EXPECT_EQ(key.width(), 40) << at;
                }
                continue;
            }
            ++pairs;
            ASSERT_LT(at + 1, buttons.size());
            const QRect partner = buttons[at + 1]->geometry();
            EXPECT_TRUE(IsRightPairHalf(buttons[at + 1]->GetKey())) << at;
            EXPECT_EQ(key.width(), 41) << at;
            EXPECT_EQ(partner.width(), 41) << at;
            EXPECT_EQ(partner.top(), key.top()) << at;
            EXPECT_EQ(partner.left(), key.right() + 1) << at << ": the halves touch";
        }
        for (std::size_t a = 0; a < buttons.size(); ++a)
            for (std::size_t b = a + 1; b < buttons.size(); ++b)
                EXPECT_FALSE(buttons[a]->geometry().intersects(buttons[b]->geometry())) << a << " and " << b;
    }
    EXPECT_GT(pairs, 0) << "the model offers pairs";
}

TEST_F(SoftKeysPageTest, TheKeyListPrintsOnlyRowsWithKeys)
{
    EXPECT_FALSE(page->CanPrint()) << "no keys, nothing to print";
    keys->SetLabel(0, "CD");
    keys->AssignKey(2, 0, Key::ForSource(0));
    keys->AssignKey(2, 1, Key::ForCommand(Function(kBrightness)->GetKeyCode()));
    keys->AssignKey(2, 2, Key::ForCommand(Function(kBrightness + 1)->GetKeyCode()));
    page->OnEnter(1);
    CSoftKeyList& list = page->GetKeyList();
    ASSERT_EQ(list.GetRowCount(), 4);
    EXPECT_TRUE(page->CanPrint());
    EXPECT_EQ(list.GetTitle(), Util::String::Format("%s Soft Keys", product->GetDefaultName().c_str()));
    EXPECT_FALSE(list.IsRowPrinted(0));
    EXPECT_TRUE(list.IsRowPrinted(2));
    EXPECT_EQ(list.GetCellText(2, 0), "CD");
    EXPECT_EQ(list.GetPrintCellFormat(2, 1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(list.GetPrintCellFormat(2, 2) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(list.GetPrintCellFormat(2, 0) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    const QString pdf = QString::fromStdString((TestSupport::MakeScratchFolder("softkeys") / "keys.pdf").string());
    MFCUtil::CPrintView::SetPrinterSource([pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    });
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDOK);
    EXPECT_TRUE(page->OnPrintCommand(MFCUtil::ID_FILE_PRINT, MFCUtil::CN_COMMAND, nullptr, nullptr));
    MFCUtil::CPrintView::SetPrinterSource(nullptr);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("/Type /Page\n") + 0, 1);
}

// The halves of a pair standing side by side, left half first, print as one
// caption; halves apart or in the other order print as they stand.
TEST_F(SoftKeysPageTest, APairSideBySidePrintsAsOneCaption)
{
    const auto command = [](int row) { return Key::ForCommand(Function(row)->GetKeyCode()); };
    struct Case {
        int row;
        std::vector<std::pair<int, int>> cells;  // cell, function row
        QStringList printed;
        QStringList notPrinted;
    };
    constexpr int kBalance = kBrightness + 2;  // "L Bal", "ance R"
    constexpr int kBass = kBrightness + 4;     // "- Ba", "ss +"
    const Case cases[] = {
        {0, {{1, kBrightness}, {2, kBrightness + 1}}, {"- Bright +"}, {"- Bri", "ght +"}},
        {1, {{0, kBalance + 1}, {1, kBalance}}, {"ance R", "L Bal"}, {"ance RL Bal", "L Balance R"}},
        {2, {{3, kBass}, {4, kDsp}}, {"- Ba", "DSP"}, {"- BaDSP"}},
    };
    for (const Case& each : cases)
        for (const auto& [cell, function] : each.cells)
            keys->AssignKey(each.row, cell, command(function));
    page->OnEnter(1);
    const QString pdf = QString::fromStdString((TestSupport::MakeScratchFolder("softkeys") / "pairs.pdf").string());
    const std::vector<QStringList> pages = UiTest::RecordPrintJob(page->GetKeyList(), pdf);
    ASSERT_EQ(pages.size(), 1u);
    for (const Case& each : cases) {
        for (const QString& text : each.printed)
            EXPECT_TRUE(pages[0].contains(text)) << each.row << " " << pages[0].join('|').toStdString();
        for (const QString& text : each.notPrinted)
            EXPECT_FALSE(pages[0].contains(text)) << each.row << " " << pages[0].join('|').toStdString();
    }
}

