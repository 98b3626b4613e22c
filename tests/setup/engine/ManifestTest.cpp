/*
 * Checks how the setup engine turns an XML component list into records in two shared trees, one
 * for local and one for downloadable components. A test writes files and registry values into its
 * sandbox, loads a list through the engine, then looks up records to compare their versions, sizes
 * and selection. The trees outlive the engine object, so the fixture clears them around each test,
 * and tests that loop over bad lists clear them again per case. Files and installed versions have
 * to be in place before the load, because records take sizes and installed versions from them
 * while being read. The later tests feed lists, links and special files that must end in an
 * exception with a telling message, and the last one looks up installed versions without a list.
 */
#include "setup/engine/InstallInfo.h"
#include "setup/engine/SetupEngine.h"

#include "foundation/Exception.h"
#include "foundation/RegistryKey.h"
#include "support/HostileXml.h"
#include "support/Sandbox.h"
#include "FakeDownloadClient.h"
#include "Files.h"
#include "ZipWriter.h"

#include "setup/engine/Unzipper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using TestFiles::WriteText;

// GoogleTest builds a new fixture object per test, so engine fields such as licenceText and
// checkWeb start fresh. The component trees are reached through static functions and do not, which
// is why SetUp and TearDown reset them.
class ManifestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing before as well as after keeps a test independent of records that other code in
        // the same process left behind.
        Setup::ResetComponentTrees();
        folder = TestSupport::MakeScratchFolder("manifest");
    }
    void TearDown() override { Setup::ResetComponentTrees(); }

    // Wraps the body in a root element and returns the path of the written list. The body is
    // pasted in unchecked, so a broken fragment such as "<component" makes the whole document
    // malformed, which one of the error cases relies on.
    fs::path Manifest(const std::string& name, const std::string& body)
    {
        const fs::path file = folder / name;
        WriteText(file, "<?xml version=\"1.0\"?>\n<components>" + body + "</components>\n");
        return file;
    }
    // Loading the same tree choice twice adds to what is there, since nothing is reset here. The
    // name matters when one test loads two lists: a second load under the default name overwrites
    // the first file.
    void Load(const std::string& body, bool local = true, const std::string& name = "components.xml")
    {
        engine.LoadManifest(Manifest(name, body).string(), local);
    }
    // Registers a component as installed by writing its four version numbers. The key is appended
    // to componentsKey without a separator, unlike appPathsKey and uninstallKey further down,
    // which get a "\\" first. Call it before Load, as a record looks up its installed version when
    // it is constructed.
    static void Install(const char* key, int v1, int v2, int v3, int v4)
    {
        WinUtil::CRegistryKey components(HKEY_LOCAL_MACHINE, Util::String(Setup::componentsKey) + key);
        components.WriteInt("v1", v1);
        components.WriteInt("v2", v2);
        components.WriteInt("v3", v3);
        components.WriteInt("v4", v4);
    }
    // The first record of the key in the local or the downloadable tree, as
    // the program finds it.
    static CInstallInfo* Find(const char* key, bool local)
    {
        // A component is found by its id, or by its name when it has no id, as with "Pack". Where
        // several records share a key this gives the first, so duplicates have to be counted
        // through Components. The pointer refers to a record in the tree, so fetch it again after
        // a reset.
        return Setup::RecordIndex::OfBothTrees().Find(key, local);
    }
    // Walks one whole tree, nested groups included, and leaves the groups themselves out. Records
    // with the same key appear separately here, which Find cannot show.
    static std::vector<CInstallInfo*> Components(bool local)
    {
        std::vector<CInstallInfo*> found;
        Setup::ForEachRecord(local ? Setup::GetLocalRoot() : Setup::GetDownloadableRoot(),
                             [&found](CInstallInfo& record) {
                                 if (record.isComponent)
                                     found.push_back(&record);
                             });
        return found;
    }

    fs::path folder;
    CSetupEngine engine;
};

// Licence and description keep their text exactly as written: the white
// space beside inline markup, line breaks and character references.
TEST_F(ManifestTest, LicenceAndDescriptionKeepTheirTextAsWritten)
{
    WriteText(folder / "tool.bin", "1");
    // The text holds traps for a reader that rebuilds markup from parsed pieces: a ">" inside an
    // attribute value, a CDATA section with something like a tag in it, an "&amp;" that must not
    // be decoded, and single spaces between two inline elements that are easily dropped.
    Load("<!-- terms --><licence>\n  The software is provided as it is, <b>without</b> any <i>warranty</i>"
         "<![CDATA[ <raw> ]]>\n  <b>of</b> <i>any</i> kind &amp; <a href=\"x>y\">more</a>.\n</licence>"
         "<component name=\"Tool\" href=\"tool.bin\"><description>Sets up <b>every</b> product"
         "<br/> and <i>each</i> room.</description></component>");
    EXPECT_EQ(engine.licenceText, "\n  The software is provided as it is, <b>without</b> any <i>warranty</i>"
                                  "<![CDATA[ <raw> ]]>\n  <b>of</b> <i>any</i> kind &amp; <a href=\"x>y\">more</a>.\n");
    const CInstallInfo* tool = Find("Tool", true);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->description, "Sets up <b>every</b> product<br/> and <i>each</i> room.");
}

TEST_F(ManifestTest, ReadsRecordsGroupsAndFiles)
{
    // The file lengths are the expected sizes below: 5 bytes for the tool, 3 + 2 = 5 for the
    // folder tree, and 7 + 2 = 9 unpacked bytes for the archive. The upper-case ".ZIP" checks that
    // the extension is matched without regard to case.
    WriteText(folder / "tool.bin", "12345");
    WriteText(folder / "tree/a", "abc");
    WriteText(folder / "tree/sub/b", "de");
    TestZip::Write(folder / "pack.ZIP", {TestZip::File("x", "1234567"), TestZip::File("y/z", "89")});
    Load("<update-check> yes </update-check><licence>Read <b>this</b>.</licence>"
         "<node name=\"Programs\"><summary> The programs </summary>"
         "  <component name=\"Tool\" id=\"tool\" href=\"tool.bin\" exe=\"bin\\tool\" installsubdir=\"Tools\\x\""
         "   exec=\"TRUE\" runafterinstall=\"true\" selectifnewer=\"true\">"
         "    <date>2020-2-3</date><summary>One tool</summary><description>Does <i>it</i></description>"
         "  </component>"
         "  <node name=\"Inner\"><component name=\"Pack\" href=\"pack.ZIP\"/></node>"
         "</node>"
         "<component name=\"Tree\" href=\"tree\" version=\"2.5\"/>"
         "<component name=\"Gone\" href=\"missing.bin\"/>"
         "<other/>");
    EXPECT_TRUE(engine.checkWeb);
    EXPECT_EQ(engine.licenceText, "Read <b>this</b>.");
    // Tool, Pack and Tree count. The two groups do not, the unknown element "other" is skipped,
    // and Gone is dropped without an error because its file does not exist.
    ASSERT_EQ(engine.CountLocalComponents(), 3);
    EXPECT_EQ(engine.CountDownloadableComponents(), 0);

    CInstallInfo* group = Setup::GetLocalRoot().GetFirstChild();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->name, "Programs");
    EXPECT_EQ(group->summary, "The programs");
    EXPECT_EQ(group->isComponent, 0);

    // The lookup uses the id "tool", not the name "Tool".
    CInstallInfo* tool = Find("tool", true);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetParent(), group);
    EXPECT_EQ(tool->GetName(), "?");
    EXPECT_EQ(tool->file, (folder / "tool.bin").string());
    // Backslashes in the list come out as forward slashes, here and in installSubDir, so the paths
    // work on the host file system.
    EXPECT_EQ(tool->program, "bin/tool");
    EXPECT_EQ(tool->installSubDir, "Tools/x");
    EXPECT_TRUE(tool->exec);
    EXPECT_TRUE(tool->runAfterInstall);
    EXPECT_TRUE(tool->selected);
    EXPECT_TRUE(tool->IsLocal());
    EXPECT_FALSE(tool->IsDownloadable());
    EXPECT_FALSE(tool->IsZip());
    // A component without a version attribute counts as 1.0.0.0.
    EXPECT_EQ(tool->version, Util::Version(1, 0, 0, 0));
    EXPECT_EQ(tool->installedSize, 5);
    EXPECT_EQ(tool->downloadSize, 0);
    EXPECT_EQ(tool->summary, "One tool");
    EXPECT_EQ(tool->description, "Does <i>it</i>");
    // std::tm counts years from 1900 and months from 0, so 120, 1, 3 is 3 February 2020. The -1
    // lets mktime work out daylight saving, and the result is local midnight, so the expected
    // value follows the time zone of the machine.
    std::tm date{};
    date.tm_year = 120;
    date.tm_mon = 1;
    date.tm_mday = 3;
    date.tm_isdst = -1;
    EXPECT_EQ(tool->date, std::mktime(&date));
    // The record keeps its own piece of XML, from the start tag to the end tag.
    EXPECT_NE(tool->componentXml.find("<component name=\"Tool\""), Util::String::npos);
    EXPECT_NE(tool->componentXml.find("</component>"), Util::String::npos);

    CInstallInfo* pack = Find("Pack", true);
    ASSERT_NE(pack, nullptr);
    EXPECT_TRUE(pack->IsZip());
    EXPECT_EQ(pack->installedSize, 9);
    EXPECT_EQ(Find("Tree", true)->installedSize, 5);
    // The part after the first dot reads like a decimal fraction: "2.5" becomes 2, 50, the same as
    // "2.50".
    EXPECT_EQ(Find("Tree", true)->version, Util::Version(2, 50, 0, 0));
    EXPECT_EQ(Find("Gone", true), nullptr);

    // Both questions reach into nested groups: Tool is selected directly under Programs, while
    // Pack, inside Inner, is not yet.
    EXPECT_TRUE(group->AnySelected());
    EXPECT_FALSE(group->AllSelected());
    // Only selected components add to this total. Tool gives 5; selecting Pack adds its 9 for 14
    // below, while Tree's 5 stays out because it is not selected.
    EXPECT_EQ(Setup::GetLocalRoot().GetInstallSize(true), 5);
    pack->selected = true;
    EXPECT_TRUE(group->AllSelected());
    EXPECT_EQ(Setup::GetLocalRoot().GetInstallSize(true), 14);
}

// The selection rules across versions, installed versions and the two trees.
TEST_F(ManifestTest, SelectsByVersionAndAcrossTrees)
{
    WriteText(folder / "f", "x");
    // 1, 50 is the stored form of the list's "1.5", so "same" counts as up to date, whereas
    // "older" at 1.0 is behind 1.2.3.4. Both must be registered before the list is loaded.
    Install("same", 1, 50, 0, 0);
    Install("older", 1, 0, 0, 0);
    const fs::path web = TestSupport::MakeScratchFolder("web");
    WriteText(web / "f.zip", "0123456789");
    // The folder plays the server, so f.zip answers with a size of 10 bytes and none.zip cannot be
    // found. The engine holds a plain pointer to this local client, so calls that need it must
    // happen within this test.
    FakeDownloadClient client(web);
    engine.downloadClient = &client;
    engine.updateHost = "updates.example";

    // The local list goes first because loading the web list compares with the local records.
    // "keep" has version 1.0 on both sides, so the local one stays selected; "replaced" is 2.0 on
    // the web against 1.0, so the selection moves there.
    Load("<component id=\"same\" version=\"1.5\" href=\"f\" selectifnewer=\"true\"/>"
         "<component id=\"older\" version=\"1.2.3.4\" href=\"f\" selectifnewer=\"true\"/>"
         "<component id=\"plain\" href=\"f\"/>"
         "<component id=\"keep\" href=\"f\" selectifnewer=\"true\"/>"
         "<component id=\"replaced\" href=\"f\" selectifnewer=\"true\"/>");
    Load("<component id=\"keep\" href=\"f.zip\"/>"
         "<component id=\"replaced\" version=\"2\" href=\"f.zip\" selectifnewer=\"true\" size=\"77\"/>"
         "<component id=\"twice\" version=\"3\" href=\"f.zip\"/>"
         "<component id=\"twice\" version=\"3\" href=\"f.zip\"/>"
         "<component id=\"both\" version=\"3\" href=\"f.zip\"/>"
         "<component id=\"both\" version=\"4\" href=\"f.zip\"/>"
         "<component id=\"nofile\" href=\"none.zip\"/>",
         false, "web.xml");

    // A null version means the version text is not compared for that row.
    struct Case {
        const char* key;
        bool local;
        bool selected;
        const char* version;
    } cases[] = {
        {"same", true, false, "1.5"},        // installed at the manifest's version
        {"older", true, true, nullptr},      // newer than installed
        {"plain", true, false, "1.0"},       // not installed, no selectifnewer
        {"keep", true, true, "1.0"},         // the web one has the same version
        {"keep", false, false, "1.0"},
        {"replaced", true, false, "1.0"},    // deselected by the newer web one
        {"replaced", false, true, "2.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.local ? " local" : " web"));
        CInstallInfo* record = Find(c.key, c.local);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->selected, c.selected);
        if (c.version) {
            EXPECT_EQ(record->version.ToString(false), c.version);
        }
    }
    EXPECT_EQ(Find("same", true)->installedVersion, Util::Version(1, 50, 0, 0));
    EXPECT_TRUE(Find("same", true)->IsInstalled());

    // Two web records with the same id and the same version collapse into one, while differing
    // versions, 3 and 4, both stay. Counting has to go through Components, because Find stops at
    // the first.
    int twice = 0, both = 0;
    for (CInstallInfo* record : Components(false)) {
        twice += record->id == "twice";
        both += record->id == "both";
    }
    EXPECT_EQ(twice, 1);
    EXPECT_EQ(both, 2);
    EXPECT_EQ(Find("both", false)->version, Util::Version(3, 0, 0, 0)) << "the first of a key";

    CInstallInfo* replaced = Find("replaced", false);
    EXPECT_EQ(replaced->file, "f.zip");
    // The size attribute gives the installed size. It says nothing about the download, whose size
    // stays at -1 until the server has been asked.
    EXPECT_EQ(replaced->installedSize, 77);
    // The server is asked a size once it is needed: the selected component's
    // total waits for it until then.
    EXPECT_EQ(replaced->downloadSize, -1);
    // "replaced" is the one selected web component, so it alone is waited for, although the others
    // have unknown sizes too.
    EXPECT_EQ(Setup::GetDownloadableRoot().GetDownloadSize().toAsk, 1);
    EXPECT_EQ(Setup::DownloadSizeText(Setup::GetDownloadableRoot().GetDownloadSize()), "Asking the server...");
    engine.AskDownloadSize(*replaced);
    EXPECT_EQ(replaced->downloadSize, 10);
    // A failed question leaves -1 in place instead of throwing. Since "nofile" is not selected,
    // its unknown size does not hold back the total of 10 bytes checked next.
    engine.AskDownloadSize(*Find("nofile", false));
    EXPECT_EQ(Find("nofile", false)->downloadSize, -1);
    EXPECT_EQ(Setup::GetDownloadableRoot().GetDownloadSize().bytes, 10);
    EXPECT_EQ(Setup::GetDownloadableRoot().GetDownloadSize().toAsk, 0);
}

// With localFolder set, a downloadable list takes its components from that folder and needs no
// download client. Sizes on disk are then known at once, and a component whose archive is absent,
// like "d", is left out rather than listed with an unknown size.
TEST_F(ManifestTest, LocalFolderComponentsComeFromThatFolder)
{
    const fs::path mirror = TestSupport::MakeScratchFolder("mirror");
    TestZip::Write(mirror / "c.zip", {TestZip::File("a", "12345")});
    engine.localFolder = mirror.c_str();
    // The root element is named "c" here, so the loader does not insist on "components".
    WriteText(mirror / "components.xml",
              "<c><component id=\"c\" href=\"c.zip\" size=\"99\"/><component id=\"d\" href=\"d.zip\"/></c>");
    engine.LoadManifest((mirror / "components.xml").string(), false);
    CInstallInfo* c = Find("c", false);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->file, (mirror / "c.zip").string());
    EXPECT_EQ(c->downloadSize, static_cast<std::int64_t>(fs::file_size(mirror / "c.zip")));
    // The size attribute wins over the archive's contents, which would unpack to 5 bytes.
    EXPECT_EQ(c->installedSize, 99);
    EXPECT_EQ(Find("d", false), nullptr);
}

TEST_F(ManifestTest, UpdateCheckTextIsTrimmedAndExact)
{
    for (auto [text, on] : {std::pair{"yes", true}, {"  yes \n", true}, {"true", true}, {"Yes", false}, {"no", false}}) {
        // The flag starts at the opposite of the expected value, so a load that leaves it
        // untouched fails the check. This matters for "Yes" and "no", which must actively switch
        // it off.
        engine.checkWeb = !on;
        Load(std::string("<update-check>") + text + "</update-check>");
        EXPECT_EQ(engine.checkWeb, on) << text;
    }
}

TEST_F(ManifestTest, BadInputStopsWithALocatedError)
{
    // The file named in most rows exists, so those rows fail on the attribute under test. A href
    // to a merely missing file would be skipped without an error.
    WriteText(folder / "f", "x");
    WriteText(folder.parent_path() / "manifest-neighbour", "secret");
    // The links lead to a folder outside, a file just beside the scratch folder, the root
    // directory, and back to the folder itself. The first three count as leaving the folder;
    // "self" resolves to the folder, so it is refused like "." with the relative path message
    // instead.
    fs::create_symlink("/etc", folder / "etc");
    fs::create_symlink(folder.parent_path() / "manifest-neighbour", folder / "neighbour");
    fs::create_symlink("/", folder / "top");
    fs::create_symlink(".", folder / "self");
    struct Case {
        const char* body;
        const char* message;
    } cases[] = {
        {"<component href=\"f\" installsubdir=\"..\\up\"/>", "must be a relative path"},
        {"<component href=\"f\" installsubdir=\"/opt\"/>", "must be a relative path"},
        {"<component href=\"f\" exe=\"a/../../x\"/>", "must be a relative path"},
        {"<component href=\"../f\"/>", "\"href\" attribute \"../f\" must be a relative path inside the manifest's"},
        {"<component href=\"sub\\..\\..\\f\"/>", "must be a relative path inside the manifest's folder"},
        {"<component href=\"/etc/hostname\"/>", "must be a relative path inside the manifest's folder"},
        {"<component href=\"file:///etc/hostname\"/>", "\"file:///etc/hostname\" must be a relative path inside"},
        {"<component href=\"file:///\"/>", "must be a relative path inside the manifest's folder"},
        {"<component href=\"file:f\"/>", "must be a relative path inside the manifest's folder"},
        {"<component href=\"FILE:/etc\"/>", "must be a relative path inside the manifest's folder"},
        {"<component href=\"https://example.org/f\"/>", "must be a relative path inside the manifest's folder"},
        {"<component href=\"//localhost/etc/hostname\"/>", "must be a relative path inside the manifest's folder"},
        {"<component href=\"c:\\f\"/>", "must be a relative path inside the manifest's folder"},
        {"<component href=\".\"/>", "\".\" must be a relative path inside the manifest's folder"},
        {"<component href=\"etc/hostname\"/>", "\"etc/hostname\" leads through a link out of the manifest's folder."},
        {"<component href=\"neighbour\"/>", "\"neighbour\" leads through a link out of the manifest's folder."},
        {"<component href=\"top\"/>", "\"top\" leads through a link out of the manifest's folder."},
        {"<component href=\"top/etc/hostname\"/>", "leads through a link out of the manifest's folder."},
        {"<component href=\"self\"/>", "\"self\" must be a relative path inside the manifest's folder."},
        {"<component href=\"f\" exec=\"maybe\"/>", "Illegal boolean value \"maybe\""},
        {"<component href=\"f\" size=\"12x\"/>", "Illegal integer value \"12x\" on \"size\" attribute."},
        {"<component href=\"f\" sha256=\"abc\"/>", "Illegal sha256 value"},
        {"<component href=\"f\"><date>2020-13-01</date></component>", "Illegal date \"2020-13-01\" in <date>."},
        {"<component", "Failed to load"},
    };
    // Local manifests, and a "-w" folder's downloadable one.
    for (const bool local : {true, false}) {
        // The local pass clears the folder that the other pass sets, so the two kinds of load do
        // not mix.
        engine.localFolder = local ? "" : folder.c_str();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.body) + (local ? " (local)" : " (-w folder)"));
            // Without this reset, the "before" record of an earlier row would still be found and
            // the check at the end of the loop would prove nothing.
            Setup::ResetComponentTrees();
            try {
                // The good component comes first, to show that a failure part way through does not
                // undo what was already read.
                Load(std::string("<component id=\"before\" href=\"f\"/>") + c.body, local);
                ADD_FAILURE() << "no error";
            } catch (const Util::Exception& error) {
                EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
                // The message must also give a position in the list, not just the reason.
                EXPECT_NE(std::string(error.what()).find("line"), std::string::npos) << error.what();
            }
            // The unfinished tag makes the document fail as a whole, so there is no earlier record
            // to expect in that row.
            if (std::string(c.message) != "Failed to load") {
                EXPECT_NE(Find("before", local), nullptr) << "records read before the failure stay";
            }
        }
    }
}

// A component list that hides deep nesting or piles of attributes behind any
// construct is refused with its reason, local or from a "-w" folder, never
// crashing or stalling setup.
TEST_F(ManifestTest, AListHidingDeepNestingOrManyAttributesIsRefusedWithItsReason)
{
    for (const HostileXml::Construct& construct : HostileXml::Constructs()) {
        for (const bool local : {true, false}) {
            SCOPED_TRACE(std::string(construct.name) + (local ? " (local)" : " (-w folder)"));
            Setup::ResetComponentTrees();
            engine.localFolder = local ? "" : folder.c_str();
            const fs::path manifest = folder / "components.xml";
            // 300 << 10 is 307,200 bytes, the size asked for from each construct's generator.
            WriteText(manifest, HostileXml::TextOfSize(construct, 300 << 10));
            try {
                engine.LoadManifest(manifest.string(), local);
                ADD_FAILURE() << "no error";
            } catch (const Util::Exception& error) {
                // Some exception is not enough: the text must hold the reason belonging to this
                // construct, so a refusal on other grounds fails too.
                EXPECT_NE(std::string(error.what()).find(construct.reason), std::string::npos) << error.what();
            }
        }
    }
}

// The manifest, or an archive a component names beside it, replaced by what
// is no such file: refused at once, the kind of file and what stands there said.
TEST_F(ManifestTest, AManifestOrArchiveThatIsNoFileIsRefusedAtOnceNamingTheKind)
{
    // Each row builds something at the given path and names the ending of the expected message.
    // The second argument of make is the size limit for that kind of file, which only the last row
    // uses. The makers return nothing, which the fatal assertion in the pipe row requires; if it
    // fails, it leaves the lambda and not the test.
    const struct {
        const char* what;
        std::function<void(const fs::path&, std::uint64_t)> make;
        const char* refusal;
    } stands[] = {
        {"a link to an endless device", [](const fs::path& at, std::uint64_t) { fs::create_symlink("/dev/zero", at); },
         "is a device, not a file."},
        {"a pipe no one writes", [](const fs::path& at, std::uint64_t) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "is a pipe, not a file."},
        {"a folder", [](const fs::path& at, std::uint64_t) { fs::create_directory(at); }, "is a folder, not a file."},
        {"a file past the size of its kind", [](const fs::path& at, std::uint64_t limit) {
             // resize_file extends the empty file to one byte past the limit without the test
             // writing that much data itself.
             WriteText(at, "");
             fs::resize_file(at, limit + 1);
         },
         "is larger than"},
    };
    for (const auto& stand : stands) {
        for (const bool archive : {false, true}) {
            SCOPED_TRACE(std::string(stand.what) + (archive ? " as a component's archive" : " as the manifest"));
            Setup::ResetComponentTrees();
            // Rows reuse the same names, so leftovers must go before the next link, pipe or folder
            // can be created. remove_all deletes a symbolic link itself and does not follow it to
            // the device.
            fs::remove_all(folder);
            fs::create_directories(folder);
            fs::path manifest = folder / "components.xml";
            // By default the list itself is the thing refused. In the archive round a proper list
            // is written instead, and the bad entry takes the place of the archive it names.
            fs::path refused = manifest;
            if (archive) {
                refused = folder / "part.zip";
                manifest = Manifest("components.xml", "<component id=\"part\" href=\"part.zip\"/>");
            }
            stand.make(refused, archive ? CUnzipper::kArchiveFile.maxBytes : CSetupEngine::kManifestFile.maxBytes);
            const std::string kind = archive ? "The component archive " : "The component list ";
            // A reader that waits on the pipe is let go after a while, to fail rather than hang.
            auto loaded = std::async(std::launch::async, [&] {
                try {
                    engine.LoadManifest(manifest.string(), true);
                    return std::string("loaded");
                } catch (const Util::Exception& error) {
                    return std::string(error.what());
                }
            });
            if (loaded.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
                ADD_FAILURE() << "the read waits";
                ::close(::open(refused.c_str(), O_WRONLY | O_NONBLOCK));
            }
            const std::string message = loaded.get();
            // A link beside the manifest that leads out of its folder is refused before it is opened.
            const std::string expected = archive && fs::is_symlink(refused)
                                             ? "\"part.zip\" leads through a link out of the manifest's folder."
                                             : kind + refused.string() + " " + stand.refusal;
            EXPECT_NE(message.find(expected), std::string::npos) << message;
        }
    }
}

TEST_F(ManifestTest, InstalledVersionLookups)
{
    {
        WinUtil::CRegistryKey key(HKEY_LOCAL_MACHINE, Util::String(Setup::componentsKey) + "text");
        key.WriteString("version", "3.7 build 12");
    }
    // A version stored as text is accepted in place of the four numbers. "3.7 build 12" gives 3
    // and 70 as above, an absent third part as 0, and the build number as the fourth.
    EXPECT_EQ(CInstallInfo("text", true).installedVersion, Util::Version(3, 70, 0, 12));

    // A registered program carries its version record: this test program does.
    const Util::FileName self = WinUtil::CFileName("/proc/self/exe").GetFullPath();
    // realpath needs room for PATH_MAX bytes, which is 4096 on Linux. It turns the link under
    // /proc into the real path of this test program.
    char resolved[4096];
    ASSERT_NE(realpath("/proc/self/exe", resolved), nullptr);
    {
        WinUtil::CRegistryKey appPath(HKEY_LOCAL_MACHINE, Util::String(Setup::appPathsKey) + "\\tool");
        appPath.WriteString("", resolved);
    }
    CInstallInfo registered("registered", true);
    // The constructor already looked for an installed version, but with no program name yet.
    // Setting program afterwards and calling GetInstalledVersion looks again, and the "tool" at
    // the end of "bin/tool" leads to the App Paths entry.
    EXPECT_FALSE(registered.IsInstalled()) << "no program: App Paths is not looked at";
    registered.program = "bin/tool";
    EXPECT_EQ(registered.GetInstalledVersion(), Util::Version(Util::String(resolved)));
    // Guards the comparison above, which would also hold if both sides had come out as zero.
    EXPECT_TRUE(registered.GetInstalledVersion() > Util::Version(0, 0, 0, 0));

    // The older product's Uninstall entry: a file without version counts 2.0.
    const fs::path older = TestSupport::MakeScratchFolder("older");
    WriteText(older / "Orvane", "no version");
    {
        WinUtil::CRegistryKey entry(HKEY_LOCAL_MACHINE, Util::String(Setup::uninstallKey) + "\\Old");
        entry.WriteString("DisplayName", "Orvane Product Configuration");
        // The uninst.log file is not created; its quoted path is what leads to the folder holding
        // the program file written above.
        entry.WriteString("UninstallString", ("uninst -f\"" + (older / "uninst.log").string() + "\"").c_str());
    }
    CInstallInfo legacy("legacy", true);
    // Neither a component key for "legacy" nor an App Paths entry for "other" is set up here, so
    // the lookup falls through to the Uninstall entry.
    legacy.program = "other";
    EXPECT_EQ(legacy.GetInstalledVersion(), Util::Version(2, 0, 0, 0));
    // OpenExisting is used because constructing a CRegistryKey directly, as done above for
    // writing, would create the key and spoil the check.
    EXPECT_FALSE(WinUtil::CRegistryKey::OpenExisting(HKEY_LOCAL_MACHINE, Util::String(Setup::componentsKey) + "legacy")
                     .IsOpen())
        << "lookups create no key";
}
