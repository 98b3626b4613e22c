#include "OperationFixture.h"

#include "catalogues/Roles.h"
#include "ui/operations/ResetTypeDialog.h"
#include "ui/operations/TypeOperationDialogs.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/Typeable.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uicheck/WaitUntil.h"
#include "uicheck/WindowCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace MFCUtil;

class TypeOperationsTest : public OperationTest {
protected:
    // A controller that keeps the named user types, its directory read.
    CTypeable& Typed(const std::vector<const char*>& names)
    {
        Connect(ProductRoles::Mirta(), names, 6);
        product = Make(ProductRoles::Mirta());
        types = std::make_unique<CTypeable>(product);
        types->ReadTypeDirectory(nullptr, nullptr);
        return *types;
    }
    // The names of the user types the product holds now.
    std::vector<std::string> StoredNames()
    {
        CTypeable read(nullptr);
        read.ReadTypeDirectory(nullptr, nullptr);
        std::vector<std::string> names;
        for (int type = 6; type < 6 + read.GetStoredCount(); ++type)
            names.push_back(read.GetTypeName(type));
        return names;
    }
    static bool Contains(const std::vector<std::string>& lines, const std::string& text)
    {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    CProduct* product = nullptr;
    std::unique_ptr<CTypeable> types;
};

TEST_F(TypeOperationsTest, DeleteRenameAndRefreshWorkOnTheProductsTypes)
{
    CTypeable& typeable = Typed({"Film", "Music", "Party"});
    {
        auto remove = std::make_unique<CDeleteTypeDialog>(&typeable, 7, nullptr);
        Show(*remove);
        // It opens showing the status area's whole minimum.
        EXPECT_GE(remove->GetStatusPane()->height(), 200);
        EXPECT_TRUE(UiCheck::LooksRight(*remove));
        EXPECT_EQ(remove->GetPrompt().substr(0, 55), "The user type \"Music\" will be deleted from the product.");
        RunToEnd(*remove);
        EXPECT_EQ(remove->GetCompletedRuns(), 1) << ::testing::PrintToString(StatusLines(*remove));
        EXPECT_TRUE(UiCheck::LooksRight(*remove));
        // The type to delete is named before Start.
        EXPECT_EQ(remove->windowTitle(), "Delete user type \"Music\"");
        remove->DestroyWindow();
        EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Film", "Party"}));
    }
    {
        auto rename = std::make_unique<CRenameTypeDialog>(&typeable, 6, "Film", nullptr);
        Show(*rename);
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(rename.get(), COrletDialog::IDC_NEW_NAME));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "Film");
        EXPECT_EQ(edit->maxLength(), 15);
        edit->setText("Cinema");
        RunToEnd(*rename);
        EXPECT_EQ(rename->GetCompletedRuns(), 1) << ::testing::PrintToString(StatusLines(*rename));
        rename->DestroyWindow();
        EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Cinema", "Party"}));
    }
    {
        std::memcpy(operationLink.areas[2].data() + CTypeable::serialNumberOffset, "SN1234567", 9);
        operationLink.identity.SetProperty("Serial number", "SN12345678");
        auto refresh = std::make_unique<CRefreshTypeInfoDialog>(&typeable, nullptr);
        Show(*refresh);
        RunToEnd(*refresh);
        EXPECT_EQ(refresh->GetCompletedRuns(), 1) << ::testing::PrintToString(StatusLines(*refresh));
        refresh->DestroyWindow();
        EXPECT_EQ(product->GetIdentity().GetProperty("Serial number"), "SN12345678");
        CItem* serial = product->GetItem("Serial number");
        ASSERT_NE(serial, nullptr);
        EXPECT_EQ(serial->GetText(), "SN123456");
    }
}

// Refresh reads the product on its worker while the window that opened it may
// show the types it holds: what was read reaches that window's copy of the
// directory, the product's serial number and its identity on the
// user-interface thread only, after the read, whether the run completes or is
// stopped: a Stop during the serial number's read leaves the directory read,
// one once it was read leaves the serial number read too.
TEST_F(TypeOperationsTest, ARefreshHandsWhatItReadToTheUserInterfaceThread)
{
    enum class Stop { None, DuringSerialRead, AfterSerialRead };
    for (const Stop stop : {Stop::None, Stop::DuringSerialRead, Stop::AfterSerialRead}) {
        SCOPED_TRACE(int(stop));
        CTypeable& shown = Typed({"Film"});
        // The product now holds a second type and a serial number.
        Connect(ProductRoles::Mirta(), {"Film", "Music"}, 6);
        std::memcpy(operationLink.areas[2].data() + CTypeable::serialNumberOffset, "SN1234567", 9);
        operationLink.identity.SetProperty("Serial number", "SN12345678");
        auto refresh = std::make_unique<CRefreshTypeInfoDialog>(&shown, nullptr);
        Show(*refresh);
        // The serial number is read after the directory.
        std::vector<int> countsWhileRunning;
        operationLink.beforeRead = [&](int area, int offset) {
            if (area != 2 || offset != CTypeable::serialNumberOffset)
                return;
            countsWhileRunning.push_back(shown.GetStoredCount());
            if (stop == Stop::DuringSerialRead)
                StopFromTheLink(*refresh);
            if (stop == Stop::AfterSerialRead)
                StopAfterTheLink(*refresh);
        };
        RunToEnd(*refresh);
        operationLink.beforeRead = nullptr;
        EXPECT_EQ(refresh->GetCompletedRuns(), stop == Stop::None ? 1 : 0)
            << ::testing::PrintToString(StatusLines(*refresh));
        refresh->DestroyWindow();
        EXPECT_EQ(countsWhileRunning, std::vector<int>{1}) << "the worker wrote into the shown copy";
        EXPECT_EQ(shown.GetStoredCount(), 2);
        EXPECT_EQ(shown.GetTypeName(7), "Music");
        EXPECT_TRUE(shown.IsDirectoryRead());
        const bool serialRead = stop != Stop::DuringSerialRead;
        EXPECT_EQ(product->GetIdentity().GetProperty("Serial number"), serialRead ? "SN12345678" : "");
        CItem* serial = product->GetItem("Serial number");
        ASSERT_NE(serial, nullptr);
        EXPECT_EQ(serial->GetText(), serialRead ? "SN123456" : "");
        DestroySystem();
    }
}

// As the user renames: the dialog opens on the name, typing replaces it and
// Enter starts the rename with the typed name.
TEST_F(TypeOperationsTest, ARenameIsTypedAndStartedWithEnter)
{
    CTypeable& typeable = Typed({"Film", "Music"});
    auto rename = std::make_unique<CRenameTypeDialog>(&typeable, 6, "Film", nullptr);
    Show(*rename);
    QApplication::setActiveWindow(rename.get());
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(rename.get(), COrletDialog::IDC_NEW_NAME));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClicks(QApplication::focusWidget(), "Cinema");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(UiCheck::WaitUntil([&] { return rename->GetCompletedRuns() > 0 && !rename->HasWorker(); }, 60000))
        << ::testing::PrintToString(StatusLines(*rename));
    rename->DestroyWindow();
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Cinema", "Music"}));
}

TEST_F(TypeOperationsTest, ResetAcceptsOnlyAnAnswerThatIsNotAnError)
{
    const struct {
        const char* name;
        const CProductType* type;
        std::string reply;
        std::string line;
        bool accepted;
    } cases[] = {
        {"echo stripped", ProductRoles::Mirta(), "TY8OK\r", "Request accepted: OK.", true},
        {"error", ProductRoles::Mirta(), "TY8Error 3\r", "Request rejected: Error 3.", false},
        {"silent", ProductRoles::Mirta(), "", "Request rejected: no response from product.", false},
        {"silent Falvo", ProductRoles::Falvo(), "", "Request accepted:.", true},
    };
    // The fetch that follows a reset is not about cards: none are detected over a simulated link.
    operationLink.simulating = true;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        DestroySystem();
        CResponder::Instance().Reset();
        operationLink.commandModeWaits.clear();
        Connect(test.type);
        CProduct* resetting = Make(test.type);
        serial.Expect("TY8\r", test.reply);
        if (test.accepted)
            operationPrompt.Expect("No IR Controller", IDNO);
        auto reset = std::make_unique<CResetTypeDialog>(resetting, 8, nullptr);
        Show(*reset);
        EXPECT_EQ(reset->windowTitle(), "Reset");
        EXPECT_EQ(StatusLines(*reset),
                  std::vector<std::string>{"Resetting the product to a type will overwrite any unsaved changes."});
        RunToEnd(*reset);
        const std::vector<std::string> lines = StatusLines(*reset);
        EXPECT_TRUE(Contains(lines, test.line)) << ::testing::PrintToString(lines);
        // The result line names the reset, not the fetch it goes on with.
        EXPECT_EQ(Contains(lines, "Reset failed."), !test.accepted) << ::testing::PrintToString(lines);
        for (const char* fetchResult : {"Fetch failed.", "Fetch completed with warnings.", "Fetch completed successfully."})
            EXPECT_FALSE(Contains(lines, fetchResult)) << ::testing::PrintToString(lines);
        EXPECT_EQ(serial.baudRate, 9600);
        EXPECT_EQ(operationLink.commandModeWaits, test.reply.empty() && !test.accepted ? std::vector<int>{}
                                                                                       : std::vector<int>{20000});
        reset->DestroyWindow();
        serial.ExpectScriptDone();
    }
}

}  // namespace
