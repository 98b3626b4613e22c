// A control of a page the wizard does not show does nothing: with a screen
// reader on, every way the reader acts on every page of setup's wizard (each
// action, the focus, a value, a text and a selection it sets; for a computer
// where the software is installed, every page setup has), each control read
// as not shown, is taken while another page is shown. None of them
// asks anything, starts a check, an installation or a removal, moves the keys
// or changes what any page reads, and the computer's files and settings stay
// as they were.

#include "Residue.h"
#include "SetupAppFixture.h"

#include "../engine/Files.h"

#include "foundation/RegistryKey.h"
#include "setup/engine/InstallInfo.h"
#include "setup/wizard/ProgressPages.h"
#include "setup/wizard/SetupSheet.h"
#include "support/Sandbox.h"
#include "uicheck/AccessibleActions.h"
#include "uicheck/ActiveReader.h"

#include <QAccessible>
#include <QApplication>

#include <memory>
#include <set>

namespace {

class NotShownTest : public SetupTest::SetupAppTest {
protected:
    void TearDown() override
    {
        sheet.reset();
        SetupAppTest::TearDown();
    }

    // What a press of a control not shown must leave as it was.
    struct Scene {
        int page = -1;
        std::set<QWidget*> windows;  // shown, menus and tips aside
        QWidget* keys = nullptr;
        std::vector<std::string> reading;  // every page's controls
        bool running = false;              // a check, an installation or a removal
        std::string setup;                 // what setup is to do
        std::set<std::string> files;
        std::vector<std::string> keysOfTheMaker;
        std::size_t asked = 0;
        bool operator==(const Scene&) const = default;
    };
    Scene Now() const
    {
        Scene scene;
        scene.page = sheet->GetActiveIndex();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
                scene.windows.insert(window);
        scene.keys = QApplication::focusWidget();
        scene.reading = UiCheck::TreeReading(Roots());
        for (int index = 0; index < sheet->GetPageCount(); ++index)
            if (const auto* progress = dynamic_cast<CProgressPage*>(sheet->GetPage(index)))
                scene.running = scene.running || progress->GetDialog()->IsRunning() || progress->GetDialog()->HasWorker();
        scene.setup = std::to_string(app.mode) + " " + app.installFolder.c_str() + (app.checkWeb ? " web" : "") +
                      (app.startAtOnce ? " at once" : "");
        Setup::ForEachRecord(Setup::GetLocalRoot(),
                             [&](CInstallInfo& record) { scene.setup += record.selected ? " +" : " -"; });
        scene.files = SetupTest::SandboxListing(unlisted);
        scene.keysOfTheMaker = SetupTest::OrvaneKeys();
        scene.asked = Asked().size();
        return scene;
    }
    std::vector<QAccessibleInterface*> Roots() const
    {
        std::vector<QAccessibleInterface*> roots;
        for (int index = 0; index < sheet->GetPageCount(); ++index)
            roots.push_back(QAccessible::queryAccessibleInterface(sheet->GetPage(index)));
        return roots;
    }
    std::vector<QAccessibleInterface*> RootsBut(int shown) const
    {
        std::vector<QAccessibleInterface*> roots = Roots();
        roots.erase(roots.begin() + shown);
        return roots;
    }

    std::unique_ptr<CSetupSheet> sheet;
    const std::vector<SetupTest::Unlisted> unlisted = SetupTest::WithTheSessionsFolders({});
};

TEST_F(NotShownTest, EveryWayAReaderActsOnAPageNotShownDoesNothing)
{
    UiCheck::ActiveReader reader;
    if (!reader.active)
        GTEST_SKIP() << "this platform has no accessibility";
    // Installed before, with components of its own and a licence: setup
    // offers every page it has.
    WinUtil::CRegistryKey entry(HKEY_LOCAL_MACHINE, Util::String(Setup::uninstallKey) + "\\Orvane Software");
    entry.WriteString("InstallLocation", TestSupport::MakeScratchFolder("installed").c_str());
    app.FindInstallation();
    ASSERT_EQ(app.mode, CSetupEngine::MODE_MAINTENANCE);
    const std::filesystem::path folder = TestSupport::MakeScratchFolder("components");
    TestFiles::WriteText(folder / "x.txt", "x");
    TestFiles::WriteText(folder / "components.xml", R"(<components><node name="Tools">
                           <component id="a" name="A" version="2.0.0.0" href="x.txt"/>
                           <component id="b" name="B" version="2.0.0.0" href="x.txt"/></node></components>)");
    app.LoadManifest((folder / "components.xml").c_str(), true);
    app.licenceText = "<h1>Terms</h1><p>Be nice.</p>";
    app.checkWeb = true;
    sheet = std::make_unique<CSetupSheet>("");
    sheet->SetWizardMode();
    CSetupApp::AddPages(*sheet, app.PagesForMode());
    ASSERT_GE(sheet->GetPageCount(), 8);
    sheet->show();
    QApplication::setActiveWindow(sheet.get());
    // Every page made; the two that are shown below as they read once shown.
    for (int index = 0; index < sheet->GetPageCount(); ++index)
        sheet->GetPage(index)->EnsureInitialised();
    for (const int shown : {1, 0})
        ASSERT_TRUE(sheet->SetActivePage(shown));
    QApplication::processEvents();
    const Scene atFirst = Now();
    // What a reader can press has a name, shown or not.
    for (const UiCheck::ActionNode& control : UiCheck::ActionNodes(Roots()))
        if (!UiCheck::ActionsTaken(*control.node).isEmpty()) {
            EXPECT_FALSE(control.node->text(QAccessible::Name).trimmed().isEmpty()) << control.key;
        }

    // The first page shown while every other page's routes are taken, then
    // the second while the first's are.
    int taken = 0;
    for (const int shown : {0, 1}) {
        ASSERT_TRUE(sheet->SetActivePage(shown));
        QApplication::processEvents();
        // A reader reads each of them as not shown.
        for (const UiCheck::ActionNode& control : UiCheck::ActionNodes(RootsBut(shown)))
            EXPECT_TRUE(control.node->state().invisible) << control.key;
        Scene before = Now();
        taken += UiCheck::TakeEveryRoute([&] { return RootsBut(shown); }, {}, [&](const std::string& what) {
            const Scene after = Now();
            EXPECT_TRUE(after == before) << what << ": page " << after.page << ", windows " << after.windows.size()
                                         << ", keys " << (after.keys ? after.keys->metaObject()->className() : "none")
                                         << ", running " << after.running << ", setup " << after.setup << ", "
                                         << ::testing::PrintToString(Asked());
            EXPECT_EQ(after.reading, before.reading) << what;
            before = after;
        });
    }
    EXPECT_GT(taken, 15) << "the pages offer few actions";
    ASSERT_TRUE(sheet->SetActivePage(0));
    QApplication::processEvents();
    const Scene atLast = Now();
    EXPECT_EQ(atLast.reading, atFirst.reading);
    EXPECT_EQ(atLast.files, atFirst.files);
    EXPECT_EQ(atLast.keysOfTheMaker, atFirst.keysOfTheMaker);
    EXPECT_EQ(atLast.setup, atFirst.setup);
    EXPECT_EQ(atLast.asked, atFirst.asked) << ::testing::PrintToString(Asked());
}

}  // namespace
