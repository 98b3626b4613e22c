/*
 * Tests the engine's check for updates, from fetching the manifest to picking a newer component.
 * Serve writes the manifest into the fixture's web folder, CheckForUpdates reads it through the
 * client or from a local folder and fills the downloadable tree, and FindNewerDownloadable
 * compares that tree with the versions in the registry, so it must come after a check. The
 * scripted stream supplies the answers to retry questions, and the client's failure count decides
 * how many attempts go wrong.
 */
#include "EngineFixture.h"

#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Progress.h"

namespace fs = std::filesystem;

namespace {

// The same text serves as the question and, after Cancel, as the message of the exception.
constexpr const char* checkFailureText =
    "Failed to access the Orvane web site update area.\nPlease check your Internet connection.";

class UpdateCheckTest : public EngineFixture {
protected:
    void Serve(const std::string& body)
    {
        TestFiles::WriteText(web / "components.xml", "<components>" + body + "</components>");
    }
    // Tests compare the full list from before and after a check, so a leftover file shows up
    // whatever its name.
    static std::vector<fs::path> TemporaryFiles()
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(Util::FileName::GetTempDirectory().c_str()))
            files.push_back(entry.path());
        return files;
    }
    static std::vector<std::string> DownloadableNames()
    {
        std::vector<std::string> names;
        Setup::ForEachRecord(Setup::GetDownloadableRoot(), [&names](CInstallInfo& record) {
            // The walk visits groups as well, so they are filtered out here.
            if (record.isComponent)
                names.push_back(record.name);
        });
        return names;
    }
    static void InstallVersion(const char* id, const char* version)
    {
        // The version goes below the component's id, which is how the comparison with the manifest
        // finds it.
        WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, Util::String(Setup::componentsKey) + id)
            .WriteString("version", version);
    }
};

TEST_F(UpdateCheckTest, DownloadsTheManifestIntoAFreshTree)
{
    Serve(R"(<component id="a" name="A" version="2.0.0.0" href="a.zip"/>)");
    const auto before = TemporaryFiles();
    // This leftover component must be gone after the check, which proves that the tree is rebuilt
    // rather than added to.
    Setup::GetDownloadableRoot().InsertChild(new CInstallInfo("stale", true));

    engine.CheckForUpdates();

    EXPECT_EQ(Setup::GetDownloadableRoot().name, "Remote Components");
    EXPECT_EQ(DownloadableNames(), std::vector<std::string>{"A"});
    ASSERT_FALSE(client.requests.empty());
    EXPECT_EQ(client.requests.front(), "updates.example download/components.xml 0 ");
    EXPECT_NE(stream.printed.find("Checking for installable components..."), std::string::npos);
    // A completed check ends at 40 percent; the test with the invalid manifest relies on that mark
    // not being reached.
    EXPECT_EQ(Util::GetProgressReporter().GetLastPercent(), 40u);
    EXPECT_EQ(TemporaryFiles(), before);
    EXPECT_TRUE(stream.questions.empty());
}

TEST_F(UpdateCheckTest, RetryAndCancelAfterAFailedDownload)
{
    Serve(R"(<component id="a" name="A" href="a.zip"/>)");
    const auto before = TemporaryFiles();

    // Two failures use up both Retry answers, so exactly two questions are expected before the
    // third attempt succeeds.
    client.failures = 2;
    stream.answers = {4, 4};  // Retry twice, then the third attempt succeeds
    engine.CheckForUpdates();
    EXPECT_EQ(stream.questions, std::vector<std::string>(2, checkFailureText));
    EXPECT_EQ(DownloadableNames(), std::vector<std::string>{"A"});

    stream.questions.clear();
    client.failures = 1;
    stream.answers = {2};  // Cancel
    try {
        engine.CheckForUpdates();
        FAIL() << "Cancel did not end the check";
    } catch (const Util::Exception& error) {
        EXPECT_STREQ(error.GetMessage(), checkFailureText);
    }
    EXPECT_EQ(stream.questions.size(), 1u);
    // The component A from the successful check above is gone: a cancelled check leaves the root
    // named but empty, not the earlier result.
    EXPECT_EQ(Setup::GetDownloadableRoot().name, "Remote Components");
    EXPECT_EQ(Setup::GetDownloadableRoot().GetFirstChild(), nullptr);
    EXPECT_EQ(TemporaryFiles(), before);

    // A failure of the secure connection is said in place of the advice no check of the connection mends.
    stream.questions.clear();
    client.failures = 1;
    // This text replaces the second line of the question, while the first stays the same.
    client.securityFailure = "SSL certificate problem: certificate has expired";
    stream.answers = {2};
    EXPECT_THROW(engine.CheckForUpdates(), Util::Exception);
    EXPECT_EQ(stream.questions, std::vector<std::string>{"Failed to access the Orvane web site update area.\n"
                                                         "SSL certificate problem: certificate has expired"});
}

TEST_F(UpdateCheckTest, AnInvalidManifestFailsAndLeavesNoTemporaryFile)
{
    Serve("<component id=\"a\"");  // not well formed
    const auto before = TemporaryFiles();
    EXPECT_THROW(engine.CheckForUpdates(), Util::Exception);
    EXPECT_EQ(TemporaryFiles(), before);
    EXPECT_NE(Util::GetProgressReporter().GetLastPercent(), 40u);
}

TEST_F(UpdateCheckTest, LocalFolderReplacesTheWeb)
{
    Serve(R"(<component id="a" name="A" href="a.zip"/>)");
    TestFiles::WriteText(web / "a.zip", "zip");
    engine.localFolder = web.c_str();
    engine.CheckForUpdates();
    // A local folder is read without any request, and a missing one below raises an exception
    // instead of falling back to the web.
    EXPECT_TRUE(client.requests.empty());
    EXPECT_EQ(DownloadableNames(), std::vector<std::string>{"A"});

    engine.localFolder = (web / "missing").c_str();
    EXPECT_THROW(engine.CheckForUpdates(), Util::Exception);
    EXPECT_TRUE(client.requests.empty());
}

TEST_F(UpdateCheckTest, NewerDownloadableComparesManifestAndInstalledVersions)
{
    struct Case {
        const char* manifest;   // the component's version in the web manifest
        const char* installed;  // installed version, or null when not installed
        bool newer;
    };
    const Case cases[] = {
        {"2.0.0.0", nullptr, true},      {"1.0.0.0", "1.0.0.0", false}, {"1.0.0.0", "2.0.0.0", false},
        {"1.0.0.2", "1.0.0.1", true},    {"1.10.0.0", "1.09.0.0", true},
        {"1.10.0.0", "1.9.0.0", false},  // a single-digit minor counts tenths: 1.9 is 1.90
        {"2.5", "2.50.0.0", false},
        {"2.5", "2.49.9.9", true},       {"3.0.0.0", "3.0.0.1", false},
    };
    int row = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.manifest) + " over " + (test.installed ? test.installed : "none"));
        // Each row gets its own id, so a version registered for an earlier row cannot affect it.
        const std::string id = "c" + std::to_string(++row);
        if (test.installed)
            InstallVersion(id.c_str(), test.installed);
        // The component sits inside a group, so finding it also proves that the search goes below
        // the top level.
        Serve("<node name=\"G\"><component id=\"" + id + "\" name=\"" + id + "\" version=\"" + test.manifest +
              "\" href=\"x.zip\"/></node>");
        engine.CheckForUpdates();
        CInstallInfo* found = engine.FindNewerDownloadable();
        EXPECT_EQ(found != nullptr, test.newer);
        if (found) {
            EXPECT_EQ(found->GetKey(), id);
        }
    }

    // The first newer component in tree order is found; groups never count.
    InstallVersion("same", "1.0.0.0");
    // The first component is skipped because its version equals the installed one. The component
    // inside the group comes next and is not installed, so it is chosen before "second".
    Serve(R"(<component id="same" name="same" version="1.0.0.0" href="x.zip"/>
             <node name="later"><component id="first" name="first" version="1.0.0.1" href="x.zip"/></node>
             <component id="second" name="second" href="x.zip"/>)");
    engine.CheckForUpdates();
    ASSERT_NE(engine.FindNewerDownloadable(), nullptr);
    // Asking again gives the same record, so the search keeps no position between calls.
    EXPECT_EQ(engine.FindNewerDownloadable()->GetKey(), "first");
}

}  // namespace
