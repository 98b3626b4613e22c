// Every operation window of the program's list, opened from the Types page of
// a controller's Properties window (through the page's own menu and buttons
// where it offers the operation, with the page as its parent where it does
// not), run whole, stopped at bytes spread over its run or closed there
// instead, and failed at each maintenance command it sends, on the
// controller's boot loader on a pseudo-terminal. A Fetch, or the one a reset
// goes on with, that does not complete puts the system back as it was before
// it, in new products. Whatever the run did, no window holds a product that
// is gone: the Properties window stays open on its product, or closed as its
// product went; still open, it is used (each page shown and drawn, the Types
// page's rows read) and closed. Each operation is a case (and a process) of
// its own.

#include "LinkFixture.h"

#include "BootLoader.h"
#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/ProductWatch.h"
#include "model/products/SystemState.h"
#include "model/products/Typeable.h"
#include "support/StopMoment.h"
#include "ui/operations/OrletDialog.h"
#include "ui/operations/ProductOperations.h"
#include "ui/operations/StoreDialog.h"
#include "ui/properties/ProductPropertiesSheet.h"
#include "ui/properties/PropertyPagesRegistration.h"
#include "ui/properties/TypesPages.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uicheck/RowMenu.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using TestSupport::StopMoment;

namespace {

using namespace MFCUtil;

std::string WindowName(const ::testing::TestParamInfo<std::size_t>& info)
{
    return ProductOperationWindows()[info.param].name;
}

std::vector<std::size_t> EveryWindow()
{
    std::vector<std::size_t> windows(ProductOperationWindows().size());
    for (std::size_t index = 0; index < windows.size(); ++index)
        windows[index] = index;
    return windows;
}

// How a run ends: as it goes, stopped, or closed at a moment, or failed at a
// command the product refuses.
enum class Ending { Whole, Stopped, Closed, Failed };

class PropertiesWindowRunsTest : public LinkProductTest, public ::testing::WithParamInterface<std::size_t> {
protected:
    void SetUp() override
    {
        LinkProductTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterPropertyPages();
        const CProductType* row = ProductRoles::TavinV4();
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(PutOnTheLine(*row)) << "the document could not start";
        product = Make(row);
        ASSERT_NE(product, nullptr);
        UseKey(0, "Radio", Make(ProductRoles::FmTuner()));
        ASSERT_TRUE(PlaceFrontLoudspeakersItFeeds(*product));
        if (!Window().offered(*product))
            GTEST_SKIP() << "The program offers no " << Window().name << " for the controller.";
        // The controller holds the document's settings and a user type, as
        // after a store.
        RunWhole(ProductOperation::Store);
    }
    const ProductOperationWindow& Window() const { return ProductOperationWindows()[GetParam()]; }

    // The row of the list that shows the type; -1 when none does.
    static int RowOf(const CTypesList& list, int type)
    {
        for (int row = 0; row < list.GetRowCount(); ++row)
            if (list.GetRowType(row) == type)
                return row;
        return -1;
    }

    // The window's run from its Start: ended as asked, its lines once its
    // worker has gone.
    void RunTo(COrletDialog& window, Ending ending, StopMoment* moment)
    {
        NameAnew(window);
        QTest::mouseClick(window.GetStartButton(), Qt::LeftButton);
        if (ending == Ending::Stopped)
            moment->Stop(window);
        if (ending == Ending::Closed) {
            moment->Reach(window);
            CResponder::Instance().ScriptResult(IDYES);  // "Are you sure you wish to cancel ...?"
            window.close();
        }
        lines = FinalLines(window);
        completedRuns = window.GetCompletedRuns();
    }
    // The operation's window opened from the page as the user opens it
    // there, and run.
    void OpenFromThePage(CTypesPage& page, ProductOperation operation, Ending ending, StopMoment* moment)
    {
        CResponder& responder = CResponder::Instance();
        const auto scriptWindow = [&] {
            responder.ScriptDialog(IDOK, [&](QWidget* shown) {
                auto* window = dynamic_cast<COrletDialog*>(shown);
                ASSERT_NE(window, nullptr);
                RunTo(*window, ending, moment);
            });
        };
        CTypesList& list = *page.GetList();
        auto& typeable = dynamic_cast<CTypeable&>(*product);
        const int userType = CTypeable::firstUserType;
        switch (operation) {
        case ProductOperation::ResetToType:
        case ProductOperation::DeleteType:
        case ProductOperation::RenameType: {
            const int row = RowOf(list, userType);
            ASSERT_GE(row, 0) << "the page lists no user type";
            responder.ScriptResult(operation == ProductOperation::ResetToType  ? CTypesList::ID_RESET
                                   : operation == ProductOperation::DeleteType ? CTypesList::ID_DELETE
                                                                               : CTypesList::ID_RENAME);
            if (operation == ProductOperation::DeleteType && typeable.GetCurrentType() == userType)
                responder.ScriptResult(IDYES);  // "This type is currently in use. ...?"
            scriptWindow();
            UiCheck::RightClickRow(list, row);
            break;
        }
        case ProductOperation::RefreshTypes:
            scriptWindow();
            QTest::mouseClick(GetDlgItem(&page, CTypesPage::IDC_REFRESH), Qt::LeftButton);
            break;
        case ProductOperation::DeleteAllTypes:
            ASSERT_GT(typeable.GetStoredCount(), 0);
            responder.ScriptResult(IDYES);  // "Are you sure you wish to delete all user types?"
            scriptWindow();
            QTest::mouseClick(GetDlgItem(&page, CTypesPage::IDC_DELETE_ALL), Qt::LeftButton);
            break;
        case ProductOperation::StorePage: {
            // Embedded in the page, as the main window's page embeds it.
            QWidget host(&page);
            const std::unique_ptr<COrletDialog> window = OpenOperationWindow(operation, {product}, &host);
            auto* embedded = dynamic_cast<CStoreCtrl*>(window.get());
            ASSERT_NE(embedded, nullptr);
            ASSERT_TRUE(embedded->CreateEmbedded());
            host.show();
            RunTo(*window, ending, moment);
            break;
        }
        default:
            scriptWindow();
            OpenOperationWindow(operation, {product}, &list)->DoModal();
            break;
        }
    }
    // Every page shown and drawn, the Types page's rows read, then Close.
    static void UseAndClose(CProductPropertiesSheet& sheet)
    {
        for (int index = 0; index < sheet.GetPageCount(); ++index) {
            ASSERT_TRUE(sheet.SetActivePage(index)) << "page " << index;
            QApplication::processEvents();
            sheet.grab();
            if (auto* types = dynamic_cast<CTypesPage*>(sheet.GetActivePage())) {
                CTypesList& list = *types->GetList();
                for (int row = 0; row < list.GetRowCount(); ++row)
                    for (int column = 0; column < list.GetColumnCount(); ++column)
                        list.GetCellText(row, column);
            }
        }
        QTest::mouseClick(GetDlgItem(&sheet, IDOK), Qt::LeftButton);
    }
    // The controller's Properties window opened on its Types page, the
    // operation run from there and the window used and closed, or closed as
    // its product went. The lines of the run.
    std::vector<std::string> Run(ProductOperation operation, Ending ending = Ending::Whole,
                                 StopMoment* moment = nullptr)
    {
        lines.clear();
        completedRuns = 0;
        const CProductWatch watch(product);
        bool opened = false;
        CResponder::Instance().ScriptDialog(IDOK, [&](QWidget* shown) {
            auto* sheet = dynamic_cast<CProductPropertiesSheet*>(shown);
            ASSERT_NE(sheet, nullptr);
            opened = true;
            auto* page = dynamic_cast<CTypesPage*>(sheet->GetActivePage());
            ASSERT_NE(page, nullptr) << "the sheet opened on another page than Types";
            OpenFromThePage(*page, operation, ending, moment);
            if (watch.IsGone()) {
                ++productsGone;
                EXPECT_FALSE(sheet->isVisible()) << "the Properties window of a product that went stays open";
                return;
            }
            EXPECT_TRUE(sheet->isVisible()) << "the Properties window closed, its product still there";
            UseAndClose(*sheet);
        });
        ShowProductProperties(*product, "Types", nullptr);
        EXPECT_TRUE(opened);
        // A put-back system has new products; the controller is the first.
        EXPECT_FALSE(SystemProducts().empty());
        product = SystemProducts().empty() ? nullptr : SystemProducts().front();
        return lines;
    }
    void RunWhole(ProductOperation operation) override
    {
        const auto whole = Run(operation);
        EXPECT_EQ(completedRuns, 1) << ::testing::PrintToString(whole);
    }

    std::vector<std::string> lines;
    int completedRuns = 0;
    // The runs whose end took the controller away.
    int productsGone = 0;
};

}  // namespace

TEST_P(PropertiesWindowRunsTest, NoWindowHoldsAProductThatWentWhateverTheRunFromTheTypesPageDid)
{
    const ProductOperation operation = Window().operation;
    // A whole run first: the bytes it takes, the commands it sends and where
    // its text lines begin.
    Prepare(operation);
    bytes->Arm();
    const std::size_t commandsBefore = loader->Commands().size();
    const std::size_t receivedBefore = simulated->Received().size();
    RunWhole(operation);
    ASSERT_FALSE(HasFailure());
    const std::size_t total = bytes->Count();
    const std::vector<std::size_t> points = StopPoints(simulated->Received().substr(receivedBefore), total);
    const std::vector<int> sent = CommandsTaken(*loader, commandsBefore);

    // Stopped at each point, or closed there instead, in turn.
    for (std::size_t at = 0; at < points.size(); ++at) {
        const Ending ending = at % 2 ? Ending::Closed : Ending::Stopped;
        SCOPED_TRACE(::testing::Message() << (ending == Ending::Closed ? "closed" : "stopped") << " at byte "
                                          << points[at] << " of " << total);
        Prepare(operation);
        StopMoment moment;
        bytes->Arm(&moment, points[at]);
        Run(operation, ending, &moment);
        bytes->Arm();
        ASSERT_TRUE(moment.reached);
        ASSERT_FALSE(HasFatalFailure());
    }
    for (const int refused : sent) {
        SCOPED_TRACE(::testing::Message() << "command " << refused << " refused");
        Prepare(operation);
        loader->GetFaults()->rejected = {refused};
        Run(operation, Ending::Failed);
        loader->PowerCycle();
        ASSERT_FALSE(HasFatalFailure());
    }
    // The product answers again, and the run goes whole.
    Prepare(operation);
    RunWhole(operation);
    // A Fetch that does not complete, the one a reset goes on with too,
    // puts the system back.
    if (operation == ProductOperation::Fetch || operation == ProductOperation::ResetToType) {
        EXPECT_GT(productsGone, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Every, PropertiesWindowRunsTest, ::testing::ValuesIn(EveryWindow()), WindowName);
