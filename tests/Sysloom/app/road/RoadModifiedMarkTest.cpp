// The document is marked as modified exactly when a save would write other
// bytes than the last open or save: every page of a few systems walked, and
// every control there that edits something (tick boxes, ticked list rows,
// choices, spin boxes, edits and the values of the property lists) changed
// once through its own widget and changed back. The mark (the title's "*"
// and the question before the document goes) follows the bytes both ways; the
// changes of a page, saved, open again to the same bytes.

#include "RoadSteps.h"

#include "app/AppCommands.h"
#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "ui/properties/LogicalConnectionsView.h"
#include "ui/properties/LabelEdit.h"
#include "ui/properties/PexilList.h"
#include "ui/properties/ProductRenameDialog.h"
#include "ui/properties/PropertyList.h"
#include "uiframework/app/Commands.h"
#include "uiframework/lists/ListCtrlBase.h"

#include "uicheck/WaitUntil.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace Road::ModifiedMark {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The page a save records as reached moves as the pages are walked: it is
// no change of the user's.
std::string WithoutLastPage(const std::string& text)
{
    return std::regex_replace(text, std::regex("<LastPage>[^<]*</LastPage>"), "<LastPage/>");
}

// One control that edits something, changed and changed back as a user does.
struct Control {
    std::string name;
    std::function<void()> change;
    std::function<void()> changeBack;
};

void Press(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    widget.setFocus();
    QTest::keyClick(&widget, key, modifiers);
    QApplication::processEvents();
}

// A new text typed over the edit's and taken as the user leaves it.
void Type(QLineEdit& edit, const QString& text)
{
    QTest::mouseClick(&edit, Qt::LeftButton);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, text);
    QTest::keyClick(&edit, Qt::Key_Return);
    QApplication::processEvents();
}

void SelectRow(MFCUtil::CListCtrlBase& list, int row)
{
    list.SelectRow(row);
    list.setFocus();
    QApplication::processEvents();
}

class RoadModifiedMark : public RoadSteps {
protected:
    void SetUp() override
    {
        RoadSteps::SetUp();
        AcceptInsertionDialogs();
        FinishWizardsEarly();
        OnMessage("Fetch from Product", MFCUtil::IDNO);
    }

    CAppDocument& Document() { return *App().GetDocument(); }

    void ShowPropertyPages()
    {
        if (!MFCUtil::CCommands::Instance().Action(AppCommand::PropertyPages)->isChecked())
            ClickMenu("ViewMenu", "Propert&y Pages");
        Idle();
    }

    // What a save would write now, through the save's own writer, once the
    // program has brought the document up to date after the change.
    std::string SaveText()
    {
        Idle();
        const Util::String file = Document().SaveSnapshot();
        const std::string text = WithoutLastPage(Bytes(file.c_str()));
        CConfigDoc::DeleteSnapshot(file);
        return text;
    }

    bool TitleMarked() { return Frame().windowTitle().endsWith(QStringLiteral("*]")); }

    // The mark, asked for as the questions before the document goes ask for
    // it and as the title shows it, against whether the bytes differ.
    void ExpectMarked(bool differs, const std::string& when)
    {
        Idle();
        EXPECT_EQ(Document().IsModified(), differs) << when;
        EXPECT_TRUE(UiCheck::WaitUntil(
            [&] {
                Idle();
                return TitleMarked() == differs;
            },
            10000))
            << when << ": " << Frame().windowTitle().toStdString();
    }

    // The README's system: a 9TV40, the disc player the wizard connects and
    // a front pair.
    void BuildThe9TV40()
    {
        Start();
        PlaceControllerAndPlayer();
        InsertFrontPair();
    }

    void SaveAs(const std::string& name)
    {
        file = sandbox / name;
        AnswerFileName(file);
        ClickMenu("FileMenu", "Save &As...");
        Idle();
        ASSERT_TRUE(fs::exists(file)) << ::testing::PrintToString(TakeAsked());
        saved = WithoutLastPage(Bytes(file));
    }

    void Save()
    {
        ClickMenu("FileMenu", "&Save");
        Idle();
        saved = WithoutLastPage(Bytes(file));
    }

    // The controls of the page shown that edit something, in the order of
    // the page's widgets.
    std::vector<Control> ControlsOf(QWidget& page)
    {
        std::vector<Control> controls;
        const std::string title = Frame().GetCurrentPage()->GetTitle().c_str();
        for (QWidget* widget : page.findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(&page) || !widget->isEnabled())
                continue;
            const std::string name = title + " / " + widget->metaObject()->className() + " \"" +
                                     widget->accessibleName().toStdString() + "\"";
            if (auto* box = qobject_cast<QCheckBox*>(widget)) {
                const auto click = [box] {
                    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
                    QApplication::processEvents();
                };
                controls.push_back({name + " " + box->text().toStdString(), click, click});
            } else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->count() > 1) {
                const bool atEnd = combo->currentIndex() == combo->count() - 1;
                controls.push_back({name, [combo, atEnd] { Press(*combo, atEnd ? Qt::Key_Up : Qt::Key_Down); },
                                    [combo, atEnd] { Press(*combo, atEnd ? Qt::Key_Down : Qt::Key_Up); }});
            } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget); spin && !spin->isReadOnly()) {
                // Up, or down from the top of the range.
                auto down = std::make_shared<bool>(false);
                controls.push_back({name,
                                    [spin, down] {
                                        const QString before = spin->text();
                                        Press(*spin, Qt::Key_Up);
                                        *down = spin->text() == before;
                                        if (*down)
                                            Press(*spin, Qt::Key_Down);
                                    },
                                    [spin, down] { Press(*spin, *down ? Qt::Key_Up : Qt::Key_Down); }});
            } else if (auto* edit = qobject_cast<QLineEdit*>(widget);
                       edit && !edit->isReadOnly() && !qobject_cast<QComboBox*>(edit->parentWidget()) &&
                       !qobject_cast<QAbstractSpinBox*>(edit->parentWidget())) {
                const QString text = edit->text();
                controls.push_back({name, [edit, text] { Type(*edit, text + "7"); }, [edit, text] { Type(*edit, text); }});
            } else if (auto* list = dynamic_cast<MFCUtil::CListCtrlBase*>(widget)) {
                AddRows(*list, name, controls);
            }
        }
        return controls;
    }

    // A list's ticked rows (Space), and a property list's values (stepped
    // with Ctrl+Up, and back with Ctrl+Down, or on round the choices until
    // the file is as it was).
    void AddRows(MFCUtil::CListCtrlBase& list, const std::string& name, std::vector<Control>& controls)
    {
        auto* properties = dynamic_cast<CPropertyList*>(&list);
        for (int row = 0; row < list.GetRowCount(); ++row) {
            const std::string rowName = name + " row " + list.GetCellText(row, 0).c_str();
            if (list.AreCheckImagesShown()) {
                if (!list.GetItemEnabled(row))
                    continue;
                const auto toggle = [&list, row] {
                    SelectRow(list, row);
                    Press(list, Qt::Key_Space);
                };
                controls.push_back({rowName + " tick", toggle, toggle});
            } else if (properties && properties->CanEditCell(row, properties->GetValueColumn())) {
                controls.push_back({rowName,
                                    [properties, row] {
                                        SelectRow(*properties, row);
                                        Press(*properties, Qt::Key_Up, Qt::ControlModifier);
                                    },
                                    [this, properties, row] {
                                        SelectRow(*properties, row);
                                        Press(*properties, Qt::Key_Down, Qt::ControlModifier);
                                        for (int step = 0; step < 100 && SaveText() != saved; ++step)
                                            Press(*properties, Qt::Key_Up, Qt::ControlModifier);
                                    }});
            }
        }
    }

    // The page at the index reached with the toolbar's Next and Previous, as
    // a user steps to it; false where the program keeps the user on a page
    // before it.
    bool Reach(CPropertyPageInfo* page)
    {
        const std::vector<CPropertyPageInfo*>& pages = Frame().GetPages();
        const auto indexOf = [&pages](CPropertyPageInfo* each) {
            return std::find(pages.begin(), pages.end(), each) - pages.begin();
        };
        for (int steps = 0; Frame().GetCurrentPage() != page && steps < 200; ++steps) {
            CPropertyPageInfo* before = Frame().GetCurrentPage();
            ClickTool(indexOf(before) < indexOf(page) ? AppCommand::NextPage : AppCommand::PreviousPage);
            Idle();
            if (Frame().GetCurrentPage() == before)
                return false;
        }
        return Frame().GetCurrentPage() == page;
    }

    // Every page from the first to the last, each control changed and
    // changed back; then the page's changes that reach the file made all at
    // once, saved, and the file opened again.
    void WalkEveryPage(const char* what)
    {
        ShowPropertyPages();
        SaveAs(std::string(what) + ".ovl");
        ExpectMarked(false, "saved");
        int walked = 0;
        int reachingTheFile = 0;
        for (std::size_t index = 0; index < Frame().GetPages().size(); ++index) {
            CPropertyPageInfo* page = Frame().GetPages()[index];
            if (!page->IsAvailable())
                continue;
            if (!Reach(page))
                break;
            SCOPED_TRACE(page->GetTitle().c_str());
            std::vector<std::size_t> changing;
            std::vector<Control> controls = ControlsOf(*page->GetWnd());
            for (std::size_t at = 0; at < controls.size(); ++at) {
                const Control& control = controls[at];
                control.change();
                const bool differs = SaveText() != saved;
                ExpectMarked(differs, control.name + " changed");
                control.changeBack();
                const bool stillDiffers = SaveText() != saved;
                ExpectMarked(stillDiffers, control.name + " changed back");
                // Some changes leave a trace their widget does not take back
                // (a tuner preset ticked keeps the one saved last): the mark
                // stays with them, and the walk goes on from them saved.
                if (stillDiffers) {
                    notTakenBack.push_back(control.name);
                    Save();
                }
                if (differs && !stillDiffers)
                    changing.push_back(at);
                ++walked;
                // A control may rebuild the page: the rest are found again.
                if (Frame().GetCurrentPage() != page)
                    break;
                if (at + 1 < controls.size() && ControlsOf(*page->GetWnd()).size() != controls.size()) {
                    controls = ControlsOf(*page->GetWnd());
                }
            }
            if (changing.empty())
                continue;
            reachingTheFile += static_cast<int>(changing.size());
            // Last to first: a change adds rows only after its own.
            for (auto at = changing.rbegin(); at != changing.rend(); ++at)
                if (*at < controls.size())
                    controls[*at].change();
            ExpectMarked(SaveText() != saved, page->GetTitle().c_str() + std::string(": every change"));
            Save();
            ExpectMarked(false, "saved");
            AnswerFileName(file);
            ClickMenu("FileMenu", "&Open...");
            Idle();
            EXPECT_EQ(SaveText(), saved) << "opened again";
            ExpectMarked(false, "opened again");
        }
        EXPECT_GT(walked, 20);
        EXPECT_GT(reachingTheFile, 5);
        std::cout << what << ": " << walked << " controls, " << reachingTheFile << " reach the file, "
                  << notTakenBack.size() << " not taken back by their widget\n";
        for (const std::string& name : notTakenBack)
            std::cout << "  " << name << "\n";
    }

    void Drop(CProductPalette& palette, const char* code, int x, int y)
    {
        const int row = FindRow(palette, CProductType::Find(code));
        ASSERT_GE(row, 0) << code;
        const Diagram::Box equipment = Canvas().GetEquipmentRect();
        DragRow(palette, row, QPoint(equipment.left + x, equipment.top + y));
        Idle();
    }

    fs::path file;
    std::string saved;  // the file last saved, as compared
    std::vector<std::string> notTakenBack;
};

TEST_F(RoadModifiedMark, TheReadmes9TV40)
{
    BuildThe9TV40();
    WalkEveryPage("9TV40");
}

TEST_F(RoadModifiedMark, AHovanWithADiscPlayerAndAFrontPair)
{
    Start();
    ClickTool(AppCommand::NextPage);
    Drop(Bar().GetControllerPalette(), "H2VN22", 300, 40);
    Drop(Bar().GetSourcePalette(), "CDP10", 40, 420);
    InsertFrontPair();
    WalkEveryPage("Hovan");
}

TEST_F(RoadModifiedMark, AControllerWithATuner)
{
    Start();
    ClickTool(AppCommand::NextPage);
    CProductPalette& palette = Bar().GetControllerPalette();
    const CProductType* tuner = nullptr;
    for (int row = 0; row < palette.GetRowCount() && !tuner; ++row)
        if (palette.GetRowType(row) && palette.GetRowType(row)->HasTuner())
            tuner = palette.GetRowType(row);
    ASSERT_NE(tuner, nullptr);
    Drop(palette, tuner->GetCode(), 300, 40);
    WalkEveryPage(tuner->GetCode());
}

TEST_F(RoadModifiedMark, AJultzWithAnIstrel)
{
    Start();
    ClickTool(AppCommand::NextPage);
    Drop(Bar().GetControllerPalette(), "JLT11", 300, 40);
    Drop(Bar().GetSourcePalette(), "IST40", 40, 420);
    WalkEveryPage("Jultz");
}

// The source ticked on the Sources page is a change a save writes: the
// program asks before it closes.
TEST_F(RoadModifiedMark, ClosingAfterASourceTickedAsksToSave)
{
    BuildThe9TV40();
    SaveAs("ticked.ovl");
    ShowPropertyPages();
    CProduct* controller = SystemProducts().front();
    auto& sources = GoTo<CLogicalConnectionsView>(
        [controller](CLogicalConnectionsView& view) { return view.GetOwner() == controller; });
    CPexilList& keys = *sources.GetKeyList();
    int aux = -1;
    for (int row = 0; row < keys.GetRowCount(); ++row)
        if (keys.GetCellText(row, 0) == "Aux")
            aux = row;
    ASSERT_GE(aux, 0);
    ASSERT_FALSE(keys.GetItemCheck(aux));
    SelectRow(keys, aux);
    Press(keys, Qt::Key_Space);
    ASSERT_TRUE(keys.GetItemCheck(aux));
    ExpectMarked(true, "Aux ticked");
    TakeAsked();
    OnMessage(QString(), MFCUtil::IDCANCEL);
    ClickMenu("FileMenu", "E&xit");
    const std::vector<std::string> asked = TakeAsked();
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(),
                            [](const std::string& line) { return line.find("Save changes to ticked.ovl?") != std::string::npos; }))
        << ::testing::PrintToString(asked);
    EXPECT_TRUE(Frame().isVisible()) << "Cancel keeps the program";
}

// A legend renamed through the Rename Source dialog with blanks of its own
// (before it, after it, two inside) is saved as typed and comes back so:
// opened again, its row shows it and a save writes the same bytes.
TEST_F(RoadModifiedMark, ALegendRenamedWithBlanksComesBackAsTyped)
{
    BuildThe9TV40();
    SaveAs("legends.ovl");
    ShowPropertyPages();
    CProduct* controller = SystemProducts().front();
    const auto sourcesPage = [&controller](CLogicalConnectionsView& view) { return view.GetOwner() == controller; };
    for (const QString& legend : {QStringLiteral(" C D"), QStringLiteral("C D "), QStringLiteral(" CD "),
                                 QStringLiteral("C  D")}) {
        SCOPED_TRACE(legend.toStdString());
        CPexilList& keys = *GoTo<CLogicalConnectionsView>(sourcesPage).GetKeyList();
        // The disc player's key, CD, is the first row.
        OnDialog<CProductRenameDialog>(
            [&legend](CProductRenameDialog& dialog) {
                Type(*dialog.GetLegendEdit(), legend);
                if (dialog.isVisible())
                    ClickId(dialog, MFCUtil::IDOK);
            },
            true);
        QTest::mouseDClick(keys.viewport(), Qt::LeftButton, {}, keys.GetCellRect(0, 0).center());
        Idle();
        ASSERT_EQ(keys.GetCellText(0, 0).c_str(), legend.toStdString());
        ExpectMarked(true, "renamed");
        Save();
        AnswerFileName(file);
        ClickMenu("FileMenu", "&Open...");
        Idle();
        EXPECT_EQ(SaveText(), saved) << "opened again";
        ExpectMarked(false, "opened again");
        controller = SystemProducts().front();
        EXPECT_EQ(GoTo<CLogicalConnectionsView>(sourcesPage).GetKeyList()->GetCellText(0, 0).c_str(),
                  legend.toStdString());
    }
}

// A product dropped and taken out again as its Connection Wizard is closed
// leaves the file as it was saved: no mark.
TEST_F(RoadModifiedMark, AnInsertionWhoseWizardWasClosedLeavesNoMark)
{
    BuildThe9TV40();
    SaveAs("closed.ovl");
    const std::size_t products = SystemProducts().size();
    OnDialog<CConnectSheet>([](CConnectSheet&) {});  // closed
    Drop(Bar().GetSourcePalette(), "CDP10", 40, 300);
    EXPECT_EQ(SystemProducts().size(), products) << ::testing::PrintToString(TakeAsked());
    EXPECT_EQ(SaveText(), saved);
    ExpectMarked(false, "the wizard closed");
}

}  // namespace
}  // namespace Road::ModifiedMark
