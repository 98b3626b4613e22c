// The Types page of a controller after a Fetch that was stopped, and after a
// Refresh ended every way a run ends, over the in-memory link: the page shows
// the types the product holds as far as the runs read them, and those the
// program knew where they read nothing. And the page while a Delete, a Delete
// all or a Rename it opened runs: it stays up and reads its copy of the
// types, which only the user-interface thread writes.

#include "OperationFixture.h"

#include "catalogues/Roles.h"
#include "foundation/CancelToken.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/products/Typeable.h"
#include "ui/operations/FetchDialog.h"
#include "ui/operations/OrletDialog.h"
#include "ui/properties/PropertyPagesRegistration.h"
#include "ui/properties/TypesPages.h"
#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uicheck/RowMenu.h"
#include "uicheck/WaitUntil.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace MFCUtil;

// What a product holds of its user types: their names from type 6 on, the
// names of the documents stored with them, the type in use; with a damaged
// header, document lengths no memory can hold.
struct HeldTypes {
    std::vector<const char*> names;
    std::vector<const char*> documents;
    int inUse;
    bool damagedHeader = false;
};
const HeldTypes knownFirst{{"Film", "Music"}, {"film.ovl", "music.ovl"}, 7};
const HeldTypes changedSince{{"Cinema", "Jazz", "Party"}, {"cinema.ovl", "jazz.ovl", "party.ovl"}, 8};
const HeldTypes sourceTypes{{"Lounge"}, {"lounge.ovl"}, 6};

using Rows = std::vector<std::vector<std::string>>;

class TypesPageAfterRunsTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        RegisterPropertyPages();
    }

    // The product on the link, of the product's type (the controller's
    // unless given), holds the types. Its serial number was never set: it
    // reads "00000000", which tells nothing of its types.
    void Hold(const HeldTypes& held, const CProduct* product = GetFirstProduct())
    {
        Connect(product->GetProductType(), held.names, held.inUse);
        StringToFixedField(operationLink.areas[2].data() + CTypeable::serialNumberOffset, 8, "00000000");
        const CTypeable layout(const_cast<CProduct*>(product));
        for (int entry = 0; entry < CTypeable::fdiEntryCount; ++entry) {
            unsigned char* field = operationLink.areas[0].data() + layout.GetFDIAddress() + entry * CTypeable::fdiEntrySize;
            // An entry's length is its bytes 8 and 9, low first; its name its bytes 10 on.
            if (held.damagedHeader)
                field[8] = 0xFF, field[9] = 0x7F;
            // User type 6 + n keeps its document in entry n + 1.
            if (entry >= 1 && std::size_t(entry) <= held.documents.size())
                StringToFixedField(field + 10, CTypeable::documentNameWidth, held.documents[std::size_t(entry) - 1]);
        }
    }
    // The user-type rows a list shows for the types.
    static Rows RowsOf(const HeldTypes& held)
    {
        Rows rows;
        for (std::size_t index = 0; index < held.names.size(); ++index)
            rows.push_back({held.names[index], held.documents[index],
                            int(index) + CTypeable::firstUserType == held.inUse ? "In use" : ""});
        return rows;
    }
    // What the page shows: its text, and the user-type rows of its list when
    // the list shows.
    static std::pair<std::string, Rows> Shown(CTypesPage& page, const CProduct* product = GetFirstProduct())
    {
        const auto* text = qobject_cast<QLabel*>(GetDlgItem(&page, CTypesPage::IDC_TEXT));
        CTypesList& list = *page.GetList();
        Rows rows;
        const int factory = product->GetProductType()->GetFamily();
        for (int row = factory; list.isVisible() && row < list.GetRowCount(); ++row)
            rows.push_back({list.GetCellText(row, 0), list.GetCellText(row, 1), list.GetCellText(row, 2)});
        return {text ? text->text().toStdString() : std::string(), rows};
    }
    static std::pair<std::string, Rows> Showing(const HeldTypes& held)
    {
        return {"This page shows the types stored in the product.", RowsOf(held)};
    }

    // Runs the window's operation from its Start button to its end. With a
    // read (from 1), that read of the run fails, or with stop waits for the
    // Stop the user presses then. Answers the reads the run made, where in
    // them the type directory's header was read (from 1), and the run's lines.
    struct Reads {
        int count = 0;
        int header = 0;
        std::vector<std::string> lines;
    };
    Reads Run(CAsyncOpDialog& dialog, int read = 0, bool stop = false)
    {
        std::atomic<int> made = 0;
        std::atomic<int> header = 0;
        std::atomic<bool> held = false;
        const int headerAddress = CTypeable(GetFirstProduct()).GetFDIAddress();
        operationLink.beforeRead = [&](int area, int offset) {
            const int now = ++made;
            if (area == 0 && offset == headerAddress && !header)
                header = now;
            if (now != read)
                return;
            if (!stop)
                throw Util::Exception("The product did not answer.");
            held = true;
            const auto token = Util::GetCurrentCancelToken();
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!token->IsCancelled() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Util::ThrowCancel();
        };
        QTest::mouseClick(dialog.GetStartButton(), Qt::LeftButton);
        if (stop && UiCheck::WaitUntil([&] { return held.load(); }, 60000)) {
            CResponder::Instance().ScriptResult(IDYES);  // "Are you sure you wish to cancel ...?"
            QTest::mouseClick(dialog.GetStartButton(), Qt::LeftButton);
        }
        const bool ended = UiCheck::WaitUntil([&] { return !dialog.IsRunning() && !dialog.HasWorker(); }, 60000);
        operationLink.beforeRead = nullptr;
        EXPECT_TRUE(ended);
        EXPECT_TRUE(!stop || held) << "the run never made read " << read;
        return {made, header, StatusLines(dialog)};
    }
    // The page's Refresh, run by the user in the window it opens.
    Reads Refresh(CTypesPage& page, int read = 0, bool stop = false)
    {
        Reads reads;
        CResponder::Instance().ScriptDialog(IDOK, [&](QWidget* shown) {
            auto* dialog = dynamic_cast<CAsyncOpDialog*>(shown);
            ASSERT_NE(dialog, nullptr);
            reads = Run(*dialog, read, stop);
        });
        QTest::mouseClick(GetDlgItem(&page, CTypesPage::IDC_REFRESH), Qt::LeftButton);
        return reads;
    }
    // A Fetch from the controller, stopped at the read when given one.
    Reads Fetch(int read = 0)
    {
        if (!read) {
            serial.Expect("%%\r", "TEST MODE\r");  // the cards are detected
            serial.Expect("%C\r", "");
            operationPrompt.Expect("No IR Controller", IDNO);
        }
        auto fetch = std::make_unique<CFetchDialog>(GetFirstProduct(), nullptr, "");
        Show(*fetch);
        const Reads reads = Run(*fetch, read, read != 0);
        fetch->DestroyWindow();
        return reads;
    }
    // A Mirta controller with a source that keeps user types too and a
    // tuner; the program knows the types of both from Refreshes of their
    // Types pages, and the controller is on the link.
    void MakeKnownSystem()
    {
        DestroySystem();
        ASSERT_NE(Make(ProductRoles::Mirta()), nullptr);
        ASSERT_NE(Make(ProductRoles::Vexa()), nullptr);
        Make(ProductRoles::FmTuner());
        for (const auto& [product, held] : {std::pair{Source(), sourceTypes}, std::pair{GetFirstProduct(), knownFirst}}) {
            Hold(held, product);
            CTypesPage page(nullptr, *dynamic_cast<CTypeable*>(product));
            page.show();
            page.OnSetActive();
            Refresh(page);
            ASSERT_EQ(Shown(page, product), Showing(held));
        }
    }
    // The source, wherever it stands in the system now.
    static CProduct* Source()
    {
        for (CProduct* product : SystemProducts())
            if (product->GetProductType() == ProductRoles::Vexa())
                return product;
        return nullptr;
    }
    // The reads of a whole Fetch of that system, which takes it apart: the
    // system is made again after it.
    Reads ReadsOfAWholeFetch()
    {
        MakeKnownSystem();
        const Reads whole = Fetch();
        MakeKnownSystem();
        return whole;
    }
};

}  // namespace

// A Fetch stopped at any of its reads changes nothing in the product, and the
// system it took apart is put back. The product has changed its types since
// the program last read them: its Types page shows the types the Fetch read
// once it has read them, else those the program knew before it; the page of
// a source the Fetch took out and put back shows the types the program knew.
TEST_F(TypesPageAfterRunsTest, AFetchStoppedAtAnyReadLeavesThePageShowingWhatTheProgramKnowsTheProductHolds)
{
    const Reads whole = ReadsOfAWholeFetch();
    ASSERT_GT(whole.header, 0);
    ASSERT_GT(whole.count, whole.header);
    for (int read = 1; read <= whole.count; ++read) {
        SCOPED_TRACE(::testing::Message() << "stopped at read " << read << " of " << whole.count);
        MakeKnownSystem();
        Hold(changedSince);
        const std::vector<std::string> lines = Fetch(read).lines;
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Successfully aborted fetch.") << ::testing::PrintToString(lines);
        CTypesPage page(nullptr, *dynamic_cast<CTypeable*>(GetFirstProduct()));
        page.show();
        page.OnSetActive();
        EXPECT_EQ(Shown(page), Showing(read > whole.header ? changedSince : knownFirst));
        CProduct* source = Source();
        ASSERT_NE(source, nullptr);
        CTypesPage sourcePage(nullptr, *dynamic_cast<CTypeable*>(source));
        sourcePage.show();
        sourcePage.OnSetActive();
        EXPECT_EQ(Shown(sourcePage, source), Showing(sourceTypes)) << "the source's types";
    }
}

// After a stopped Fetch, a Refresh from the page ended every way a run ends:
// whole, with warnings, or stopped or failed at any of its reads. The page
// shows what the product holds once the run has read the type directory
// with its header, what the program knew before where it had not: never a
// mix of the two, and never the text that asks for a refresh.
TEST_F(TypesPageAfterRunsTest, AfterAStoppedFetchThePageShowsWhatTheProductHoldsWhateverTheRefreshsEnd)
{
    Fetch(ReadsOfAWholeFetch().count);
    CTypesPage page(nullptr, *dynamic_cast<CTypeable*>(GetFirstProduct()));
    page.show();
    page.OnSetActive();
    ASSERT_EQ(Shown(page), Showing(knownFirst));
    const Reads whole = Refresh(page);
    ASSERT_GT(whole.header, 0);
    ASSERT_GT(whole.count, whole.header);

    // Each run finds the product holding other types than the program knows.
    HeldTypes known = knownFirst;
    auto refresh = [&](const char* end, bool damaged, int read, bool stop) {
        SCOPED_TRACE(::testing::Message() << end << " at read " << read << " of " << whole.count);
        HeldTypes held = known.names == knownFirst.names ? changedSince : knownFirst;
        held.damagedHeader = damaged;
        Hold(held);
        const std::vector<std::string> lines = Refresh(page, read, stop).lines;
        ASSERT_FALSE(lines.empty());
        if (!stop) {
            EXPECT_EQ(lines.back(), end) << ::testing::PrintToString(lines);
        }
        if (read == 0 || read > whole.header)
            known = held;
        EXPECT_EQ(Shown(page), Showing(known));
    };
    refresh("Refresh completed successfully.", false, 0, false);
    refresh("Refresh completed with warnings.", true, 0, false);
    for (int read = 1; read <= whole.count; ++read) {
        refresh("stopped", false, read, true);
        refresh("Refresh failed.", false, read, false);
    }
}

// Delete, Delete all and Rename, opened from the page as the user opens them,
// read and rewrite the product's types on their worker while the page stays
// up and reads its copy of them: the worker never writes that copy (looked at
// from the worker at each read and as the link closes after the last write),
// and the page shows what the product holds once the run has ended.
TEST_F(TypesPageAfterRunsTest, DeleteDeleteAllAndRenameNeverWriteThePagesCopyWhileThePageReadsIt)
{
    enum class Run { Delete, DeleteAll, Rename };
    const struct {
        Run run;
        const char* name;
        std::vector<std::string> left;
    } cases[] = {
        {Run::Delete, "Delete", {"Music"}},
        {Run::DeleteAll, "Delete all", {}},
        {Run::Rename, "Rename", {"Cinema", "Music"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        DestroySystem();
        Connect(ProductRoles::Mirta(), {"Film", "Music"}, 7);
        CProduct* product = Make(ProductRoles::Mirta());
        auto* typeable = dynamic_cast<CTypeable*>(product);
        ASSERT_NE(typeable, nullptr);
        typeable->ReadTypeDirectory(nullptr, nullptr);
        CTypesPage page(nullptr, *typeable);
        page.resize(520, 400);
        page.show();
        page.OnSetActive();
        CTypesList& list = *page.GetList();
        const int factory = product->GetProductType()->GetFamily();
        const std::vector<unsigned char> before(typeable->GetDirectory().begin(), typeable->GetDirectory().end());

        // Each look from the worker waits a little, so that the page reads
        // meanwhile.
        std::atomic<int> looks = 0;
        std::atomic<int> changes = 0;
        const auto look = [&] {
            ++looks;
            const auto now = typeable->GetDirectory();
            if (!std::equal(now.begin(), now.end(), before.begin(), before.end()))
                ++changes;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        operationLink.beforeRead = [&](int, int) { look(); };
        operationLink.beforeClose = look;
        // What the page reads as it shows the types: its list's cells and its
        // Delete All button's state.
        int pageReads = 0;
        const auto readPage = [&] {
            page.UpdateDialogControls();
            for (int row = 0; row < list.GetRowCount(); ++row)
                for (int column = 0; column < list.GetColumnCount(); ++column)
                    list.GetCellText(row, column);
            ++pageReads;
        };

        CResponder::Instance().Reset();
        if (each.run == Run::DeleteAll)
            CResponder::Instance().ScriptResult(IDYES);  // "Are you sure you wish to delete all user types?"
        else
            CResponder::Instance().ScriptResult(each.run == Run::Delete ? CTypesList::ID_DELETE : CTypesList::ID_RENAME);
        CResponder::Instance().ScriptDialog(IDOK, [&](QWidget* shown) {
            auto* operation = dynamic_cast<CAsyncOpDialog*>(shown);
            ASSERT_NE(operation, nullptr);
            if (auto* name = qobject_cast<QLineEdit*>(GetDlgItem(operation, COrletDialog::IDC_NEW_NAME)))
                name->setText(QStringLiteral("Cinema"));
            QTest::mouseClick(operation->GetStartButton(), Qt::LeftButton);
            ASSERT_TRUE(UiCheck::WaitUntil(
                [&] {
                    readPage();
                    return !operation->IsRunning() && !operation->HasWorker();
                },
                60000));
        });
        if (each.run == Run::DeleteAll)
            QTest::mouseClick(GetDlgItem(&page, CTypesPage::IDC_DELETE_ALL), Qt::LeftButton);
        else
            UiCheck::RightClickRow(list, factory);
        operationLink.beforeRead = nullptr;
        operationLink.beforeClose = nullptr;

        EXPECT_GT(looks, 2);
        EXPECT_GT(pageReads, 1);
        EXPECT_EQ(changes, 0) << "the run's worker wrote the page's copy of the types";
        CTypeable held(nullptr);
        held.ReadTypeDirectory(nullptr, nullptr);
        std::vector<std::string> names;
        for (int type = CTypeable::firstUserType; type < CTypeable::firstUserType + held.GetStoredCount(); ++type)
            names.push_back(held.GetTypeName(type).c_str());
        EXPECT_EQ(names, each.left);
        std::vector<std::string> shown;
        for (int row = factory; row < list.GetRowCount(); ++row)
            shown.push_back(list.GetCellText(row, 0).c_str());
        EXPECT_EQ(shown, each.left) << "the page shows what the product holds";
    }
}
