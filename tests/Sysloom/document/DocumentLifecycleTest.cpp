#include "DocumentFixture.h"
#include "GoldenSystem.h"

#include "foundation/FileName.h"
#include "foundation/Stream.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/ProductClass.h"
#include "model/products/ProductWatch.h"
#include "model/products/SystemState.h"
#include "catalogues/Catalogues.h"
#include "model/products/TypeFlags.h"
#include "model/system/BassConfig.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerInsertionRules.h"
#include "platform/Folders.h"
#include "platform/InPlaceFile.h"
#include "support/ChildRun.h"

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A product whose name cannot be written: the save meets an error part way.
class UnwritableProduct : public CProduct {
public:
    explicit UnwritableProduct(const CProductType* type) : CProduct(type, 0) {}
    Util::String GetDisplayName() const override
    {
        Util::Error("The name of %s cannot be written.", "the recorder");
        return "Recorder";
    }
};

// A product whose name throws what the test gives it while the file is written.
class ThrowingProduct : public CProduct {
public:
    explicit ThrowingProduct(const CProductType* type) : CProduct(type, 0) {}
    Util::String GetDisplayName() const override
    {
        if (thrown)
            thrown();
        return "Recorder";
    }
    static inline std::function<void()> thrown;
};

// A product whose name comes with a warning while the file is written.
class WarnedProduct : public CProduct {
public:
    explicit WarnedProduct(const CProductType* type) : CProduct(type, 0) {}
    Util::String GetDisplayName() const override
    {
        Util::Warning("The name of %s is a guess.", "the deck");
        return "Deck";
    }
};

}  // namespace

TEST_F(DocumentTest, WarningsMadeWhileWritingAreShownAfterwardsNotWritten)
{
    MakeOfCode("JLT11");
    SetProductMaker(ProductClass::Plain, [](const CProductType* type) { return new WarnedProduct(type); });
    MakeOfCode("Other...");
    SetProductMaker(ProductClass::Plain, {});
    ReportCollectorScope reports;
    const fs::path path = Save("warned.ovl");
    EXPECT_EQ(reports.Warnings(), std::vector<std::string>{"The name of the deck is a guess."});
    EXPECT_EQ(ReadBytes(path).find("guess"), std::string::npos);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocumentTest, SaveNeedsAController)
{
    EXPECT_FALSE(doc->OnUpdateFileSave());
    docPrompt.Expect("", WinUtil::IDOK);
    EXPECT_FALSE(doc->DoSave((Scratch() / "empty.ovl").string(), true));
    EXPECT_EQ(docPrompt.asked.back().text, "Settings cannot be saved until a controller is inserted.");
    EXPECT_FALSE(doc->OnSaveDocument((Scratch() / "empty.ovl").string()));
    EXPECT_FALSE(fs::exists(Scratch() / "empty.ovl"));

    MakeOfCode("JLT11");
    EXPECT_TRUE(doc->OnUpdateFileSave());
}

TEST_F(DocumentTest, SaveAsProposesTheTitleAsAFileName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Untitled", "Untitled.ovl"}, {"a:b/c", "a_b_c.ovl"}, {"x.OVL", "x.OVL"}, {"room\\one.txt", "room_one.txt.ovl"}};
    for (const auto& [title, name] : cases)
        EXPECT_EQ(CConfigDoc::MakeSaveAsName(title), name) << title;

    // A document never saved is proposed in a folder that exists: the
    // documents folder once there is one, else the sandbox (the home folder
    // outside it). A saved one is proposed in its own folder.
    MakeOfCode("JLT11");
    const fs::path documents = Platform::DocumentsFolder();
    ASSERT_FALSE(fs::exists(documents));
    EXPECT_FALSE(doc->DoSave({}, true)) << "cancelled";
    EXPECT_EQ(docPrompt.proposedNames, std::vector<std::string>{(Platform::SandboxRoot() / "Untitled.ovl").string()});
    fs::create_directories(documents);
    EXPECT_FALSE(doc->DoSave({}, true)) << "cancelled";
    EXPECT_EQ(docPrompt.proposedNames.back(), (documents / "Untitled.ovl").string());

    const fs::path chosen = Scratch() / "Lounge.ovl";
    docPrompt.saveAsName = chosen.string();
    ASSERT_TRUE(doc->DoSave({}, true));
    EXPECT_TRUE(fs::exists(chosen));
    EXPECT_EQ(doc->GetPathName(), chosen.string());
    EXPECT_EQ(doc->GetTitle(), "Lounge.ovl");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(docShell.recentDocuments.back(), chosen.string());
    docPrompt.saveAsName.reset();
    EXPECT_FALSE(doc->DoSave({}, true));
    EXPECT_EQ(docPrompt.proposedNames.back(), chosen.string());
}

TEST_F(DocumentTest, AskSaveDocumentChoosesANameForAReadOnlyOrMissingFile)
{
    MakeOfCode("JLT11");
    const fs::path path = Scratch() / "stored.ovl";
    docPrompt.saveAsName = path.string();
    EXPECT_TRUE(doc->AskSaveDocument(false)) << "a new document has no file: Save As";
    EXPECT_EQ(docPrompt.proposedNames.size(), 1u);

    EXPECT_TRUE(doc->AskSaveDocument(false)) << "unchanged: nothing to save";
    EXPECT_EQ(docPrompt.proposedNames.size(), 1u);

    GetFirstProduct()->SetName("Den");
    docPrompt.Expect("Save Document", WinUtil::IDYES);
    EXPECT_TRUE(doc->AskSaveDocument(false));
    EXPECT_EQ(docPrompt.asked.back().text, "The document must now be saved.\n\nSave to stored.ovl?");
    EXPECT_EQ(docPrompt.proposedNames.size(), 1u) << "saved under its own name";

    GetFirstProduct()->SetName("Lounge");
    docPrompt.Expect("Save Document", WinUtil::IDCANCEL);
    EXPECT_FALSE(doc->AskSaveDocument(false));

    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    docPrompt.saveAsName = (Scratch() / "copy.ovl").string();
    EXPECT_TRUE(doc->AskSaveDocument(false)) << "read-only: Save As";
    EXPECT_EQ(docPrompt.proposedNames.size(), 2u);
    EXPECT_EQ(doc->GetPathName(), (Scratch() / "copy.ovl").string());
    fs::permissions(path, fs::perms::owner_all);

    docPrompt.saveAsName.reset();
    EXPECT_FALSE(doc->AskSaveDocument(true)) << "forced choice, cancelled";
    EXPECT_EQ(docPrompt.proposedNames.size(), 3u);
}

TEST_F(DocumentTest, FailedSaveLeavesTheOldFileAsItWas)
{
    BuildGoldenSystem(docShell);
    const fs::path path = Save("kept.ovl");
    const std::string old = ReadBytes(path);

    SetProductMaker(ProductClass::Plain, [](const CProductType* type) { return new UnwritableProduct(type); });
    MakeOfCode("Other...");
    SetProductMaker(ProductClass::Plain, {});
    docPrompt.Expect("", WinUtil::IDOK);
    EXPECT_FALSE(doc->OnSaveDocument(path.string()));
    EXPECT_EQ(docPrompt.asked.back().text, "Error saving document: The name of the recorder cannot be written.");
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_TRUE(doc->IsModified());

    docPrompt.Expect("", WinUtil::IDOK);
    EXPECT_FALSE(doc->OnSaveDocument((Scratch() / "new.ovl").string()));
    EXPECT_FALSE(fs::exists(Scratch() / "new.ovl")) << "a file the failed save began is not left behind";
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Scratch()))
        ++files;
    EXPECT_EQ(files, 1) << "no temporary file is left either";
}

// A document whose folder takes no new file is rewritten in place: a save that
// fails part way puts the old text back and says so; one killed part way
// leaves the old text in a copy that the next open names, until the document
// is saved whole again.
TEST_F(DocumentTest, ASaveInPlaceThatFailsKeepsTheOldDocument)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed part way" : "out of room part way");
        ASSERT_TRUE(doc->OnNewDocument());
        MakeOfCode("JLT11");
        const fs::path path = Save(killed ? "killed.ovl" : "full.ovl");
        const std::string old = ReadBytes(path);
        ASSERT_TRUE(doc->OnNewDocument());
        BuildGoldenSystem(docShell);
        const fs::path probe = Save("probe.ovl");
        const rlim_t limit = (old.size() + ReadBytes(probe).size()) / 2;
        ASSERT_GT(ReadBytes(probe).size(), old.size() + 100);
        fs::remove(probe);
        fs::permissions(Scratch(), fs::perms::owner_read | fs::perms::owner_exec);
        const TestSupport::ChildOutcome outcome = TestSupport::RunInChild([&]() -> std::string {
            if (!TestSupport::KeepToPermissions())
                return "skip: root cannot give up passing over permissions";
            const TestSupport::FileSizeLimit full(limit, killed);
            docPrompt.Expect("", WinUtil::IDOK);
            const bool saved = doc->OnSaveDocument(path.string());
            return (saved ? "saved|" : "failed|") + (docPrompt.asked.empty() ? "" : docPrompt.asked.back().text);
        });
        fs::permissions(Scratch(), fs::perms::owner_all);
        if (outcome.said.starts_with("skip: "))
            GTEST_SKIP() << outcome.said;
        if (!killed) {
            EXPECT_EQ(outcome.said, "failed|Error saving document: " + path.string() +
                                        ": Write error\nFile too large\nThe file was put back as it was.");
            EXPECT_EQ(ReadBytes(path), old);
            continue;
        }
        EXPECT_EQ(outcome.signal, SIGXFSZ) << outcome.said;
        const std::vector<fs::path> kept = Platform::KeptCopiesOf(path);
        ASSERT_EQ(kept.size(), 1u);
        docPrompt.Expect("", WinUtil::IDOK);
        EXPECT_FALSE(doc->OnOpenDocument(path.string()));
        EXPECT_NE(docPrompt.asked.back().text.find("\nA save of " + path.string() +
                                                   " did not finish; the file as it was before that save is kept in " +
                                                   kept[0].string() + "."),
                  std::string::npos)
            << docPrompt.asked.back().text;
        EXPECT_TRUE(doc->OnOpenDocument(kept[0].string())) << "the copy is the document as it was";
        EXPECT_EQ(ReadBytes(kept[0]), old);
        ASSERT_TRUE(doc->OnSaveDocument(path.string()));
        EXPECT_TRUE(Platform::KeptCopiesOf(path).empty()) << "saved whole: the copy is named no more";
        EXPECT_TRUE(fs::exists(kept[0])) << "and it stays";
    }
}

// A save to a new name writes a file beside it and renames it into place, as
// a save over a file does: the name never stands for a half-written file.
TEST_F(DocumentTest, ASaveToANewNameMakesTheFileAppearWhole)
{
    BuildGoldenSystem(docShell);
    const fs::path path = Scratch() / "new.ovl";
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, Scratch().c_str(), IN_CREATE | IN_MOVED_TO), 0);
    ASSERT_TRUE(doc->OnSaveDocument(path.string()));

    std::vector<std::pair<uint32_t, std::string>> events;
    alignas(inotify_event) char buffer[8192];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            events.emplace_back(event->mask & (IN_CREATE | IN_MOVED_TO), event->len ? event->name : "");
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    EXPECT_EQ(std::count(events.begin(), events.end(), std::pair<uint32_t, std::string>(IN_CREATE, "new.ovl")), 0)
        << "the document's name was made before its text was written";
    EXPECT_EQ(std::count(events.begin(), events.end(), std::pair<uint32_t, std::string>(IN_MOVED_TO, "new.ovl")), 1);
    EXPECT_TRUE(doc->OnOpenDocument(path.string()));
}

TEST_F(DocumentTest, AFailedSaveSaysWhyWhateverWasThrown)
{
    const struct {
        std::function<void()> thrown;
        const char* text;
    } cases[] = {
        {[] { throw std::runtime_error("The disk was taken away."); },
         "Error saving document: The disk was taken away."},
        {[] { throw 7; }, "Error saving document: the cause is not known."},
    };
    BuildGoldenSystem(docShell);
    SetProductMaker(ProductClass::Plain, [](const CProductType* type) { return new ThrowingProduct(type); });
    MakeOfCode("Other...");
    SetProductMaker(ProductClass::Plain, {});
    for (const auto& c : cases) {
        ThrowingProduct::thrown = c.thrown;
        docPrompt.Expect("", WinUtil::IDOK);
        EXPECT_FALSE(doc->OnSaveDocument((Scratch() / "new.ovl").string()));
        EXPECT_EQ(docPrompt.asked.back().text, c.text);
    }
    ThrowingProduct::thrown = {};
}

TEST_F(DocumentTest, SaveIntoAFolderThatCannotHoldFilesFails)
{
    MakeOfCode("JLT11");
    WriteBytes(Scratch() / "plain", "not a folder");
    docPrompt.Expect("", WinUtil::IDOK);
    EXPECT_FALSE(doc->OnSaveDocument((Scratch() / "plain" / "x.ovl").string()));
    EXPECT_NE(docPrompt.asked.back().text.find("Error saving document: "), std::string::npos);
    EXPECT_EQ(ReadBytes(Scratch() / "plain"), "not a folder");
}

TEST_F(DocumentTest, OpenAndSaveKeepTheCurrentFolder)
{
    BuildGoldenSystem(docShell);
    const fs::path before = fs::current_path();
    const Util::FileName threadFolder = Util::FileName::GetCurrentDirectory();
    const fs::path path = Save("here.ovl");
    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(Util::FileName::GetCurrentDirectory(), threadFolder);
    EXPECT_EQ(doc->GetPathName(), path.string());
}

TEST_F(DocumentTest, NewAndCloseEmptyTheSystem)
{
    BuildGoldenSystem(docShell);
    doc->SetModifiedFlag();
    docShell.productsPageDone = true;
    const int shown = docShell.CountCalls("ShowProductsPage");
    ASSERT_TRUE(doc->OnNewDocument());
    EXPECT_TRUE(SystemProducts().empty());
    EXPECT_EQ(doc->GetTitle(), "Untitled");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(docShell.displayMode, 0);
    EXPECT_EQ(docShell.CountCalls("ShowProductsPage"), shown + 1);
    ASSERT_NE(CItem::GetRoot(), nullptr);
    EXPECT_EQ(CItem::GetRoot()->GetName(), "Products");
    EXPECT_EQ(docShell.itemTree.count(CItem::GetRoot()), 1u);

    MakeOfCode("JLT11");
    doc->OnCloseDocument();
    EXPECT_TRUE(SystemProducts().empty());
    EXPECT_EQ(CItem::GetRoot(), nullptr);
    EXPECT_EQ(docShell.mainWindowsDestroyed, 1);
}

TEST_F(DocumentTest, AFileThatCannotBeReadIsNotLoaded)
{
    docPrompt.Expect("", WinUtil::IDOK);
    const fs::path missing = Scratch() / "missing.ovl";
    EXPECT_FALSE(doc->OnOpenDocument(missing.string()));
    EXPECT_EQ(docPrompt.asked.back().text.rfind("Could not load \"" + missing.string() + "\".\n", 0), 0u)
        << docPrompt.asked.back().text;
}

TEST_F(DocumentTest, ASaveOrOpenRemovesTheTemporaryFilesThatKilledSavesLeftBesideTheDocument)
{
    MakeOfCode("JLT11");
    const fs::path document = Scratch() / "lounge.ovl";
    const fs::path stale = Scratch() / ".lounge.ovl.orvane-partial-Ab12Cd";    // however new
    const fs::path writing = Scratch() / ".lounge.ovl.orvane-partial-Ef34Gh";  // a save still at work holds its lock
    const fs::path otherDocument = Scratch() / ".hall.ovl.orvane-partial-Ij56Kl";
    const fs::path usersOwn = Scratch() / ".lounge.ovl.Mn78Op";  // without the writers' mark
    for (const fs::path& file : {stale, writing, otherDocument, usersOwn})
        WriteBytes(file, "<document>");
    const int held = ::open(writing.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    // The first save of a new document, then a save over it, then an open.
    for (const char* step : {"new", "saved again", "opened"}) {
        SCOPED_TRACE(step);
        WriteBytes(stale, "<document>");
        if (std::string(step) == "opened")
            ASSERT_TRUE(doc->OnOpenDocument(document.string()));
        else
            ASSERT_TRUE(doc->OnSaveDocument(document.string()));
        EXPECT_TRUE(fs::exists(document));
        EXPECT_FALSE(fs::exists(stale));
        EXPECT_TRUE(fs::exists(writing));
        EXPECT_TRUE(fs::exists(otherDocument));
        EXPECT_TRUE(fs::exists(usersOwn));
    }
    ::close(held);
}

TEST_F(DocumentTest, ProductsOfUnknownTypesAreNamedAndAutoDoesNotWriteOverTheFile)
{
    const fs::path path = Scratch() / "unknown.ovl";
    const std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<document schema=\"5\">\n"
                             "<source id=\"0x1\" name=\"9TV40\" type=\"9TV40\" />\n"
                             "<source id=\"0x2\" name=\"Attic deck\" type=\"ZZ9000\" x=\"40\" y=\"50\" />\n"
                             "</document>\n";
    WriteBytes(path, text);
    docPrompt.Expect("", WinUtil::IDOK);
    docShell.action = DocumentAction::SaveAndExit;
    {
        ReportCollectorScope reports;
        ASSERT_TRUE(doc->OnOpenDocument(path.string()));
        const std::vector<std::string> warnings = reports.Warnings();
        ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
        EXPECT_NE(warnings[0].find("Attic deck (ZZ9000)"), std::string::npos) << warnings[0];
    }
    EXPECT_EQ(ReadBytes(path), text) << "the file is as it was";
    ASSERT_FALSE(docPrompt.asked.empty());
    EXPECT_EQ(docPrompt.asked.back().text.rfind("\"" + path.string() + "\" was not saved again.\n", 0), 0u)
        << docPrompt.asked.back().text;
    EXPECT_EQ(docShell.exits, 1);
    EXPECT_EQ(docShell.exitStatus, 1);
    // The product stands in the system under the name the user gave it.
    const auto named = std::find_if(SystemProducts().begin(), SystemProducts().end(),
                                    [](CProduct* product) { return product->GetDisplayName() == "Attic deck"; });
    EXPECT_NE(named, SystemProducts().end());
}

// "-auto" writes the pages the user reached as the file names them, whatever
// the pages of this run say: a conversion changes only what it must.
TEST_F(DocumentTest, AutoKeepsTheLastPageTheFileNames)
{
    MakeOfCode("JLT11");
    docShell.lastDonePage = 1;
    const fs::path path = Save("pages.ovl");
    // As the program saves a document it opened: its derived settings settled.
    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    ASSERT_TRUE(doc->OnSaveDocument(path.string()));
    const std::string bytes = ReadBytes(path);
    ASSERT_NE(bytes.find("<LastPage>1</LastPage>"), std::string::npos) << bytes;
    for (const int shown : {14, 0}) {
        SCOPED_TRACE(shown);
        docShell.lastDonePage = shown;
        docShell.action = DocumentAction::SaveAndExit;
        ASSERT_TRUE(doc->OnOpenDocument(path.string()));
        EXPECT_EQ(docShell.exitStatus, 0);
        EXPECT_EQ(ReadBytes(path), bytes);
    }
    // A save the user asks for writes the pages as they stand.
    ASSERT_TRUE(doc->OnSaveDocument(path.string()));
    EXPECT_NE(ReadBytes(path).find("<LastPage>0</LastPage>"), std::string::npos);
}

namespace {

// A loudspeaker type that runs large and needs no amplifier of its own.
const CSpeakerType* LargeActiveSpeaker()
{
    for (const CSpeakerType* row : SpeakerTypes())
        if (row->HasFlag(SpeakerTypeFlags::FullRange) && !row->IsSubwoofer() &&
            !row->HasFlag(SpeakerTypeFlags::AmplifierDriven) && !row->HasFlag(SpeakerTypeFlags::CentreModel) &&
            !row->IsVariant() && (row->GetFlags2() & 0x800000) == 0)
            return row;
    return nullptr;
}

}  // namespace

TEST_F(DocumentTest, ASecondSystemInOneRunIsSavedAsTheSameSystemMadeFirst)
{
    const CSpeakerType* large = LargeActiveSpeaker();
    ASSERT_NE(large, nullptr);
    Util::PushCurrentStream quiet(Util::GetNullStream());
    const auto makeSecond = [&] {
        MakeOfCode("H2VN22");
        ASSERT_NE(InsertSpeaker(large, CSpeakerType::FrontLeft, true, false), nullptr);
    };

    makeSecond();
    const std::string madeFirst = ReadBytes(Save("first.ovl"));

    // A Tavin with fronts and rears whose bass management the user changed,
    // then File > New and the same second system: nothing of the Tavin's
    // system may reach it.
    ASSERT_TRUE(doc->OnNewDocument());
    MakeOfCode("9TV40");
    ASSERT_NE(InsertSpeaker(large, CSpeakerType::FrontLeft, true, false), nullptr);
    ASSERT_NE(InsertSpeaker(large, CSpeakerType::RearLeft, true, false), nullptr);
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout) {
        CBassConfig& config = CBassConfig::Get(layout);
        config.SetRearsLarge(1);
        config.SetSidesLarge(1);
        config.SetSubwooferOption(2, 2);
    }
    ASSERT_TRUE(doc->OnNewDocument());
    EXPECT_FALSE(CBassConfig::AreRearsLarge());
    EXPECT_FALSE(CBassConfig::AreSidesLarge());
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout)
        EXPECT_EQ(CBassConfig::Get(layout).GetName(), "M") << layout;
    makeSecond();
    const std::filesystem::path second = Save("second.ovl");
    EXPECT_EQ(ReadBytes(second), madeFirst);

    // And it reads back as it was written.
    ASSERT_TRUE(doc->OnOpenDocument(second.string()));
    EXPECT_EQ(ReadBytes(Save("reopened.ovl")), madeFirst);
}

namespace {

// The system as a holder of a product sees it when it is told the product goes.
struct Seen {
    std::size_t products;
    int links;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    return out << seen.products << " products, " << seen.links << " links";
}

}  // namespace

// Whatever holds a product (a Properties window, a drop that opened one) is
// told as the document's system goes, a new document made or another opened
// (as a fetch that does not complete puts the system back), while the whole
// system still stands: every product in its place and every link made, so
// that what it does as it lets go (a window closing, its page written back)
// meets the system it knew, not the half of it a controller's teardown has
// left.
TEST_F(DocumentTest, WhatHoldsAProductIsToldWhileTheWholeSystemStandsAsTheDocumentGoes)
{
    BuildGoldenSystem(docShell);
    std::vector<CProduct*> held(SystemProducts().begin(), SystemProducts().end());
    for (const auto& place : SpeakerTable())
        for (CProduct* speaker : place)
            if (speaker)
                held.push_back(speaker);
    const auto links = [] {
        int linked = 0;
        for (const CProduct* product : SystemProducts())
            for (const CConnection* connection : product->GetConnections())
                linked += connection->IsConnected() ? 1 : 0;
        for (const auto& place : SpeakerTable())
            for (const CProduct* speaker : place)
                if (speaker)
                    for (const CConnection* connection : speaker->GetConnections())
                        linked += connection->IsConnected() ? 1 : 0;
        return linked;
    };
    const Seen whole{SystemProducts().size(), links()};
    ASSERT_GT(held.size(), 2u);
    ASSERT_GT(whole.links, 0);

    std::vector<Seen> seen;
    std::vector<CProductWatch> watches;
    for (CProduct* product : held)
        watches.emplace_back(product, [&] { seen.push_back({SystemProducts().size(), links()}); });
    ASSERT_TRUE(doc->OnNewDocument());
    EXPECT_TRUE(std::all_of(watches.begin(), watches.end(), [](const CProductWatch& watch) { return watch.IsGone(); }));
    EXPECT_EQ(seen, std::vector<Seen>(held.size(), whole));
}
