// The controller's Types page through the whole program: the system built on
// the diagram, stored and saved; the controller on its line holding two user
// types and a serial number that was never set ("00000000"). File > Fetch,
// stopped at each read it makes, then the page opened from the controller's
// menu and its own Refresh run in its own window. The page shows what the
// program has read of the controller: after the stopped Fetch, the types it
// read, or the request to refresh when it read none; and the moment the
// Refresh's window has closed, the types the Refresh read, without the user
// turning to another page and back.

#include "RoadSteps.h"
#include "RunLineMoments.h"

#include "app/AppCommands.h"
#include "comms/MaintenanceData.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/ProductWatch.h"
#include "model/products/ProductType.h"
#include "model/system/Connection.h"
#include "model/system/InteractiveConnection.h"
#include "model/products/SystemState.h"
#include "model/products/Typeable.h"
#include "support/StopMoment.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/core/Text.h"
#include "ui/operations/FetchDialog.h"
#include "ui/operations/ResetTypeDialog.h"
#include "ui/operations/StoreDialog.h"
#include "ui/operations/TypeOperationDialogs.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/insert/InsertSourceDialog.h"
#include "ui/productspage/WndProduct.h"
#include "ui/properties/ProductPropertiesSheet.h"
#include "ui/properties/TypesPages.h"
#include "uicheck/WaitUntil.h"
#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/WindowUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Road {
namespace {

using TestSupport::StopMoment;

// What the controller holds: the user types from 6 on with the names of the
// documents stored with them, the type in use and its serial number.
const std::vector<std::pair<std::string, std::string>> kHeldTypes{{"Film", "film.ovl"}, {"Music", "music.ovl"}};
constexpr int kTypeInUse = 7;
constexpr const char* kUnsetSerial = "00000000";

constexpr const char* kShowsTypes = "This page shows the types stored in the product.";
constexpr const char* kAsksForRefresh =
    "Information is unavailable because you have not yet fetched or stored. Click the Refresh button to read the "
    "information from the product now.";

using Rows = std::vector<std::string>;

class RoadTypesPage : public RoadSteps {
public:
    // A run's ending: whole; by its Stop and Yes; by its close box and Yes;
    // by its close box whose question stands until the run has ended.
    enum class Ending { Whole, Stopped, Closed, ClosedLate };

protected:
    // The controller's memory takes the types: the directory's count and
    // names, the header's document names, and the settings' type in use and
    // serial number.
    void HoldTypes(const CTypeable& layout)
    {
        const int flash = int(Maintenance::FindArea(0)->code);
        const int settings = int(Maintenance::FindArea(2)->code);
        std::vector<unsigned char> memory = controller->Loader().Memory(flash);
        ASSERT_GT(memory.size(), std::size_t(layout.GetFDIAddress() + CTypeable::fdiHeaderSize));
        unsigned char* directory = memory.data() + CTypeable::GetDirectoryAddress();
        directory[8] = static_cast<unsigned char>(kHeldTypes.size());  // the stored count
        for (std::size_t index = 0; index < kHeldTypes.size(); ++index) {
            // A type's name is 16 bytes from directory byte 128 on; its
            // document's name bytes 10 on of its header entry (user type
            // 6 + n: entry n + 1, of 39 bytes).
            StringToFixedField(directory + 128 + index * CTypeable::typeNameWidth, CTypeable::typeNameWidth,
                               kHeldTypes[index].first.c_str());
            unsigned char* entry = memory.data() + layout.GetFDIAddress() + (index + 1) * CTypeable::fdiEntrySize;
            StringToFixedField(entry + 10, CTypeable::documentNameWidth, kHeldTypes[index].second.c_str());
        }
        controller->Loader().SetMemory(flash, std::move(memory));
        std::vector<unsigned char> image = controller->Loader().Memory(settings);
        image.resize(std::max<std::size_t>(image.size(), 0x10000), 0);
        image[CTypeable::typeInUseOffset] = kTypeInUse;
        std::memcpy(image.data() + CTypeable::serialNumberOffset, kUnsetSerial, 8);
        controller->Loader().SetMemory(settings, std::move(image));
    }
    // The user-type rows the page shows for what the controller holds.
    static Rows HeldRows()
    {
        Rows rows;
        for (std::size_t index = 0; index < kHeldTypes.size(); ++index)
            rows.push_back(kHeldTypes[index].first + "|" + kHeldTypes[index].second + "|" +
                           (int(index) + CTypeable::firstUserType == kTypeInUse ? "In use" : ""));
        return rows;
    }
    // What the page shows: its text, and the user-type rows of its list
    // while the list shows.
    static std::pair<std::string, Rows> Shown(CTypesPage& page, const CProduct& product)
    {
        const auto* text = qobject_cast<QLabel*>(MFCUtil::GetDlgItem(&page, CTypesPage::IDC_TEXT));
        CTypesList& list = *page.GetList();
        Rows rows;
        for (int row = product.GetProductType()->GetFamily(); list.isVisible() && row < list.GetRowCount(); ++row)
            rows.push_back(std::string(list.GetCellText(row, 0).c_str()) + "|" + list.GetCellText(row, 1).c_str() +
                           "|" + list.GetCellText(row, 2).c_str());
        return {text ? text->text().toStdString() : std::string(), rows};
    }
    // The program started with the controller on its line, the small system
    // built and stored into it whole.
    void StoreTheSmallSystem()
    {
        controller = std::make_unique<ControllerOnLine>("9TV40");
        Start();
        OnMessage("Fetch from Product", MFCUtil::IDNO);
        BuildSmallSystem();
        ASSERT_FALSE(HasFatalFailure());
        OnMessage("Store to Product", MFCUtil::IDNO);
        OnDialog<CStoreDialog>([this](QWidget& dialog) { RunOperation(dialog); }, true);
        ClickTool(AppCommand::Store);
        ASSERT_EQ(operations.size(), 1u);
        ASSERT_EQ(operations.back().completedRuns, 1) << ::testing::PrintToString(operations.back().status);
        controller->TakeUpSettings();
    }
    // The controller's Properties window, opened from its window's menu on
    // Shows the sheet's Types page; null when the sheet has none.
    static CTypesPage* TurnToTheTypesPage(CProductPropertiesSheet& sheet)
    {
        for (int index = 0; index < sheet.GetPageCount(); ++index) {
            if (auto* page = dynamic_cast<CTypesPage*>(sheet.GetPage(index))) {
                EXPECT_TRUE(sheet.SetActivePage(index));
                return page;
            }
        }
        return nullptr;
    }

    // the diagram on its Types page; the fill acts in it.
    void InThePropertiesWindow(const std::function<void(CProductPropertiesSheet&, CTypesPage&)>& fill)
    {
        InPropertiesWindow(*SystemProducts().front(), [&](CProductPropertiesSheet& sheet) {
            CTypesPage* page = TurnToTheTypesPage(sheet);
            ASSERT_NE(page, nullptr);
            fill(sheet, *page);
        });
    }
    // "Reset to this Type..." on the page's row of factory type 1; the run
    // acts in the reset's window as the user does.
    void ResetToType(CTypesPage& page, const std::function<void(CResetTypeDialog&)>& run)
    {
        CTypesList& list = *page.GetList();
        int row = 0;
        while (row < list.GetRowCount() && list.GetRowType(row) != 1)
            ++row;
        ASSERT_LT(row, list.GetRowCount());
        bool ran = false;
        OnDialog<CResetTypeDialog>([&](CResetTypeDialog& dialog) {
            ran = true;
            run(dialog);
        }, true);
        ChooseFromMenu(*list.viewport(), list.GetCellRect(row, 0).center(), QStringLiteral("Re&set to this Type..."));
        EXPECT_TRUE(ran);
    }
    // The reset's run from its Start, whole or stopped at the moment (Stop,
    // or the close box and Yes); the window closed once its worker has gone.

    static void RunTheReset(CResetTypeDialog& dialog, Ending ending, StopMoment& moment)
    {
        ClickId(dialog, MFCUtil::CAsyncOpDialog::IDC_START);
        if (ending == Ending::Closed) {
            moment.Reach(dialog);
            MFCUtil::CResponder& responder = MFCUtil::CResponder::Instance();
            responder.ScriptResult(MFCUtil::IDYES);  // "Are you sure ...?"
            responder.ScriptResult(MFCUtil::IDOK);   // what the stop left
            dialog.close();
        } else if (ending == Ending::Stopped) {
            moment.Stop(dialog);
        }
        EXPECT_TRUE(UiCheck::WaitUntil([&] { return !dialog.IsRunning() && !dialog.HasWorker(); }, 120000));
        EXPECT_EQ(dialog.GetCompletedRuns(), ending == Ending::Whole ? 1 : 0)
            << ::testing::PrintToString(StatusLines(dialog));
        if (dialog.isVisible())
            QTest::keyClick(&dialog, Qt::Key_Escape);
    }
    // File > Save As into the file; "Save changes to ...?" is answered No
    // from then on, as a document is opened over a changed one.
    void SaveTheSystemAs(const std::filesystem::path& file)
    {
        AnswerFileName(file);
        ClickMenu("FileMenu", "Save &As...");
        ASSERT_TRUE(std::filesystem::exists(file));
        OnMessage("", MFCUtil::IDNO);
    }
    // A source of another make without a key, from the Insert menu: its
    // links ask how the controller's input is to be set up (the one the
    // wizard makes as it is inserted is left as it is); "Configure
    // Connection" is answered Yes from then on.
    void InsertKeylessSource()
    {
        OnMessage("Configure Connection", MFCUtil::IDNO);
        OnDialog<CInsertSourceDialog>([](CInsertSourceDialog& dialog) {
            auto* templates = qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(&dialog, CInsertSourceDialog::IDC_TEMPLATE));
            auto* keys = qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(&dialog, CInsertSourceDialog::IDC_KEY));
            ASSERT_TRUE(templates && keys);
            // The first template with a coax output, which the controller's
            // digital inputs take.
            constexpr int kCoaxBit = 2;
            templates->setFocus();
            QTest::keyClick(templates, Qt::Key_Home);
            for (int step = 0; step < templates->count() && dialog.GetConnectionList().GetCount(kCoaxBit, false) == 0;
                 ++step)
                QTest::keyClick(templates, Qt::Key_Down);
            ASSERT_GT(dialog.GetConnectionList().GetCount(kCoaxBit, false), 0);
            keys->setFocus();
            QTest::keyClick(keys, Qt::Key_Home);
            ASSERT_EQ(keys->currentText(), QStringLiteral("<none>"));
            ClickId(dialog, MFCUtil::IDOK);
        }, true);
        ClickMenu("InsertMenu", "O&ther Source...");
        OnMessage("Configure Connection", MFCUtil::IDYES);
    }
    // The system as it stands now; after every put-back it is found anew.
    static CProduct* KeylessSource()
    {
        for (CProduct* product : SystemProducts())
            if (product->GetProductType() == CProductType::GetDefault())
                return product;
        return nullptr;
    }
    // A free input of the controller that takes the connector.
    static CConnection* FreeInputFor(const CConnection* from)
    {
        for (CConnection* c : SystemProducts().front()->GetConnections())
            if (from && c->IsInput() && !c->IsConnected() && c->IsShownInDiagram() &&
                from->IsCompatibleWith(c, true, false))
                return c;
        return nullptr;
    }
    // The source's output the links start from: the first that one of the
    // controller's free inputs takes.
    static CConnection* SourceOutput()
    {
        if (CProduct* source = KeylessSource())
            for (CConnection* c : source->GetConnections())
                if (c->IsOutput() && !c->IsComms() && c->IsShownInDiagram() && FreeInputFor(c))
                    return c;
        return nullptr;
    }
    // File > Fetch, stopped when the controller is asked for its read
    // (counted from 1) or, without one, run to its end; the run's lines.
    Operation Fetch(int stopAtRead, std::vector<std::pair<int, std::uint32_t>>* reads = nullptr)
    {
        StopMoment moment;
        int count = 0;
        controller->Loader().OnRead([&](int area, std::uint32_t offset) {
            if (reads)
                reads->push_back({area, offset});
            if (++count == stopAtRead)
                moment.Hold();
        });
        Operation fetch;
        OnDialog<CFetchDialog>([&](CFetchDialog& dialog) {
            CableAsAsked(dialog);
            if (!stopAtRead) {
                fetch = RunOperation(dialog);
                return;
            }
            fetch = RunStopped(dialog, moment);
        }, true);
        ClickTool(AppCommand::Fetch);
        controller->Loader().OnRead(nullptr);
        return fetch;
    }
};

}  // namespace

TEST_F(RoadTypesPage, AfterAStoppedFetchAndARefreshThePageShowsWhatTheControllerHolds)
{
    StoreTheSmallSystem();
    ASSERT_FALSE(HasFatalFailure());
    const std::filesystem::path saved = sandbox / "lounge.ovl";
    SaveTheSystemAs(saved);
    ASSERT_FALSE(HasFatalFailure());
    // The address is taken now: a Fetch puts new products in place of these.
    const CTypeable layout(SystemProducts().front());
    const std::uint32_t directoryHeader = std::uint32_t(layout.GetFDIAddress());
    HoldTypes(layout);
    ASSERT_FALSE(HasFatalFailure());

    // The reads of a whole Fetch, among them the type directory's header:
    // the directory is taken with it.
    std::vector<std::pair<int, std::uint32_t>> reads;
    ASSERT_EQ(Fetch(0, &reads).completedRuns, 1);
    const auto header = std::find(reads.begin(), reads.end(),
                                  std::pair{int(Maintenance::FindArea(0)->code), directoryHeader});
    ASSERT_NE(header, reads.end());
    const int headerRead = int(header - reads.begin()) + 1;
    ASSERT_LT(headerRead, int(reads.size()));

    for (int read = 1; read <= int(reads.size()); ++read) {
        SCOPED_TRACE(::testing::Message() << "the Fetch stopped at read " << read << " of " << reads.size());
        // The saved system, whose controller's types the program has not read.
        AnswerFileName(saved);
        ClickMenu("FileMenu", "&Open...");
        CProduct* tavin = SystemProducts().front();
        ASSERT_FALSE(dynamic_cast<CTypeable&>(*tavin).IsDirectoryRead());

        const Operation fetch = Fetch(read);
        EXPECT_EQ(fetch.completedRuns, 0) << ::testing::PrintToString(fetch.status);
        tavin = SystemProducts().front();
        InThePropertiesWindow([&](CProductPropertiesSheet& sheet, CTypesPage& shown) {
            CTypesPage* page = &shown;
            if (read > headerRead)
                EXPECT_EQ(Shown(*page, *tavin), std::pair(std::string(kShowsTypes), HeldRows()));
            else
                EXPECT_EQ(Shown(*page, *tavin), std::pair(std::string(kAsksForRefresh), Rows{}));

            Operation refresh;
            OnDialog<CRefreshTypeInfoDialog>([&](QWidget& dialog) { refresh = RunOperation(dialog); }, true);
            Click(qobject_cast<QPushButton*>(MFCUtil::GetDlgItem(page, CTypesPage::IDC_REFRESH)));
            ASSERT_FALSE(refresh.status.empty());
            EXPECT_EQ(refresh.status.back(), "Refresh completed successfully.");
            EXPECT_EQ(Shown(*page, *tavin), std::pair(std::string(kShowsTypes), HeldRows()))
                << "as the Refresh's window closed";
            const CItem* serial = tavin->GetItem("Serial number");
            ASSERT_NE(serial, nullptr);
            EXPECT_EQ(serial->GetText(), kUnsetSerial) << "the serial number the Refresh read";
            QTest::keyClick(&sheet, Qt::Key_Escape);
        });
        ASSERT_FALSE(HasFatalFailure());
    }
}

// The controller's Properties window from its menu on the diagram, Types, a
// type's row: "Reset to this Type...", Start, and the run stopped (with Stop,
// or the close box) during the fetch that follows the switch of type, Yes.
// The stopped fetch puts the system back as it was before it, in new
// products: the Properties window, which held the controller, closed as the
// controller went; the program goes on with the system put back: the new
// controller's Properties window opens and closes.
TEST_F(RoadTypesPage, AResetStoppedDuringItsFetchClosesThePropertiesWindowOfTheControllerItPutBack)
{
    StoreTheSmallSystem();
    ASSERT_FALSE(HasFatalFailure());

    // "Reset to this Type..." on the row of factory type 1, in the window's
    // run as the user runs it.
    const auto reset = [this](CTypesPage& page, const std::function<void(CResetTypeDialog&)>& run) {
        ResetToType(page, run);
    };

    // A whole reset first: the reads of the controller it makes.
    int reads = 0;
    controller->Loader().OnRead([&](int, std::uint32_t) { ++reads; });
    InThePropertiesWindow([&](CProductPropertiesSheet& sheet, CTypesPage& page) {
        reset(page, [&](CResetTypeDialog& dialog) {
            // The controller is the one product on the line: a reset shows
            // no prompt to move the cable.
            ClickId(dialog, MFCUtil::CAsyncOpDialog::IDC_START);
            EXPECT_TRUE(UiCheck::WaitUntil([&] { return !dialog.IsRunning() && !dialog.HasWorker(); }, 120000));
            EXPECT_EQ(dialog.GetCompletedRuns(), 1) << ::testing::PrintToString(StatusLines(dialog));
            if (dialog.isVisible())
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        EXPECT_TRUE(sheet.isVisible()) << "the controller is still there";
        QTest::keyClick(&sheet, Qt::Key_Escape);
    });
    controller->Loader().OnRead(nullptr);
    ASSERT_FALSE(HasFailure());
    ASSERT_GT(reads, 1);

    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "the close box" : "Stop");
        // Stopped at the last read of the fetch.
        StopMoment moment;
        int count = 0;
        controller->Loader().OnRead([&](int, std::uint32_t) {
            if (++count == reads)
                moment.Hold();
        });
        const CProductWatch before(SystemProducts().front());
        bool closedWithIt = false;
        InThePropertiesWindow([&](CProductPropertiesSheet& sheet, CTypesPage& page) {
            reset(page, [&](CResetTypeDialog& dialog) {
                ClickId(dialog, MFCUtil::CAsyncOpDialog::IDC_START);
                if (closed) {
                    moment.Reach(dialog);
                    MFCUtil::CResponder& responder = MFCUtil::CResponder::Instance();
                    responder.ScriptResult(MFCUtil::IDYES);  // "Are you sure ...?"
                    // The switch of type the product took goes with the window's
                    // lines: a box tells it.
                    responder.ScriptResult(MFCUtil::IDOK);
                    const std::size_t askedBefore = responder.Asked().size();
                    dialog.close();
                    const auto& asked = responder.Asked();
                    ASSERT_EQ(asked.size(), askedBefore + 2);
                    EXPECT_EQ(asked.back().type & MFCUtil::MB_ICONMASK, MFCUtil::MB_ICONWARNING);
                    EXPECT_TRUE(asked.back().text.startsWith(QStringLiteral("The product now runs ")))
                        << asked.back().text.toStdString();
                } else {
                    moment.Stop(dialog);
                }
                EXPECT_TRUE(UiCheck::WaitUntil([&] { return !dialog.IsRunning() && !dialog.HasWorker(); }, 120000));
                EXPECT_EQ(dialog.GetCompletedRuns(), 0);
                if (dialog.isVisible())
                    QTest::keyClick(&dialog, Qt::Key_Escape);
            });
            closedWithIt = !sheet.isVisible();
            if (sheet.isVisible())
                QTest::keyClick(&sheet, Qt::Key_Escape);
        });
        controller->Loader().OnRead(nullptr);
        ASSERT_TRUE(moment.reached);
        EXPECT_TRUE(before.IsGone()) << "the stopped fetch put the system back";
        EXPECT_TRUE(closedWithIt) << "the Properties window of the controller that went";
        ASSERT_FALSE(SystemProducts().empty());
        // The controller put back has its Properties window.
        InThePropertiesWindow([](CProductPropertiesSheet& sheet, CTypesPage&) {
            EXPECT_TRUE(sheet.isVisible());
            QTest::keyClick(&sheet, Qt::Key_Escape);
        });
    }
}

// A link the user drags on the diagram from a source without a key to an
// input of the controller asks "Configure Connection"; Yes opens the
// controller's Properties window on its Sources page, and from its Types page
// the user resets the controller to a type. The fetch the reset goes on with,
// stopped or closed, puts the system back as it was before it, in new
// products: the Properties window closes, and the drop ends there with the
// system put back, whichever way the link was dragged (a free output onto an
// input, or the controller's end of a link moved to another of its inputs).
// A whole reset leaves the window open on the controller, and the system the
// controller holds, without the source and its link, in place.
TEST_F(RoadTypesPage, ALinkWhosePropertiesWindowResetsTheControllerEndsWithTheSystemPutBack)
{
    StoreTheSmallSystem();
    ASSERT_FALSE(HasFatalFailure());
    InsertKeylessSource();
    ASSERT_FALSE(HasFatalFailure());
    const auto keyless = [] { return KeylessSource(); };
    ASSERT_NE(keyless(), nullptr);
    ASSERT_FALSE(keyless()->IsSource());
    const auto output = [] { return SourceOutput(); };
    const auto freeInput = [] { return FreeInputFor(SourceOutput()); };
    const auto insertSource = [this] { InsertKeylessSource(); };
    ASSERT_NE(output(), nullptr);
    ASSERT_NE(freeInput(), nullptr);

    // The drop: the Properties window it opens, on the Sources page, turned
    // to the Types page and the reset run there. Whether the window closed
    // with its controller.
    int reads = 0;
    const auto drop = [&](CConnection* from, CConnection* to, Ending ending, StopMoment& moment) {
        bool opened = false;
        bool closedWithIt = false;
        OnDialog<CProductPropertiesSheet>([&](CProductPropertiesSheet& sheet) {
            opened = true;
            EXPECT_EQ(sheet.GetActivePage()->windowTitle(), QStringLiteral("Sources"));
            CTypesPage* page = TurnToTheTypesPage(sheet);
            ASSERT_NE(page, nullptr);
            ResetToType(*page, [&](CResetTypeDialog& dialog) { RunTheReset(dialog, ending, moment); });
            closedWithIt = !sheet.isVisible();
            if (sheet.isVisible())
                QTest::keyClick(&sheet, Qt::Key_Escape);
        }, true);
        DragConnector(from, to);
        EXPECT_TRUE(opened);
        return closedWithIt;
    };

    // The link the wizard made as the source was inserted goes: the source's
    // output is free.
    const auto freeOutput = [&] {
        ValidateSourceInputs(output());
        return output();
    };
    // A whole reset first: the reads of the controller it makes.
    {
        StopMoment none;
        controller->Loader().OnRead([&](int, std::uint32_t) { ++reads; });
        CConnection* from = freeOutput();
        CConnection* to = freeInput();
        const CProductWatch source(keyless());
        EXPECT_FALSE(drop(from, to, Ending::Whole, none)) << "the controller is still there";
        controller->Loader().OnRead(nullptr);
        ASSERT_GT(reads, 1);
        // The controller's fetch brought the system it holds, stored
        // before the source was inserted: the source went, with the link.
        EXPECT_TRUE(source.IsGone());
        EXPECT_EQ(keyless(), nullptr);
        insertSource();
        ASSERT_NE(keyless(), nullptr);
        ASSERT_NE(output(), nullptr);
    }

    struct Round {
        const char* name;
        Ending ending;
        // The two ends the user drags, as the system stands.
        std::function<std::pair<CConnection*, CConnection*>()> ends;
    };
    // The link each drop made stands in the system put back: the next round
    // moves its end on the controller.
    const Round rounds[] = {
        {"a free output onto an input, closed", Ending::Closed, [&] { return std::pair{freeOutput(), freeInput()}; }},
        {"the controller's end moved to another input, stopped", Ending::Stopped,
         [&] { return std::pair{output()->GetFirstPeer(), freeInput()}; }},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        const auto [from, to] = round.ends();
        ASSERT_TRUE(from && to);
        // The fetch held at its last read.
        StopMoment moment;
        int count = 0;
        controller->Loader().OnRead([&](int, std::uint32_t) {
            if (++count == reads)
                moment.Hold();
        });
        const CProductWatch before(SystemProducts().front());
        EXPECT_TRUE(drop(from, to, round.ending, moment)) << "the Properties window of the controller that went";
        controller->Loader().OnRead(nullptr);
        EXPECT_TRUE(before.IsGone()) << "the fetch put the system back";
        EXPECT_TRUE(moment.reached);
        // The system put back, with the source and the link it had as the
        // reset began, goes on: its diagram drawn, the controller's
        // Properties window opened and closed.
        ASSERT_FALSE(SystemProducts().empty());
        ASSERT_NE(keyless(), nullptr);
        ASSERT_NE(output(), nullptr);
        EXPECT_TRUE(output()->IsConnected());
        Canvas().grab();
        InThePropertiesWindow([](CProductPropertiesSheet& sheet, CTypesPage&) {
            EXPECT_TRUE(sheet.isVisible());
            QTest::keyClick(&sheet, Qt::Key_Escape);
        });
        ASSERT_FALSE(HasFatalFailure());
    }
}

// The drop's Properties window and the controller's own window on the
// diagram, over every ending of the runs started from them: a reset to type 1
// from the Types page of the window a link's "Configure Connection" opened
// (a drag from the keyless source's output onto the controller, Yes), and a
// Fetch and a Store from the controller's menu on the diagram. Each run is
// held at each of its status lines and ended there the case's way (its Stop,
// its close box, or its close box whose question stands until the run has
// ended), and once run whole. After each, every window still open is painted
// and read on every tab as a reader reads it: no list, page or window shows a
// card, connector or product that went, and the Properties window is open
// exactly while its controller stands. A close tells what its run did, in
// its box: what the stop left, or that the run ended before it could be
// cancelled, and how.
enum class Route { DropReset, WindowFetch, WindowStore };
struct RunCase {
    Route route;
    RoadTypesPage::Ending ending;
};

class RoadRunEndings : public RoadTypesPage, public ::testing::WithParamInterface<RunCase> {
protected:
    void TearDown() override
    {
        // Before the product whose handlers it holds.
        moments.reset();
        RoadTypesPage::TearDown();
    }

    // A run as it ended: whether it was held at its moment, the moments' lines
    // of a whole run, its status lines, runs completed and what was asked.
    struct Ended {
        bool held = false;
        std::vector<std::string> moments;
        std::vector<std::string> status;
        int completed = 0;
        std::vector<std::string> asked;
    };
    // Start, and the run held at its moment `index` and ended there the
    // ending's way (or run whole); the window closed once its worker went.
    Ended EndAt(COrletDialog& dialog, Ending ending, std::size_t index)
    {
        Ended ended;
        TakeAsked();
        // The boxes of the run are answered as the road answers them, though
        // a menu's entry may have started it (a menu runs attended).
        MFCUtil::CResponder& responder = MFCUtil::CResponder::Instance();
        const bool attended = !responder.IsUnattended();
        responder.SetUnattended(true);
        // A reset shows no prompt to move the cable: the controller is the
        // one product on the line.
        if (!qobject_cast<CResetTypeDialog*>(&dialog))
            BeforeStart(dialog);
        ClickId(dialog, MFCUtil::CAsyncOpDialog::IDC_START);
        if (ending == Ending::Whole) {
            ended.moments = moments->Lines(dialog);
        } else if ((ended.held = moments->HoldAt(dialog, index))) {
            switch (ending) {
            case Ending::Stopped:
                responder.ScriptResult(MFCUtil::IDYES);  // "Are you sure ...?"
                QTest::mouseClick(dialog.GetStartButton(), Qt::LeftButton);
                break;
            case Ending::Closed:
                responder.ScriptResult(MFCUtil::IDYES);
                dialog.close();
                break;
            default: {
                // The user reads the question while the run goes on, and
                // answers Yes once it has ended.
                const QString caption = MFCUtil::ToQString(MFCUtil::CAppBase::GetAppName());
                OnMessage(caption, [&](const MFCUtil::Question& question) {
                    if (!question.text.startsWith(QStringLiteral("Are you sure")))
                        return question.defaultAnswer;
                    moments->Release();
                    EXPECT_TRUE(UiCheck::WaitUntil([&] { return !dialog.IsRunning(); }, 120000));
                    return int(MFCUtil::IDYES);
                });
                dialog.close();
                OnMessage(caption, [](const MFCUtil::Question& question) { return question.defaultAnswer; });
                break;
            }
            }
        }
        EXPECT_TRUE(UiCheck::WaitUntil([&] { return !dialog.IsRunning() && !dialog.HasWorker(); }, 120000));
        ended.status = StatusLines(dialog);
        ended.completed = dialog.GetCompletedRuns();
        ended.asked = TakeAsked();
        if (dialog.isVisible())
            QTest::keyClick(&dialog, Qt::Key_Escape);
        responder.SetUnattended(!attended);
        return ended;
    }
    // What a close told against how its run ended (the dialog's lowered
    // operation name).
    static void ExpectTheCloseTold(const Ended& ended, Ending ending, const std::string& name)
    {
        const auto box = [&](const std::string& part) {
            return std::any_of(ended.asked.begin(), ended.asked.end(),
                               [&](const std::string& asked) { return asked.find(part) != std::string::npos; });
        };
        ASSERT_FALSE(ended.status.empty());
        const std::string last = ended.status.back();
        if (ending == Ending::Closed && last != "Successfully aborted " + name + ".") {
            EXPECT_TRUE(box(last)) << "the stop's last line in the closing box: " << last << "\n"
                                   << ::testing::PrintToString(ended.asked);
        }
        if (ending == Ending::ClosedLate) {
            const std::string endedFirst = "The " + name + " ended before it could be cancelled.";
            EXPECT_TRUE(box(endedFirst)) << ::testing::PrintToString(ended.asked);
            // How it ended: its last line before the word that it ended first.
            const auto end = std::find_if(ended.status.rbegin(), ended.status.rend(),
                                          [&](const std::string& line) { return line != endedFirst; });
            ASSERT_NE(end, ended.status.rend());
            EXPECT_TRUE(box(endedFirst + "\n\n" + *end))
                << "how it ended: " << *end << "\n" << ::testing::PrintToString(ended.asked);
        }
    }

    // The route's run, run by `run` in its window; every window still open
    // read afterwards.
    void RunByRoute(Route route, const std::function<void(COrletDialog&)>& run)
    {
        if (route == Route::DropReset) {
            // The controller's input the wizard set up for the source's first
            // link is let go: the new link asks how to set it up.
            ValidateSourceInputs(SourceOutput());
            CConnection* from = SourceOutput();
            CConnection* to = FreeInputFor(from);
            ASSERT_TRUE(from && to);
            bool opened = false;
            OnDialog<CProductPropertiesSheet>([&](CProductPropertiesSheet& sheet) {
                opened = true;
                const CProductWatch controller(&sheet.GetProduct());
                CTypesPage* page = TurnToTheTypesPage(sheet);
                ASSERT_NE(page, nullptr);
                ResetToType(*page, [&](CResetTypeDialog& dialog) { run(dialog); });
                EXPECT_EQ(sheet.isVisible(), !controller.IsGone())
                    << "the Properties window is open exactly while its controller stands";
                EXPECT_GT(ReadEveryOpenWindow(), 0u);
                if (sheet.isVisible())
                    QTest::keyClick(&sheet, Qt::Key_Escape);
            }, true);
            DragConnector(from, to);
            EXPECT_TRUE(opened);
        } else {
            const bool fetch = route == Route::WindowFetch;
            bool ran = false;
            const auto inWindow = [&](QWidget& dialog) {
                ran = true;
                run(dynamic_cast<COrletDialog&>(dialog));
            };
            if (fetch)
                OnDialog(CFetchDialog::staticMetaObject, inWindow, true);
            else
                OnDialog(CStoreDialog::staticMetaObject, inWindow, true);
            QWidget* window = Canvas().GetProductWindow(SystemProducts().front());
            ASSERT_NE(window, nullptr);
            ChooseFromMenu(*window, window->rect().center(), fetch ? QStringLiteral("&Fetch...") : QStringLiteral("&Store..."));
            Idle();
            EXPECT_TRUE(ran);
        }
        EXPECT_GT(ReadEveryOpenWindow(), 0u);
    }

    std::unique_ptr<RunLineMoments> moments;
};

TEST_P(RoadRunEndings, NoWindowOutlivesWhatItsRunTookAndACloseTellsWhatTheRunDid)
{
    StoreTheSmallSystem();
    ASSERT_FALSE(HasFatalFailure());
    InsertKeylessSource();
    ASSERT_FALSE(HasFatalFailure());
    // Every round starts from this system, opened anew.
    const std::filesystem::path saved = sandbox / "keyless.ovl";
    SaveTheSystemAs(saved);
    ASSERT_FALSE(HasFatalFailure());
    moments = std::make_unique<RunLineMoments>(controller->Simulated());
    const Route route = GetParam().route;
    const std::string name = route == Route::DropReset ? "reset" : route == Route::WindowFetch ? "fetch" : "store";

    // Whole: its moments, and the windows it leaves open read.
    Ended whole;
    RunByRoute(route, [&](COrletDialog& dialog) { whole = EndAt(dialog, Ending::Whole, 0); });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(whole.completed, 1) << ::testing::PrintToString(whole.status);
    ASSERT_GE(whole.moments.size(), 3u) << ::testing::PrintToString(whole.status);

    for (std::size_t index = 0; index < whole.moments.size(); ++index) {
        SCOPED_TRACE(::testing::Message() << "held at \"" << whole.moments[index] << "\" (" << index + 1 << " of "
                                          << whole.moments.size() << ")");
        AnswerFileName(saved);
        ClickMenu("FileMenu", "&Open...");
        ASSERT_NE(KeylessSource(), nullptr);
        Ended ended;
        RunByRoute(route, [&](COrletDialog& dialog) { ended = EndAt(dialog, GetParam().ending, index); });
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(ended.held) << ::testing::PrintToString(ended.status);
        EXPECT_EQ(ended.completed, GetParam().ending == Ending::ClosedLate ? 1 : 0)
            << ::testing::PrintToString(ended.status);
        ExpectTheCloseTold(ended, GetParam().ending, name);
    }
}

std::string RunCaseName(const ::testing::TestParamInfo<RunCase>& info)
{
    static const char* const routes[] = {"DropReset", "WindowFetch", "WindowStore"};
    static const char* const endings[] = {"Whole", "Stopped", "Closed", "ClosedLate"};
    return std::string(routes[int(info.param.route)]) + "_" + endings[int(info.param.ending)];
}

using Ending = RoadTypesPage::Ending;
INSTANTIATE_TEST_SUITE_P(Road, RoadRunEndings,
                         ::testing::Values(RunCase{Route::DropReset, Ending::Stopped},
                                           RunCase{Route::DropReset, Ending::Closed},
                                           RunCase{Route::DropReset, Ending::ClosedLate},
                                           RunCase{Route::WindowFetch, Ending::Stopped},
                                           RunCase{Route::WindowFetch, Ending::Closed},
                                           RunCase{Route::WindowFetch, Ending::ClosedLate},
                                           RunCase{Route::WindowStore, Ending::Stopped},
                                           RunCase{Route::WindowStore, Ending::Closed},
                                           RunCase{Route::WindowStore, Ending::ClosedLate}),
                         RunCaseName);

}  // namespace Road
