// The resource bar's width as the user meets it, at 1x and at 2x: after a
// start with a file on the command line, File > New, File > Open, a fetch
// from the controller into an empty document and a product dropped on the
// diagram, every palette shows each of its names whole when its tab is
// chosen, and the width kept for the next start cuts none of them.

#include "RoadFixture.h"

#include "app/AppCommands.h"
#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "foundation/Settings.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "ui/operations/FetchDialog.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "uiframework/core/StandardIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Road {
namespace {

class RoadResourceBar : public RoadTest {
protected:
    void TearDown() override
    {
        RoadTest::TearDown();
        unsetenv("QT_SCALE_FACTOR");
    }

    // Chooses each tab in turn with the mouse, as the user looks through
    // the palettes, and checks that its names show whole.
    void ExpectEveryNameWhole(const std::string& state)
    {
        Idle();
        CResourceBar& bar = Bar();
        ASSERT_GT(bar.count(), 0) << state;
        for (int tab = 0; tab < bar.count(); ++tab) {
            QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(tab).center());
            Idle();
            CProductPalette* palette = bar.GetCurrentPalette();
            ASSERT_NE(palette, nullptr);
            const std::string where = state + ", " + bar.tabText(tab).toStdString();
            ASSERT_EQ(palette, bar.GetTabPalette(tab)) << where;
            int columns = 0;
            for (int column = 0; column < palette->GetColumnCount(); ++column) {
                columns += palette->columnWidth(column);
                // What the list's own drawing needs for the widest entry.
                const int needed = static_cast<QAbstractItemView*>(palette)->sizeHintForColumn(column);
                EXPECT_LE(needed, palette->columnWidth(column)) << where << ", column " << column;
            }
            EXPECT_LE(columns, palette->viewport()->width()) << where;
            EXPECT_FALSE(palette->horizontalScrollBar()->isVisible()) << where;
        }
    }

    void Walk(const char* scale)
    {
        setenv("QT_SCALE_FACTOR", scale, 1);
        controller = std::make_unique<ControllerOnLine>("9TV40");
        const std::filesystem::path sample = sandbox / "lounge.ovl";
        std::filesystem::copy_file(DOCUMENT_SAMPLE, sample, std::filesystem::copy_options::overwrite_existing);
        Start({sample.string()});
        ASSERT_TRUE(Frame().ShowPage(&ProductsPart().GetPage(), true));
        ExpectEveryNameWhole("opened from the command line");

        // The document's changes are not what this walk is about: no
        // question to save them.
        App().GetDocument()->SetModifiedFlag(false);
        ClickMenu("FileMenu", "&New");
        ExpectEveryNameWhole("New");

        AnswerFileName(sample);
        ClickMenu("FileMenu", "&Open...");
        ASSERT_FALSE(SystemProducts().empty());
        ExpectEveryNameWhole("File > Open");

        // The wizard that follows a drop is gone through to its end.
        OnDialog<CConnectSheet>([](CConnectSheet& sheet) {
            // On to Finish: closing the wizard would take the source out again.
            for (int page = 0; page < 4 && sheet.isVisible(); ++page) {
                QAbstractButton* finish = sheet.GetWizardButton(MFCUtil::ID_WIZFINISH);
                if (finish && finish->isVisible() && finish->isEnabled()) {
                    Click(finish);
                    break;
                }
                Click(sheet.GetWizardButton(MFCUtil::ID_WIZNEXT));
            }
        });
        // Where the system has no free input for it, the source stays unconnected.
        OnMessage("No Connections Made", MFCUtil::IDYES);
        const size_t products = SystemProducts().size();
        CProductPalette& sources = Bar().GetSourcePalette();
        const int player = FindRow(sources, CProductType::Find("CDP10"));
        ASSERT_GE(player, 0);
        const Diagram::Box equipment = Canvas().GetEquipmentRect();
        DragRow(sources, player, QPoint(equipment.left + 40, equipment.bottom - 60));
        ASSERT_EQ(SystemProducts().size(), products + 1) << ::testing::PrintToString(TakeAsked());
        ExpectEveryNameWhole("a source dropped");

        App().GetDocument()->SetModifiedFlag(false);
        ClickMenu("FileMenu", "&New");
        OnDialog<CFetchDialog>([this](QWidget& dialog) { RunOperation(dialog); });
        OnMessage("Fetch from Product", MFCUtil::IDNO);
        ClickTool(AppCommand::Fetch);
        ASSERT_FALSE(SystemProducts().empty()) << "the fetch brings the controller";
        ExpectEveryNameWhole("Fetch");

        // Quit without saving the fetched system.
        const int kept = Bar().width();
        OnMessage("Configuration Incomplete", MFCUtil::IDOK);
        OnMessage(QString(), MFCUtil::IDNO);
        Quit();
        WinUtil::CStaticObject::SetProgramName("Configuration Program");
        EXPECT_GE(WinUtil::_CStatic<int>::Get("View", "ProductSplit", 0), kept)
            << "the width kept for the next start";
    }
};

TEST_F(RoadResourceBar, EveryNameShowsWholeAt1x)
{
    Walk("1");
}

TEST_F(RoadResourceBar, EveryNameShowsWholeAt2x)
{
    Walk("2");
}

}  // namespace
}  // namespace Road
