// The loudspeakers calibrated with the controller: the calibration page's
// Start stores the settings and puts the controller into calibration mode,
// the remote's keys go from the page's buttons and the PC's keyboard, the
// controller's display line shows on the page, Exit resets the controller
// and the settings are fetched back.

#include "RoadSteps.h"

#include "products/CalibratingController.h"

#include "app/AppCommands.h"
#include "app/MainFrame.h"
#include "comms/MaintenanceData.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "ui/editors/SpeakerCalibrationStoreCtrl.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/status/StatusListBox.h"
#include "uicheck/CellStates.h"
#include "uicheck/WaitUntil.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdint>

namespace Road {

std::vector<std::string> StatusLines(MFCUtil::CAsyncOpDialog& dialog)
{
    std::vector<std::string> lines;
    if (const MFCUtil::CScrollableStatic* pane = dialog.GetStatusPane())
        for (int index = 0; index < pane->GetStatusList().GetLineCount(); ++index)
            lines.push_back(pane->GetStatusList().GetLine(index).text.c_str());
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

namespace {

// A controller that entered calibration mode through its stored "Calibration
// mode" item clears the item as it leaves: its bits go back to 0 in the
// current settings, where the last write of the settings image into the
// settings memory put them.
void LeaveStoredCalibrationMode(CProduct& product, TestSupport::BootLoader& loader)
{
    CItem* mode = product.GetItem("Calibration mode");
    if (!mode || mode->GetAddressCount() == 0)
        return;
    const auto little = [](const std::vector<unsigned char>& bytes, std::size_t at) {
        return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
               std::uint32_t{bytes[at + 3]} << 24;
    };
    int area = -1;
    std::uint32_t offset = 0;
    for (const TestSupport::BootLoader::Command& command : loader.Commands())
        if (command.number == 9 && command.arguments.size() >= 10 &&
            (command.arguments[0] | command.arguments[1] << 8) == Maintenance::FindArea(2)->code &&
            little(command.arguments, 6) == product.GetImage().size()) {
            area = command.arguments[0] | command.arguments[1] << 8;
            offset = little(command.arguments, 2);
        }
    ASSERT_GE(area, 0) << "no write of the settings image";
    std::vector<unsigned char> memory = loader.Memory(area);
    const CItem::Address address = mode->GetAddress(0);
    for (int bit = address.bit; bit < address.bit + address.length; ++bit) {
        const std::size_t at = offset + static_cast<std::size_t>(address.byte + bit / 8);
        ASSERT_LT(at, memory.size());
        memory[at] = static_cast<unsigned char>(memory[at] & ~(1u << (bit % 8)));
    }
    loader.SetMemory(area, std::move(memory));
}

}  // namespace

void RoadSteps::Calibrate()
{
    using Page = CSpeakerCalibrationStoreCtrl;
    CalibratingController calibrating(controller->Simulated());
    CProduct* product = SystemProducts().front();
    const std::string name = product->GetDefaultName().c_str();
    const SystemImage before = CurrentSystem(true);
    const std::size_t commandsBefore = calibrating.Commands().size();

    Page& page = GoTo<Page>();
    ASSERT_TRUE(page.IsAvailable());
    ASSERT_FALSE(page.GetExitButton()->isVisible());
    CableAsAsked(page);
    Click(page.GetStartButton());
    const auto keysShown = [&] { return page.GetExitButton()->isVisible() && page.GetKey(Page::IDC_MENU_UP)->isEnabled(); };
    ASSERT_TRUE(UiCheck::WaitUntil(keysShown, 60000)) << ::testing::PrintToString(StatusLines(page));
    EXPECT_TRUE(Has(StatusLines(page), "Storing...")) << ::testing::PrintToString(StatusLines(page));

    // A key from the page's buttons, the rest from the PC's keyboard: the
    // display line follows the controller.
    Click(page.GetKey(Page::IDC_MENU_DOWN));
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Backspace, Qt::Key_Return})
        QTest::keyClick(&page, key);
    const QString display = QString::fromStdString(CalibratingController::DisplayAfter({"MM", "MR", "MR", "RT", "EN"}));
    ASSERT_NE(page.GetDisplayLine(), nullptr);
    EXPECT_TRUE(UiCheck::WaitUntil([&] { return page.GetDisplayLine()->text() == display; }, 20000))
        << page.GetDisplayLine()->text().toStdString();

    // Exit: the controller resets, and its settings come back.
    LeaveStoredCalibrationMode(*product, controller->Loader());
    Click(page.GetExitButton());
    EXPECT_TRUE(UiCheck::WaitUntil([&] { return !page.IsRunning() && !page.HasWorker(); }, 60000));
    Idle();
    std::vector<std::string> keys;
    const std::vector<std::string> commands = calibrating.Commands();
    for (auto command = commands.begin() + static_cast<std::ptrdiff_t>(commandsBefore); command != commands.end(); ++command)
        if (command->size() == 2 && (command->front() == 'M' || *command == "EN" || *command == "RT" || *command == "SB"))
            keys.push_back(*command);
    EXPECT_EQ(keys, (std::vector<std::string>{"MM", "MR", "MR", "RT", "EN", "SB"}));
    const std::vector<std::string> lines = StatusLines(page);
    EXPECT_TRUE(Has(lines, "Please wait for the Orvane " + name + " to reset...")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, "Fetching current settings...")) << ::testing::PrintToString(lines);
    EXPECT_EQ(page.GetCompletedRuns(), 1) << ::testing::PrintToString(lines);

    // The keys on the run's lines, as a reader going over them has them; the
    // page left by Next: none of its lines reads shown or focused any more.
    MFCUtil::CStatusListBox& status = page.GetStatusPane()->GetStatusList();
    status.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(status.hasFocus());
    ASSERT_TRUE(status.currentIndex().isValid());
    ClickTool(AppCommand::NextPage);
    Idle();
    ASSERT_NE(Frame().GetCurrentPage(), static_cast<CPropertyPageInfo*>(&page));
    EXPECT_EQ(UiCheck::CellStateFaults(Frame()), std::vector<std::string>{});

    // The fetch brings back the system and the settings the calibration stored.
    const SystemImage after = CurrentSystem(true);
    EXPECT_EQ(after.products, before.products);
    EXPECT_EQ(after.links, before.links);
    EXPECT_EQ(Differences(before, after), std::vector<std::string>{});
}

}  // namespace Road
