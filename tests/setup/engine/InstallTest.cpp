/*
 * Runs CSetupEngine::InstallAll in the fixture's sandbox and checks what it leaves behind: files
 * and their modes, the installation record, registry values, desktop entries and messages. A test
 * first writes archives or folders into source or web, then loads a manifest naming them, sets the
 * client's failures and the scripted answers, and only then runs the engine. Problems that stop a
 * run arrive as Util::Exception, lesser ones as reports in the stream. Some tests run the engine
 * twice, because the second run builds on what the first one left.
 */
#include "EngineFixture.h"

#include "foundation/Exception.h"
#include "foundation/HtmlResources.h"
#include "foundation/MessageBoxTypes.h"
#include "foundation/Progress.h"
#include "platform/AtomicFile.h"
#include "platform/PendingFileOperations.h"
#include "setup/engine/DownloadHold.h"
#include "setup/engine/InstallRecord.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using TestFiles::ModeOf;
using TestFiles::Listing;
using TestFiles::ReadText;
using TestFiles::WriteText;

namespace {


// Steps on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa". A part that does not occur gives 0.
int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// One component that takes many branches at once. In the registry block, 12 is to become a number
// while 12a and 3.70 stay text, a KEY without a name adds to its parent, and HKEY_NOWHERE is no
// root at all. In the menu block, an empty entry takes its defaults from the component, and
// "../escape" and "a/b" are names that must be refused. The expectations of the first test depend
// on these exact texts.
const char* const toolComponent =
    "<component name=\"Tool\" id=\"tool\" version=\"1.2.0.5\" href=\"tool.zip\" exe=\"bin/tool\" selectifnewer=\"true\">"
    "<description>The tool</description>"
    "<registry><HKEY_CURRENT_USER><Software><KEY name=\"Orvane\">"
    "  <VALUE name=\"Path\">%INSTALLDIR%</VALUE><VALUE name=\"Count\">12</VALUE><VALUE name=\"Code\">12a</VALUE>"
    "  <VALUE name=\"Owner\">%USER%</VALUE>"
    "  <KEY><VALUE name=\"Same\">1</VALUE></KEY>"
    "  <Version>3.70</Version><Nested>default text<Inner>5</Inner></Nested><Empty><child/></Empty>"
    "</KEY></Software></HKEY_CURRENT_USER><HKEY_NOWHERE/></registry>"
    "<startmenu><delete><name>Old</name><name>../escape</name></delete>"
    "  <entry/><entry><name>Tool Help</name><target>%INSTALLDIR%/doc</target><description>Help</description></entry>"
    "  <entry><name>a/b</name></entry></startmenu>"
    "</component>";

}  // namespace

class InstallTest : public EngineFixture {
protected:
    // The entries probe three rules: bin/tool gets no mode here, so its execute bits must come
    // from being the component's exe; lib/data carries a setuid bit (04640) that must be dropped;
    // ../escape would land beside the installation folder.
    void WriteToolArchive()
    {
        TestZip::Write(source / "tool.zip", {TestZip::File("bin/tool", "#!/bin/sh\n"),
                                             TestZip::File("lib/data", "data", 04640),
                                             TestZip::File("../escape", "x")});
    }
};

// One full installation from a local manifest, checked output by output, then repeated over
// itself. The sections depend on the same run, so a change to the manifest or to the owner and
// company can affect checks much further down.
TEST_F(InstallTest, InstallsFilesRecordsRegistryAndEntries)
{
    WriteToolArchive();
    WriteText(source / "docs/a.txt", "a");
    WriteText(source / "docs/sub/b.txt", "b");
    // The copied folder brings a file with the record's own name. If its line were merged into the
    // record setup writes, the installation would claim a path that it never created.
    WriteText(source / "docs/Manifest.txt", "/etc/passwd\r\n");
    WriteText(source / "readme.txt", "read me");
    const fs::path applications = folders.applications / "Orvane";
    // An entry from before the run, which the manifest's delete list names as Old and the run must
    // remove.
    WriteText(applications / "Old.desktop", "old");
    // The ampersand and the less-than sign are markup in XML, and the Uninstall entry is made from
    // an XML template, so these values show whether they pass through unharmed.
    engine.user = "Smith & Co";
    engine.company = "A<B";
    // The components cover an archive, a folder and a single file. The last has no selectifnewer
    // and so stays unselected; its folder "none" must not appear.
    LoadLocal(std::string(toolComponent) +
              "<component name=\"Docs\" href=\"docs\" installsubdir=\"docs\" selectifnewer=\"true\"/>"
              "<component name=\"Readme\" href=\"readme.txt\" installsubdir=\"info\" selectifnewer=\"true\"/>"
              "<component name=\"Unselected\" href=\"readme.txt\" installsubdir=\"none\"/>");

    engine.InstallAll();

    EXPECT_EQ(ReadText(Installed("bin/tool")), "#!/bin/sh\n");
    EXPECT_EQ(ModeOf(Installed("bin/tool")), 0755u) << "the component's program";
    EXPECT_EQ(ModeOf(Installed("lib/data")), 0640u) << "archive bits without setuid";
    EXPECT_EQ(ModeOf(Installed("bin")), 0755u);
    // The installation folder is programFiles/Orvane, so ../escape would resolve to
    // programFiles/escape. The run reports the entry and carries on with the rest.
    EXPECT_FALSE(fs::exists(folders.programFiles / "escape"));
    EXPECT_TRUE(stream.Reported("Failed to create ..\\escape")) << testing::PrintToString(stream.reports);
    EXPECT_EQ(ReadText(Installed("docs/sub/b.txt")), "b");
    EXPECT_EQ(ReadText(Installed("info/readme.txt")), "read me");
    EXPECT_FALSE(fs::exists(Installed("none")));
    EXPECT_EQ(ReadText(Installed("setup")), "setup program");
    EXPECT_EQ(ModeOf(Installed("setup")), 0755u);
    EXPECT_NE(stream.printed.find("Installing Tool..."), std::string::npos);

    const std::string folder = engine.installFolder;
    const std::string record = ReadText(Installed("Manifest.txt"));
    // Finding the text with rfind at position 0 tests that the record begins with it: the mark
    // line first, then the line with the creation time.
    EXPECT_EQ(record.rfind(std::string(CInstallRecord::kMarkLine) + "\r\n# Created by installation on ", 0), 0u)
        << record;
    // The line ends on both sides make this match a whole line, not a longer path that merely
    // contains this one.
    EXPECT_NE(record.find("\r\n" + folder + "/bin/tool\r\n"), std::string::npos) << record;
    EXPECT_NE(record.find("\r\n" + folder + "/setup\r\n"), std::string::npos) << record;
    const std::string docsRecord = ReadText(Installed("docs/Manifest.txt"));
    // The line end after docs/sub is needed: without it the search would already match inside the
    // line of docs/sub/b.txt, and the order could not be told.
    EXPECT_LT(docsRecord.find(folder + "/docs/sub/b.txt"), docsRecord.find(folder + "/docs/sub\r\n"))
        << "a folder's line follows its contents";
    EXPECT_EQ(docsRecord.find("passwd"), std::string::npos) << "the copied folder's own record is not taken over";
    EXPECT_NE(ReadText(Installed("info/Manifest.txt")).find(folder + "/info/readme.txt"), std::string::npos);

    // App Paths, Components key, registry block.
    const std::string appPaths = Setup::appPathsKey;
    // The key is named after the program file, and the empty value name reads the key's default
    // value. Setup itself is listed under the fixed name OrvaneSetup.exe, although its file is
    // called setup.
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, appPaths + "\\tool", ""), folder + "/bin/tool");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, appPaths + "\\OrvaneSetup.exe", ""), folder + "/setup");
    const std::string components = std::string(Setup::componentsKey) + "tool";
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, components, "name"), "Tool");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, components, "v2"), "20");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, components, "v4"), "5");
    EXPECT_EQ(CInstallInfo("tool", true).installedVersion, Util::Version(1, 20, 0, 5));
    const auto block = WinUtil::CRegistryKey::OpenExisting(HKEY_CURRENT_USER, "Software\\Orvane");
    EXPECT_EQ(block.ReadString("Path"), folder);
    // The type is checked as well as the value, since the text 12 and the number 12 are different
    // registry values. 12a has a letter in it and stays REG_SZ.
    EXPECT_EQ(block.GetValueType("Count"), REG_DWORD);
    EXPECT_EQ(block.ReadInt("Count"), 12u);
    EXPECT_EQ(block.GetValueType("Code"), REG_SZ);
    EXPECT_EQ(block.ReadString("Code"), "12a");
    EXPECT_EQ(block.ReadString("Owner"), "Smith & Co");
    EXPECT_EQ(block.ReadString("Same"), "1") << "a KEY without a name writes into its parent";
    // Stored as a number, 3.70 could come back as 3.7; the trailing zero shows that the text was
    // kept.
    EXPECT_EQ(block.ReadString("Version"), "3.70");
    // Nested has a child element, so it becomes a key: its own text goes to the default value and
    // the childless Inner becomes a value below it. Empty becomes a key for the same reason,
    // though it has no text.
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\Orvane\\Nested", ""), "default text");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\Orvane\\Nested", "Inner"), "5");
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Orvane\\Empty"));
    EXPECT_TRUE(stream.Reported("Failed to open registry key \"HKEY_NOWHERE\""));

    // Desktop entries.
    EXPECT_FALSE(fs::exists(applications / "Old.desktop"));
    // The empty entry element gives Tool.desktop, named after the component and starting its exe.
    // Tool Help becomes Tool-Help.desktop, with a hyphen for the blank. The two entries checked
    // after it are not in the manifest; setup adds them itself.
    EXPECT_NE(ReadText(applications / "Tool.desktop").find(folder + "/bin/tool"), std::string::npos);
    EXPECT_NE(ReadText(applications / "Tool-Help.desktop").find("Help"), std::string::npos);
    EXPECT_TRUE(fs::exists(applications / "Browse-Installation.desktop"));
    EXPECT_NE(ReadText(applications / "Check-for-Updates.desktop").find("-c"), std::string::npos);
    EXPECT_TRUE(stream.Reported("\"a/b\" cannot be used as a shortcut name"));
    EXPECT_TRUE(stream.Reported("\"../escape\" cannot be used as a shortcut name"));

    // The Uninstall entry.
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, UninstallEntry(), "RegOwner"), "Smith & Co");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, UninstallEntry(), "RegCompany"), "A<B");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, UninstallEntry(), "InstallLocation"), folder);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, UninstallEntry(), "UninstallString"), folder + "/setup -u");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, UninstallEntry(), "VersionString"), "9.1.2.3");
    EXPECT_EQ(WinUtil::CRegistryKey::OpenExisting(HKEY_LOCAL_MACHINE, UninstallEntry().c_str()).GetValueType("InstallDate"),
              REG_DWORD);
    EXPECT_FALSE(engine.restartNeeded);

    // A second installation of the same files leaves the record as it was:
    // each path is listed once; a setup that is not newer is not copied again.
    const std::string recorded = ReadText(Installed("Manifest.txt"));
    engine.ownVersion = Util::Version(0, 0, 0, 0);
    engine.InstallAll();
    EXPECT_EQ(ReadText(Installed("Manifest.txt")), recorded);
    EXPECT_EQ(Count(recorded, "# Created by installation on "), 1);
    EXPECT_EQ(Count(recorded, folder + "/setup\r\n"), 1);
}

namespace {

// Turns an element name of a registry block into the predefined root key, ignoring case. An
// unknown name such as HKEY_NOWHERE gives null.
HKEY RootNamed(const Util::String& name)
{
    for (const auto& [rootName, root] : {std::pair{"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                                         std::pair{"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                                         std::pair{"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                                         std::pair{"HKEY_USERS", HKEY_USERS}})
        if (name.CompareNoCase(rootName) == 0)
            return root;
    return nullptr;
}

// Compares every value that the registry XML element asks for under key with
// what the registry holds: the element's text (macros expanded by expand)
// as the key's default value, a VALUE child or a child of another name
// without children as a value, a KEY child or a child with children as a
// sub-key. What differs is added to wrong.
void CompareWritten(const Util::XMLElement& element, HKEY root, const std::string& key,
                    const std::function<std::string(const Util::String&)>& expand, std::vector<std::string>& wrong)
{
    // Adds a line to wrong instead of failing at once, so one run lists the differences together.
    // The texts go through PrintToString, which makes blanks, tabs and other bytes visible in the
    // message.
    const auto compare = [&](const std::string& name, const Util::String& text) {
        const std::string wanted = expand(text);
        const std::string held = WinUtil::CRegistryKey::OpenExisting(root, key.c_str()).ReadString(name.c_str());
        if (held != wanted)
            wrong.push_back(key + " " + name + ": " + testing::PrintToString(held) + " for " +
                            testing::PrintToString(wanted));
    };
    // An element without text asks for no default value, so nothing is compared for it.
    if (!element.GetText().empty())
        compare("", element.GetText());
    for (auto child = element.Begin(); child != element.End(); ++child) {
        const Util::String name = child.GetName();
        const bool isKey = name.CompareNoCase("KEY") == 0;
        const bool isValue = name.CompareNoCase("VALUE") == 0;
        const char* named = child.GetAttribute("name");
        // VALUE is treated as a value even if it has children, and KEY as a key even if it has
        // none. For other names the children decide: Version with only text is a value, Nested
        // with an Inner child is a key.
        if (isValue || (!isKey && child.GetChild(0).IsNull())) {
            compare(isValue ? std::string(named ? named : "") : std::string(name), child.GetText());
            continue;
        }
        const std::string keyName = isKey ? std::string(named ? named : "") : std::string(name);
        // Joins the path without stray backslashes: under an empty key, Software stays Software;
        // under Software, Orvane gives Software\Orvane; a KEY without a name keeps its parent's
        // path, so its values are looked up there.
        CompareWritten(child, root, keyName.empty() ? key : key.empty() ? keyName : key + "\\" + keyName, expand,
                       wrong);
    }
}

}  // namespace

// Every value setup writes into the registry, found where setup takes it from
// (the Uninstall entry's template and each installed component's registry
// block), reads back byte for byte: the folder, owner and company with blanks
// at their ends and inside, a tab, markup characters, digits that would not
// read back as the number they are. The installation is found again by its
// folder as it is.
TEST_F(InstallTest, EveryValueSetupWritesReadsBackByteForByte)
{
    WriteToolArchive();
    // Blanks at the start, doubled in the middle and at the end: trimming or collapsing them
    // anywhere on the way would name a different folder.
    engine.installFolder = (folders.programFiles / " Or  vane ").c_str();
    engine.user = " Jo  <Bloggs> & Co\t";
    // Stored as a number, this would read back as 7, so it has to remain text although it consists
    // of digits.
    engine.company = "007";
    // The macros appear alone, between line breaks and indentation, and within longer text, as
    // VALUE children and as named elements, so the different ways of asking for a value are all
    // compared.
    LoadLocal("<component name=\"Tool\" id=\"tool\" href=\"tool.zip\" exe=\"bin/tool\" selectifnewer=\"true\">"
              "<registry><HKEY_CURRENT_USER><Software><KEY name=\"Orvane\"><KEY name=\"Tool\">"
              "  <VALUE name=\"Folder\">%INSTALLDIR%</VALUE><VALUE name=\"Owner\">\n    %USER%\n  </VALUE>"
              "  <Company>%COMPANY%</Company><Line>%USER% of %COMPANY%</Line><Program>%INSTALLDIR%/bin/tool</Program>"
              "</KEY></KEY></Software></HKEY_CURRENT_USER></registry></component>");
    engine.InstallAll();

    // Works out the wanted text from the element's text after parsing, so the angle brackets in
    // the owner's name are never taken for markup. ExpandMacros does the engine's part; the web
    // site and version macros of the template are filled in here.
    const auto expand = [this](const Util::String& text) {
        Util::String plain = text;
        engine.ExpandMacros(plain);
        plain.ReplaceAll("%WEBSITE%", Setup::makerWebSite);
        const int numbers[] = {engine.ownVersion.major, engine.ownVersion.minor, engine.ownVersion.revision,
                               engine.ownVersion.build};
        for (int i = 0; i < 4; ++i)
            plain.ReplaceAll(Util::String::Format("%%V%d%%", i).c_str(), std::to_string(numbers[i]).c_str());
        return std::string(plain);
    };
    std::vector<std::string> wrong;
    Util::XMLDoc uninstallTemplate;
    uninstallTemplate.Parse(WinUtil::LoadHtmlResource(Setup::uninstallTemplateResource));
    // The template's elements start directly below HKEY_LOCAL_MACHINE, hence the empty key; the
    // walk builds up the path from there.
    CompareWritten(uninstallTemplate.GetRoot(), HKEY_LOCAL_MACHINE, "", expand, wrong);
    // Counts the compared root blocks. Without the check for exactly 1 below, a manifest whose
    // registry block was not found would leave wrong empty and the test would pass without
    // comparing anything.
    int blocks = 0;
    Setup::ForEachRecord(Setup::GetLocalRoot(), [&](CInstallInfo& record) {
        // Groups and unselected components wrote nothing, so comparing their blocks would report
        // values that were never due.
        if (!record.isComponent || !record.selected)
            return;
        Util::XMLDoc component;
        component.Parse(record.componentXml);
        // The outer loop visits the registry elements, the inner one the root blocks in them. A
        // block's name gives the root key, and the walk begins below it with an empty path.
        for (auto registry = component.GetRoot().Children("registry"); registry != component.GetRoot().End();
             ++registry)
            for (auto block = registry.Begin(); block != registry.End(); ++block, ++blocks)
                CompareWritten(block, RootNamed(block.GetName()), "", expand, wrong);
    });
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(wrong, std::vector<std::string>{});

    const std::string folder = engine.installFolder;
    engine.FindInstallation();
    EXPECT_EQ(engine.installFolder, folder);
    EXPECT_EQ(engine.user, " Jo  <Bloggs> & Co\t");
    EXPECT_EQ(engine.company, "007");
}

// Entries that fail inside an otherwise readable archive are reported one by one with a reason,
// and the run goes on: the good entry is still unpacked.
TEST_F(InstallTest, ArchiveEntriesThatCannotBeCreatedSayWhy)
{
    // The first bad entry states a checksum that does not fit its data, the second has the mode of
    // a symbolic link. The last packs 100 bytes but claims 2u << 20, that is 2097152, about 20971
    // times as much and far over the limit of 1000.
    TestZip::Write(source / "tool.zip",
                   {TestZip::File("good", "1"), TestZip::Entry {"bad crc", "data", 0, 0x12345678},
                    TestZip::Entry {"link", "/etc/passwd", S_IFLNK | 0777},
                    TestZip::Entry {"bomb", std::string(100, 'x'), 0, 0, 2u << 20, 100}});
    LoadLocal("<component name=\"Tool\" id=\"tool\" href=\"tool.zip\" selectifnewer=\"true\"/>");

    engine.InstallAll();

    EXPECT_EQ(ReadText(Installed("good")), "1");
    const struct {
        const char* entry;
        const char* reason;
    } cases[] = {
        {"bad crc", "The unpacked data does not match its checksum."},
        {"link", "The archive holds a link, a device or a pipe here, not a file."},
        {"bomb", "The entry claims to unpack to over 1000 times its packed size."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(stream.Reported("2 Failed to create " + Installed(c.entry).string() + ".\n" + c.reason))
            << testing::PrintToString(stream.reports);
        // symlink_status looks at the entry itself and does not follow it, so a link left behind
        // is found whatever it points to.
        EXPECT_FALSE(fs::exists(fs::symlink_status(Installed(c.entry))));
    }
}

// Without selectifnewer the component is listed but not selected. The run must then neither create
// the installation folder nor touch the Uninstall entry of another name that is already there.
TEST_F(InstallTest, NothingSelectedTouchesNothing)
{
    WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, (std::string(Setup::uninstallKey) + "\\Orvane Old").c_str())
        .WriteString("DisplayName", "old");
    WriteText(source / "f.txt", "x");
    LoadLocal("<component name=\"F\" href=\"f.txt\"/>");
    engine.InstallAll();
    EXPECT_FALSE(fs::exists(Installed("")));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(Setup::uninstallKey) + "\\Orvane Old"));
}

// The root, the home folder, the program and applications folders and the temporary folder hold
// far more than one installation, so InstallAll must refuse them with an exception.
TEST_F(InstallTest, RefusesFoldersThatAreNoInstallationFolder)
{
    WriteText(source / "f.txt", "x");
    LoadLocal("<component name=\"F\" href=\"f.txt\" selectifnewer=\"true\"/>");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/root";
    // The home folder falls back to /root when HOME is not set, because building a string from a
    // null pointer is undefined.
    for (const std::string& folder : {std::string("/"), home, folders.programFiles.string(),
                                      folders.applications.string(), std::string(Util::FileName::GetTempDirectory())}) {
        engine.installFolder = folder.c_str();
        try {
            engine.InstallAll();
            ADD_FAILURE() << folder;
        } catch (const Util::Exception& error) {
            // The text is checked too, since an exception for some other cause would otherwise
            // pass as a refusal.
            EXPECT_NE(std::string(error.what()).find("cannot be used as an installation folder"), std::string::npos);
        }
    }
}

// Two runs over the same component: the first fails once and succeeds on Retry, the second fails
// and is cancelled. The second needs the Uninstall entry that the first one wrote.
TEST_F(InstallTest, DownloadsRetryOnRequestAndCancelStops)
{
    TestZip::Write(web / "pack.zip", {TestZip::File("pack/file", "packed")});
    // Only the form of a SHA-256 digest, 64 hexadecimal digits. The fake client compares nothing;
    // it just notes the digest in its request, where the test can see that the manifest's value
    // was passed on.
    const std::string digest(64, 'a');
    LoadWeb("<component name=\"Pack\" id=\"pack\" href=\"pack.zip\" version=\"2.0\" selectifnewer=\"true\" size=\"6\""
            " sha256=\"" + digest + "\"/>");
    client.failures = 1;
    stream.answers = {4};  // Retry
    engine.InstallAll();
    EXPECT_EQ(ReadText(Installed("pack/file")), "packed");
    // The failed request and its repetition. The second must carry the same host, path, share and
    // digest; its share is 100 because Pack is the only component.
    ASSERT_EQ(client.requests.size(), 2u);
    EXPECT_EQ(client.requests[1], "updates.example download/pack.zip 100 " + digest);
    ASSERT_EQ(stream.questions.size(), 1u);
    EXPECT_NE(stream.questions[0].find("Failed to download pack.zip from the Orvane web site update area."),
              std::string::npos);
    EXPECT_NE(stream.printed.find("Connecting to the Orvane web site..."), std::string::npos);
    EXPECT_NE(stream.printed.find("Downloading Pack "), std::string::npos) << stream.printed;
    EXPECT_EQ(clock.Sleeps().empty(), false) << "going online waits on the platform clock";

    // Cancel: the run stops, the temporary file goes, the old entry stays.
    const Util::String entryBefore = Value(HKEY_LOCAL_MACHINE, UninstallEntry(), "InstallLocation");
    // If the first run had written no entry, the comparison after the cancelled run would hold
    // between two empty texts and prove nothing.
    ASSERT_FALSE(entryBefore.empty());
    // The listing is taken just before the cancelled run, so a download left behind would show up
    // as an extra name.
    const std::string temporaryBefore = TestFiles::Listing(Util::FileName::GetTempDirectory().c_str());
    // More failures than requests to come: the single answer, 2 for Cancel, ends the run at its
    // first question.
    client.failures = 5;
    stream.answers = {2};
    EXPECT_THROW(engine.InstallAll(), Util::Exception);
    EXPECT_EQ(TestFiles::Listing(Util::FileName::GetTempDirectory().c_str()), temporaryBefore);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, UninstallEntry(), "InstallLocation"), entryBefore);
}

// A download whose file is refused (damaged) says why, without advice about
// the Internet connection, and does not offer to fetch the same file first.
TEST_F(InstallTest, ARefusedDownloadSaysWhyAndDoesNotOfferRetryFirst)
{
    TestZip::Write(web / "pack.zip", {TestZip::File("pack/file", "packed")});
    LoadWeb("<component name=\"Pack\" id=\"pack\" href=\"pack.zip\" version=\"2.0\" selectifnewer=\"true\"/>");
    client.failures = 1;
    client.refusedFile = "The downloaded file is damaged: its SHA-256 digest does not match.";
    stream.answers = {2};  // Cancel
    EXPECT_THROW(engine.InstallAll(), Util::Exception);
    ASSERT_EQ(stream.questions.size(), 1u);
    // Compares the whole question, so added advice about the connection would fail here as well as
    // a missing reason.
    EXPECT_EQ(stream.questions[0], "Failed to download pack.zip from the Orvane web site update area.\n"
                                   "The downloaded file is damaged: its SHA-256 digest does not match.");
    // MB_DEFMASK leaves only the bits that choose the default button. The second button must be
    // preselected, so that just pressing Enter does not fetch the same file again.
    EXPECT_EQ(stream.styles[0] & WinUtil::MB_DEFMASK, unsigned{WinUtil::MB_DEFBUTTON2});
}

// A setup killed while checking or installing leaves its downloads in the
// temporary folder, with the partial files they were being written through;
// the next run clears them, but never a download a setup at work holds nor
// another file there.
TEST_F(InstallTest, DownloadsOfKilledSetupsAreClearedAndHeldOnesKept)
{
    const fs::path temporary = Util::FileName::GetTempDirectory().c_str();
    WriteText(temporary / "Orvane91.zip", "left by a killed setup");
    WriteText(temporary / "Orvane92.zip", "held by a setup at work");
    WriteText(temporary / "Orvane93.xml", "left by a killed check");
    WriteText(temporary / "Orvane94.xml", "held by a check at work");
    // The x where a digit should be makes this no download name. It guards against a pattern that
    // only looks at the beginning and the extension.
    WriteText(temporary / "Orvane9x.zip", "not a download's name");
    WriteText(temporary / "notes.xml", "not a download's name");
    // What a writer killed meanwhile leaves: a partial file whose lock is gone.
    const auto killedWriter = [&](const char* target) {
        // The descriptor belongs to the caller. Closing it without removing the file leaves what a
        // killed process leaves: the partial file is there, but nobody holds it.
        const Platform::MarkedTemporary left = Platform::CreateMarkedTemporary(temporary / target);
        ::close(left.fd);
        return left.path;
    };
    const std::vector<fs::path> cleared = {killedWriter("Orvane95.zip"), killedWriter("Orvane96.xml")};
    const fs::path others = killedWriter("notes.xml");
    // Its descriptor stays open until the end of the test, so during InstallAll this partial file
    // counts as being written.
    const Platform::MarkedTemporary atWork = Platform::CreateMarkedTemporary(temporary / "Orvane97.zip");
    // The holds are local objects that must outlive InstallAll. If they were released earlier, the
    // two held files would look like the abandoned ones.
    Setup::DownloadHold heldZip;
    heldZip.Take((temporary / "Orvane92.zip").c_str());
    Setup::DownloadHold heldList;
    heldList.Take((temporary / "Orvane94.xml").c_str());
    WriteText(source / "readme.txt", "read me");
    LoadLocal("<component name=\"Readme\" href=\"readme.txt\" selectifnewer=\"true\"/>");
    // The component is a local file and needs no download; the clearing has to happen in such a
    // run too.
    engine.InstallAll();
    for (const char* gone : {"Orvane91.zip", "Orvane93.xml"})
        EXPECT_FALSE(fs::exists(temporary / gone)) << gone;
    for (const fs::path& gone : cleared)
        EXPECT_FALSE(fs::exists(gone)) << gone;
    for (const char* kept : {"Orvane92.zip", "Orvane94.xml", "Orvane9x.zip", "notes.xml"})
        EXPECT_TRUE(fs::exists(temporary / kept)) << kept;
    EXPECT_TRUE(fs::exists(others)) << "another program's partial file";
    EXPECT_TRUE(fs::exists(atWork.path)) << "a download being written";
    ::close(atWork.fd);
}

// A download that fails (here its digest does not match) takes back the
// progress it showed, and a first component that fails so leaves the
// installation unchanged: no record, nothing to repair.
TEST_F(InstallTest, AFailedDownloadTakesBackItsProgressAndChangesNothing)
{
    // Pack is 70 % of the installation: its download, begun at 20 % (going
    // online), would show 90 %.
    TestZip::Write(web / "pack.zip", {TestZip::File("data", std::string(700, 'd'))});
    // The sizes in the manifest set the shares: 700 of 1000 bytes for Pack and 300 for More.
    TestZip::Write(web / "more.zip", {TestZip::File("more", std::string(300, 'm'))});
    LoadWeb("<component name=\"Pack\" id=\"pack\" href=\"pack.zip\" size=\"700\" selectifnewer=\"true\"/>"
            "<component name=\"More\" id=\"more\" href=\"more.zip\" size=\"300\" selectifnewer=\"true\"/>");
    client.failures = 1;
    // Makes the fake client add Pack's share to the last percentage before it fails: 20 + 70 = 90.
    // The engine has to take that back to 20.
    client.progressOfFailures = true;
    engine.installFolder = (folders.programFiles / "Fresh").c_str();
    // The reporter is declared before the scope that makes it current, so it outlives the scope.
    // Client and engine then report to this object, where the test can read the last percentage.
    Util::ProgressReporter reporter;
    Util::PushProgressReporter scope(reporter);
    stream.answers = {WinUtil::IDCANCEL};
    EXPECT_THROW(engine.InstallAll(), Util::Exception);
    ASSERT_EQ(stream.questions.size(), 1u);
    // Back where it stood before the download: going online's 20 %.
    EXPECT_EQ(reporter.GetLastPercent(), 20u) << "the failed download's progress stays shown";
    EXPECT_FALSE(engine.installationChanged);
    EXPECT_FALSE(fs::exists(Installed("Manifest.txt"))) << Listing(engine.installFolder.c_str());

    // Once a component is being unpacked, the installation has changed.
    client.failures = 0;
    // The same engine runs again, now with working downloads. The flag that stayed false after the
    // failed download must become true.
    engine.InstallAll();
    EXPECT_TRUE(engine.installationChanged);
}

// Setup's own new program, staged beside the running one until setup's end,
// is held: a second run in the same setup (Back, then Start again) clears the
// partial files of killed runs but keeps it, and setup's end puts it in place.
TEST_F(InstallTest, TheStagedOwnProgramOutlivesASecondRun)
{
    engine.installFolder = (folders.programFiles / "Orvane").c_str();
    WriteText(Installed("setup"), "running setup");
    // The running program is now the very file that the archive wants to replace, so the new one
    // has to be staged until the end instead of being written over it.
    engine.ownProgram = Installed("setup").c_str();
    TestZip::Write(source / "setup.zip", {TestZip::File("setup", "new setup", 0755)});
    LoadLocal("<component name=\"Setup\" id=\"setup\" href=\"setup.zip\" selectifnewer=\"true\"/>");
    engine.InstallAll();
    engine.InstallAll();
    std::vector<std::string> failures;
    // Carries out the operations put off until setup's end. A failed one is passed to the callback
    // as a line, so the empty list below shows that the staged file was still there to be moved.
    EXPECT_TRUE(Platform::PendingFileOperations::ForThisProcess().Run(
        [&failures](const std::string& line) { failures.push_back(line); }));
    EXPECT_EQ(failures, std::vector<std::string>{});
    EXPECT_EQ(ReadText(Installed("setup")), "new setup");
}

// Checks three broken components in turn. In each case InstallAll must throw with the fitting
// message and leave no Uninstall entry for an installation that did not complete.
TEST_F(InstallTest, FailuresThatStopTheRun)
{
    struct Case {
        const char* what;
        std::string manifest;
        bool web;
        const char* message;
    } cases[] = {
        {"not an archive", "<component name=\"Bad\" href=\"bad.zip\" selectifnewer=\"true\"/>", false,
         "Cannot open the archive"},
        {"mirror file gone", "<component name=\"Gone\" href=\"gone.zip\" selectifnewer=\"true\"/>", true,
         "Failed to copy"},
        {"web file not zip", "<component name=\"Exe\" href=\"tool.exe\" selectifnewer=\"true\"/>", true,
         "Don't know how to process tool.exe"},
    };
    WriteText(source / "bad.zip", "not a zip");
    WriteText(web / "gone.zip", "soon gone");
    WriteText(web / "tool.exe", "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The trees outlast a single case, so without this the broken component of the case before
        // would be loaded again with the next one.
        Setup::ResetComponentTrees();
        const bool mirror = c.message == std::string("Failed to copy");
        // A local folder makes the engine copy the web component's file from there instead of
        // requesting it. It is set for the case of the missing mirror file and emptied for the
        // others.
        engine.localFolder = mirror ? web.c_str() : "";
        if (c.web)
            LoadWeb(c.manifest);
        else
            LoadLocal(c.manifest);
        // The order matters: the manifest is loaded while the file exists, so the failure comes
        // from the copy itself and not from the listing.
        if (mirror)
            fs::remove(web / "gone.zip");  // listed, then gone before the copy
        try {
            engine.InstallAll();
            ADD_FAILURE() << "no error";
        } catch (const Util::Exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallEntry()));
    }
}

// A bad menu name costs only the menu entries. The component's files are still installed and the
// name is reported.
TEST_F(InstallTest, AnInvalidStartMenuNameCreatesNoEntries)
{
    WriteToolArchive();
    LoadLocal(toolComponent);
    engine.startMenuName = "../escape";
    engine.InstallAll();
    EXPECT_TRUE(fs::exists(Installed("bin/tool")));
    // Searches from the parent of the applications folder, because ../escape would resolve to a
    // folder beside it.
    EXPECT_EQ(Listing(folders.applications.parent_path()).find(".desktop"), std::string::npos)
        << Listing(folders.applications.parent_path());
    EXPECT_TRUE(stream.Reported("\"../escape\" cannot be used as a start-menu name"));
}

// An installation folder named in another script than plain Latin reaches
// every file and value setup writes as the file system holds it, byte for
// byte: the menu entries a user starts, the registry values the component
// asks for and setup's own, the installation record, and what a later run
// reads to find the installation.
class InstallFolderNameTest : public InstallTest, public ::testing::WithParamInterface<const char*> {};

// Runs once for each name in the list at the end. First it checks the known places one by one,
// then it searches the whole sandbox for a spelling that differs.
TEST_P(InstallFolderNameTest, ReachesEveryFileAndValueByteForByte)
{
    WriteToolArchive();
    engine.installFolder = (folders.programFiles / GetParam()).c_str();
    LoadLocal(toolComponent);
    engine.InstallAll();
    const std::string folder = engine.installFolder;
    ASSERT_TRUE(fs::is_regular_file(fs::path(folder) / "bin/tool"));

    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\Orvane", "Path"), folder);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(Setup::appPathsKey) + "\\tool", ""), folder + "/bin/tool");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, UninstallEntry(), "InstallLocation"), folder);
    EXPECT_NE(ReadText(Installed("Manifest.txt")).find("\r\n" + folder + "/bin/tool\r\n"), std::string::npos);
    // Returns the text after "Exec=" up to the line end, or an empty string if there is no such
    // line. The 6 is the length of the searched text with its leading line break: in "\nExec=/x\n"
    // the match is at 0 and the next line end at 8, which gives 8 - 0 - 6 = 2 characters, "/x".
    const auto execLine = [&](const char* entry) {
        const std::string text = ReadText(folders.applications / "Orvane" / entry);
        const std::size_t at = text.find("\nExec=");
        return at == std::string::npos ? std::string() : text.substr(at + 6, text.find('\n', at + 1) - at - 6);
    };
    EXPECT_NE(execLine("Tool.desktop").find(folder + "/bin/tool"), std::string::npos) << execLine("Tool.desktop");
    EXPECT_NE(execLine("Tool-Help.desktop").find(folder + "/doc"), std::string::npos) << execLine("Tool-Help.desktop");
    // A new engine has not been told the folder, so it can only know it from what the installation
    // left behind.
    CSetupEngine later;
    later.FindInstallation();
    EXPECT_EQ(std::string(later.installFolder), folder) << "a later run finds the installation";

    // Wherever a file setup wrote names a folder of the program files, it
    // names this one, as the file system holds it.
    const std::string programFiles = folders.programFiles.string() + "/";
    int named = 0;
    for (const auto& entry : fs::recursive_directory_iterator(TestSupport::SandboxPath())) {
        if (!entry.is_regular_file())
            continue;
        const std::string text = ReadText(entry.path());
        // Looks at each place in the file, not just the first, and compares as many bytes as the
        // installation folder has. A name cut short, converted or escaped on the way would differ
        // there.
        for (std::size_t at = text.find(programFiles); at != std::string::npos; at = text.find(programFiles, at + 1)) {
            ++named;
            EXPECT_EQ(text.substr(at, folder.size()), folder) << entry.path();
        }
    }
    // Guards the loop above: if no file named the folder in a findable form, it would compare
    // nothing and still pass.
    EXPECT_GT(named, 5);
}

// Accented Latin letters, Cyrillic, a euro sign, which Latin-1 lacks, and Japanese. These
// characters take two or three bytes in UTF-8, and three of the names also contain a blank.
INSTANTIATE_TEST_SUITE_P(Scripts, InstallFolderNameTest,
                         ::testing::Values("Orvané Façade", "Орване", "Prix € net", "音響 設定"));
