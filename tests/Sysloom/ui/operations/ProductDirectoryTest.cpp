// The product's own type directory through the operations: a store writes
// the product's texts and profiles with the types read from the product, a
// fetch reads the product's directory, header and profiles into it, the
// automatic store keeps the types it does not replace, and a user-type
// operation leaves the product's directory as the product holds it.

#include "OperationFixture.h"

#include "catalogues/Roles.h"
#include "ui/operations/AutoStoreDialog.h"
#include "ui/operations/FetchDialog.h"
#include "ui/operations/StoreDialog.h"
#include "ui/operations/TypeOperationDialogs.h"
#include "foundation/Settings.h"
#include "model/products/Product.h"
#include "model/products/Typeable.h"
#include "support/Sandbox.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uicheck/WaitUntil.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using namespace MFCUtil;

// Where the tests lay the profiles in area 0 of the simulated product before a fetch reads them.
constexpr int kProfileBlockAddress = 0x50000;
// One number byte, ten name bytes and three further bytes.
constexpr int kProfileRecordSize = 14;

class ProductDirectoryTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        // The setting is static and outlives a test, so each test starts by turning it off.
        WinUtil::_CStatic<bool>::Get("FetchStore", "Advanced", false) = false;
    }
    // The product must also be a CTypeable, because the result is dereferenced. The reference
    // lives no longer than the product.
    static CTypeable& Own(CProduct* product)
    {
        auto* types = dynamic_cast<CTypeable*>(product);
        EXPECT_NE(types, nullptr);
        return *types;
    }
    // A controller with an enabled source, which a store accepts.
    CProduct* StorableController()
    {
        CProduct* controller = Make(ProductRoles::Mirta());
        // The tuner under the first key is the source that lets the store past its check.
        UseKey(0, "Radio", Make(ProductRoles::FmTuner()));
        return controller;
    }
    // The directory the connected product holds now.
    CTypeable& HeldByProduct()
    {
        // A new object each time, so the answer comes from the product's memory and not from an
        // earlier read. It replaces the previous one, which ends any reference returned before.
        held = std::make_unique<CTypeable>(nullptr);
        held->ReadTypeDirectory(nullptr, nullptr);
        return *held;
    }
    // One profile record of the block at its place in a directory or in
    // the product's profile memory.
    static void PutProfile(unsigned char* block, int index, int number, const char* name)
    {
        // Record 1, for example, starts at byte 14.
        unsigned char* record = block + index * kProfileRecordSize;
        record[0] = static_cast<unsigned char>(number);
        std::memset(record + 1, ' ', 10);
        // A longer name is cut to ten bytes and a shorter one keeps the spaces set above; no
        // terminator is written. "Cinema" leaves four spaces.
        std::memcpy(record + 1, name, std::min<std::size_t>(std::strlen(name), 10));
        record[11] = 1;
        record[12] = 0;
        record[13] = 1;
        // This byte lies just past the record, where the next one's number would be, and marks the
        // end. Records must therefore be put in ascending order: record 0 sets byte 14 to 0xFF,
        // then record 1 puts its number there and moves the mark to byte 28. The block needs room
        // for that extra byte.
        record[kProfileRecordSize] = 0xFF;
    }
    const unsigned char* Memory(int address) const { return operationLink.areas.at(0).data() + address; }
    // Only the window is destroyed at the end, so a caller can still ask the dialog object for
    // results such as the chosen type.
    void RunOnce(COrletDialog& dialog)
    {
        Show(dialog);
        RunToEnd(dialog);
        EXPECT_EQ(dialog.GetCompletedRuns(), 1) << ::testing::PrintToString(StatusLines(dialog));
        dialog.DestroyWindow();
    }

    std::unique_ptr<CTypeable> held;
};

TEST_F(ProductDirectoryTest, AStoreWritesTheProductsTextsAndAFetchReadsThemBack)
{
    // The names take numbers from 6 upwards, so "Film" is type 6 and "Music" type 7.
    Connect(ProductRoles::Mirta(), {"Film", "Music"}, 6);
    CProduct* controller = StorableController();
    CTypeable& own = Own(controller);
    own.SetDealer("Hifi corner");
    own.SetCustomer("J. Smith");
    own.SetDescription("Living room");
    PutProfile(own.GetProfileBlock().data(), 0, 2, "Cinema");
    {
        auto store = std::make_unique<CStoreDialog>(controller, nullptr);
        CResponder::Instance().ScriptResult(IDYES);  // "No Front Speakers"
        RunOnce(*store);
        EXPECT_EQ(store->GetChosenType(), 6);
    }
    // The product keeps the types it held, type 6 under the label, and the
    // product object's own texts and profiles.
    CTypeable& stored = HeldByProduct();
    // Still two: the store replaced "Film" and added nothing.
    EXPECT_EQ(stored.GetStoredCount(), 2);
    EXPECT_EQ(stored.GetTypeName(6), "User type 1");
    EXPECT_EQ(stored.GetTypeName(7), "Music");
    EXPECT_EQ(stored.GetDealer(), "Hifi corner");
    EXPECT_EQ(stored.GetCustomer(), "J. Smith");
    EXPECT_EQ(stored.GetDescription(), "Living room");
    // The profiles start 512 bytes into the directory, and the name follows the number byte, hence
    // 513.
    EXPECT_EQ(FixedFieldToString(Memory(CTypeable::GetDirectoryAddress() + 513), 10), "Cinema");
    // The product object holds what the product holds.
    EXPECT_EQ(own.GetStoredCount(), 2);
    EXPECT_EQ(own.GetTypeName(7), "Music");
    // Each type's document is the compressed copy itself.
    const Util::Buffer copy = doc->GetStoredCopy();
    // With an empty copy the comparisons below would pass without comparing a byte.
    ASSERT_FALSE(copy.empty());
    // Both entries get the new document, including "Music", whose name was left alone.
    for (int entry : {0, 1}) {
        EXPECT_EQ(stored.GetDocumentLength(entry), static_cast<int>(copy.size())) << entry;
        EXPECT_EQ(own.GetDocumentLength(entry), static_cast<int>(copy.size())) << entry;
    }
    const int documents = stored.GetFDIAddress() + 512;
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), Memory(documents)));
    // The documents lie end to end, so the second begins one copy's length after the first.
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), Memory(documents + static_cast<int>(copy.size()))));

    // A fetch into an empty document fills the new product's directory,
    // header and profiles from the product.
    ASSERT_TRUE(doc->OnNewDocument());
    // Written straight into the product's memory, so that the fetch has profiles to find which
    // differ from the "Cinema" stored above.
    PutProfile(operationLink.areas[0].data() + kProfileBlockAddress, 0, 3, "Lounge");
    PutProfile(operationLink.areas[0].data() + kProfileBlockAddress, 1, 4, "Party");
    // The serial script has to be in place before the fetch runs; the check at the end of the test
    // proves that both commands were sent.
    serial.Expect("%%\r", "TEST MODE\r");
    serial.Expect("%C\r", "");
    CResponder::Instance().Reset();
    CResponder::Instance().ScriptResult(IDNO);  // "Connect Speakers"
    {
        // No product is passed, so the one found afterwards was made by the fetch.
        auto fetch = std::make_unique<CFetchDialog>(nullptr, nullptr, "");
        RunOnce(*fetch);
    }
    CProduct* fetched = GetFirstProduct();
    ASSERT_NE(fetched, nullptr);
    CTypeable& read = Own(fetched);
    EXPECT_EQ(read.GetStoredCount(), 2);
    EXPECT_EQ(read.GetTypeName(6), "User type 1");
    EXPECT_EQ(read.GetTypeName(7), "Music");
    EXPECT_EQ(read.GetDealer(), "Hifi corner");
    EXPECT_EQ(read.GetCustomer(), "J. Smith");
    EXPECT_EQ(read.GetDescription(), "Living room");
    EXPECT_EQ(read.GetDocumentLength(0), static_cast<int>(copy.size()));
    EXPECT_EQ(Util::String(read.GetDocumentName(0)), "User type 1");
    const Util::Vector<CTypeable::TypeTableRecord> profiles = read.GetTypeTable();
    // Two records before the 0xFF mark, and the check must hold before they are indexed.
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0].name, "Lounge");
    EXPECT_EQ(profiles[1].type, 4);
    serial.ExpectScriptDone();
}

TEST_F(ProductDirectoryTest, TheAutomaticStoreKeepsTheOtherTypesAndWritesTheProductsTexts)
{
    Connect(ProductRoles::Mirta(), {"Film", "Music", "Party"}, 7);
    CProduct* controller = StorableController();
    Own(controller).SetDealer("Hifi corner");
    // The store takes its label from this path without folder and extension, giving "Living room".
    doc->SetPathName((TestSupport::MakeScratchFolder("automatic") / "Living room.ovl").string(), false);
    auto store = std::make_unique<CAutoStoreDialog>(nullptr);
    // Nothing here calls Start: the dialog begins its run by itself, and the callback only waits
    // until the run and its worker are both gone.
    CResponder::Instance().ScriptDialog(IDCANCEL, [&](QWidget*) {
        ASSERT_TRUE(UiCheck::WaitUntil([&] { return !store->IsRunning() && !store->HasWorker(); }, 60000));
    });
    EXPECT_EQ(store->DoModal(), IDOK) << ::testing::PrintToString(StatusLines(*store));
    CTypeable& stored = HeldByProduct();
    // "Film" gives way to the new label, so the count stays at three.
    EXPECT_EQ(stored.GetStoredCount(), 3);
    EXPECT_EQ(stored.GetTypeName(6), "Living room");
    EXPECT_EQ(stored.GetTypeName(7), "Music");
    EXPECT_EQ(stored.GetTypeName(8), "Party");
    EXPECT_EQ(stored.GetDealer(), "Hifi corner");
    EXPECT_EQ(Own(controller).GetStoredCount(), 3);
    // Entry 1 is "Music": it keeps its name but now holds the document just stored.
    EXPECT_EQ(Own(controller).GetDocumentLength(1), static_cast<int>(doc->GetStoredCopy().size()));
}

TEST_F(ProductDirectoryTest, AUserTypeOperationLeavesTheProductsDirectoryAsTheProductHoldsIt)
{
    Connect(ProductRoles::Mirta(), {"Film", "Music", "Party"}, 8);
    CProduct* controller = Make(ProductRoles::Mirta());
    // Type 8, "Party", is in use, so deleting a lower type has to change this number as well.
    controller->GetImage()[CTypeable::typeInUseOffset] = 8;
    CTypeable& own = Own(controller);
    {
        // Reads the directory into the product object first; the delete and the rename then work
        // on that object.
        auto refresh = std::make_unique<CRefreshTypeInfoDialog>(&own, nullptr);
        RunOnce(*refresh);
    }
    EXPECT_EQ(own.GetStoredCount(), 3);
    EXPECT_EQ(own.GetTypeName(6), "Film");
    {
        auto remove = std::make_unique<CDeleteTypeDialog>(&own, 6, nullptr);
        RunOnce(*remove);
    }
    EXPECT_EQ(own.GetStoredCount(), 2);
    // With type 6 gone, "Music" moves from 7 to 6 and "Party" from 8 to 7.
    EXPECT_EQ(own.GetTypeName(6), "Music");
    EXPECT_EQ(own.GetTypeName(7), "Party");
    EXPECT_EQ(own.GetCurrentType(), 7) << "the type in use moves down with its type";
    EXPECT_EQ(HeldByProduct().GetTypeName(6), "Music");
    {
        auto rename = std::make_unique<CRenameTypeDialog>(&own, 7, "Party", nullptr);
        // RunOnce does not fit here, because the new name has to be typed between showing the
        // dialog and running it.
        Show(*rename);
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(rename.get(), COrletDialog::IDC_NEW_NAME));
        ASSERT_NE(edit, nullptr);
        edit->setText("Dance");
        RunToEnd(*rename);
        EXPECT_EQ(rename->GetCompletedRuns(), 1) << ::testing::PrintToString(StatusLines(*rename));
        rename->DestroyWindow();
    }
    EXPECT_EQ(own.GetTypeName(7), "Dance");
    EXPECT_EQ(HeldByProduct().GetTypeName(7), "Dance");
}

}  // namespace
