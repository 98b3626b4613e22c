// The system a controller keeps with its settings, as a user builds it and
// the controller gives it back: a 9KL40 on its line with an FM tuner on one
// of its keys, linked only by the control bus (the Connection Wizard finished
// without links), and a front pair of Brenna loudspeakers. Store, Reset to a
// type from the controller's Properties window, Store again and Fetch: every
// run completes and the system fetched has the products and links the first
// store kept. The fetch that follows the reset reads the controller's source
// inputs, one of which names an HDMI input for the tuner's key: the tuner's
// connectors are fixed, so it gets no HDMI output (which no document keeps).
// And the fetch a controller's insertion offers, stopped as it reads the
// settings: the system goes back as it was, in new products, the controller
// being inserted with it, and the program goes on with that controller.

#include "RoadSteps.h"

#include "app/AppCommands.h"
#include "app/MainFrame.h"
#include "comms/MaintenanceData.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "ui/operations/FetchDialog.h"
#include "ui/operations/ResetTypeDialog.h"
#include "ui/operations/StoreDialog.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/productspage/insert/InsertSpeakerDialog.h"
#include "ui/properties/ProductPropertiesSheet.h"
#include "ui/properties/TypesPages.h"
#include "support/StopMoment.h"
#include "uiframework/core/WindowUtil.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Road {
namespace {

class RoadStoredSystem : public RoadSteps {
protected:
    // The controller is the one product on the line: no cable to move.
    void BeforeStart(COrletDialog&) override {}
    // "Reset to this Type..." on the controller's last type, from its
    // Properties window opened from its menu on the diagram.
    Operation ResetToTheLastType()
    {
        const std::size_t before = operations.size();
        InPropertiesWindow(*SystemProducts().front(), [&](CProductPropertiesSheet& sheet) {
            for (int index = 0; index < sheet.GetPageCount(); ++index)
                if (auto* page = dynamic_cast<CTypesPage*>(sheet.GetPage(index))) {
                    ASSERT_TRUE(sheet.SetActivePage(index));
                    CTypesList& list = *page->GetList();
                    ASSERT_GT(list.GetRowCount(), 0);
                    OnDialog<CResetTypeDialog>([this](CResetTypeDialog& dialog) { RunOperation(dialog); }, true);
                    Road::ChooseFromMenu(*list.viewport(), list.GetCellRect(list.GetRowCount() - 1, 0).center(),
                                         QStringLiteral("Re&set to this Type..."));
                }
            QTest::keyClick(&sheet, Qt::Key_Escape);
        });
        EXPECT_EQ(operations.size(), before + 1);
        return operations.size() > before ? operations.back() : Operation{};
    }
    static bool Says(const Operation& operation, const std::string& part)
    {
        return std::any_of(operation.status.begin(), operation.status.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }
};

}  // namespace

TEST_F(RoadStoredSystem, StoreResetStoreAndFetchGiveBackTheSystemTheControllerKept)
{
    controller = std::make_unique<ControllerOnLine>("9KL40");
    Start();
    AcceptInsertionDialogs();
    FinishWizardsEarly();
    OnDialog<CInsertDSPStyleChoiceDialog>([](QWidget& shown) { ClickId(shown, MFCUtil::IDOK); });
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    if (Frame().GetCurrentPage() != &ProductsPart().GetPage())
        ClickTool(AppCommand::NextPage);
    const Diagram::Box equipment = Canvas().GetEquipmentRect();
    DragRow(Bar().GetControllerPalette(), FindRow(Bar().GetControllerPalette(), CProductType::Find("9KL40")),
            QPoint((equipment.left + equipment.right) / 2, equipment.top + 60));
    DragRow(Bar().GetSourcePalette(), FindRow(Bar().GetSourcePalette(), CProductType::Find("FMT1")),
            QPoint(equipment.left + 40, equipment.bottom - 60));
    ASSERT_EQ(SystemProducts().size(), 2u) << ::testing::PrintToString(TakeAsked());
    InsertSpeakers(kFrontPair, QStringLiteral("Brenna"));
    // The controller lists the cards it was built with.
    TellControllerItsCards();

    OnMessage("Store to Product", MFCUtil::IDNO);
    const Operation firstStore = RunFromTheToolbar<CStoreDialog>(AppCommand::Store);
    ASSERT_EQ(firstStore.completedRuns, 1) << ::testing::PrintToString(firstStore.status);
    controller->TakeUpSettings();
    const SystemImage stored = CurrentSystem(false);

    const Operation reset = ResetToTheLastType();
    EXPECT_EQ(reset.completedRuns, 1) << ::testing::PrintToString(reset.status);
    const Operation secondStore = RunFromTheToolbar<CStoreDialog>(AppCommand::Store);
    EXPECT_EQ(secondStore.completedRuns, 1) << ::testing::PrintToString(secondStore.status);
    controller->TakeUpSettings();
    const Operation fetch = RunFromTheToolbar<CFetchDialog>(AppCommand::Fetch);
    EXPECT_EQ(fetch.completedRuns, 1) << ::testing::PrintToString(fetch.status);
    EXPECT_FALSE(Says(fetch, "the document has no such connector")) << ::testing::PrintToString(fetch.status);

    const SystemImage fetched = CurrentSystem(false);
    EXPECT_EQ(fetched.products, stored.products);
    EXPECT_EQ(fetched.links, stored.links);
}

TEST_F(RoadStoredSystem, AFetchStoppedAsTheControllerIsInsertedPutsTheSystemBackWithTheController)
{
    controller = std::make_unique<ControllerOnLine>("9TV40");
    Start();
    FinishWizardsEarly();
    if (Frame().GetCurrentPage() != &ProductsPart().GetPage())
        ClickTool(AppCommand::NextPage);
    // The fetch the insertion offers, stopped as it reads the settings.
    TestSupport::StopMoment moment;
    const int settings = int(Maintenance::FindArea(2)->code);
    controller->Loader().OnRead([&](int area, std::uint32_t offset) {
        if (area == settings && offset == 0)
            moment.Hold();
    });
    OnMessage("Fetch from Product", MFCUtil::IDYES);
    Operation fetch;
    OnDialog<CFetchDialog>([&](CFetchDialog& dialog) { fetch = RunStopped(dialog, moment); }, true);
    const Diagram::Box equipment = Canvas().GetEquipmentRect();
    DragRow(Bar().GetControllerPalette(), FindRow(Bar().GetControllerPalette(), CProductType::Find("9TV40")),
            QPoint((equipment.left + equipment.right) / 2, equipment.top + 60));
    Idle();
    controller->Loader().OnRead(nullptr);
    ASSERT_TRUE(moment.reached);
    EXPECT_EQ(fetch.completedRuns, 0) << ::testing::PrintToString(fetch.status);

    // The controller put back stands on the diagram, its Properties window
    // opens from its menu there and closes.
    ASSERT_EQ(SystemProducts().size(), 1u);
    CProduct* tavin = SystemProducts().front();
    EXPECT_EQ(tavin->GetProductType(), CProductType::Find("9TV40"));
    InPropertiesWindow(*tavin, [](CProductPropertiesSheet& sheet) { QTest::keyClick(&sheet, Qt::Key_Escape); });
}

}  // namespace Road
