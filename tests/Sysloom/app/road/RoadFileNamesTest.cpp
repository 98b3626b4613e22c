// A document under a name in any script: a file name is the file system's
// bytes (nearly always UTF-8, sometimes not), kept exactly from the dialog,
// the command line and the recent files to the file, and shown decoded in
// the title, the menu and the questions. No road makes or touches another
// file of the folder.

#include "RoadSteps.h"

#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "uicheck/ActiveReader.h"
#include "uicheck/FileDialogChoice.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/Text.h"

#include <QAccessible>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace Road {
namespace {

namespace fs = std::filesystem;

class RoadFileNames : public RoadTest {
protected:
    // The names in the folder, as the file system has them.
    static std::set<std::string> Names(const fs::path& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().native());
        return names;
    }

    static std::string Contents(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    QString Title() const { return Frame().windowTitle(); }
};

// Each name through Save As (new, or onto a file it has and then asked
// "replace?"), the title, the recent files, File > Open, Save As onto the
// same name answered No, and "-auto".
TEST_F(RoadFileNames, EachNameIsKeptExactlyAndShownDecodedOnEveryRoad)
{
    struct Case {
        const char* name;   // the file system's bytes
        const char* shown;  // as the title and the questions show it (UTF-8)
        bool existsBefore;  // a file of another program under that name
    };
    const Case cases[] = {
        {"Küche.ovl", "Küche.ovl", false},
        {"客厅.ovl", "客厅.ovl", false},
        {"卧室.ovl", "卧室.ovl", false},
        {"rack \xF0\x9F\x8E\x9B & co.ovl", "rack \xF0\x9F\x8E\x9B & co.ovl", false},
        // Latin-1 bytes, as an older program named its files: not UTF-8.
        {"Wohnzimmer K\xFC" "che.ovl", "Wohnzimmer Küche.ovl", true},
    };
    const fs::path folder = sandbox / "documents";
    fs::create_directories(folder);
    const fs::path start = folder / "start.ovl";
    fs::copy_file(fs::path(DOCUMENT_GOLDEN_FOLDER) / "system.ovl", start);
    std::set<std::string> expected = Names(folder);

    for (const Case& test : cases) {
        SCOPED_TRACE(test.shown);
        // The dialog answers as Qt's own does: the name decoded, U+FFFD for
        // each byte that is not UTF-8.
        const fs::path file = folder / test.name;
        const QString shown = QString::fromUtf8(test.shown);
        if (test.existsBefore) {
            std::ofstream(file, std::ios::binary) << "another program's file";
            expected.insert(test.name);
        }

        // Save As from an opened document.
        Start({start.string()});
        AnswerFileName(file);
        if (test.existsBefore)
            OnMessage("Confirm Save As", MFCUtil::IDYES);
        TakeAsked();
        ClickMenu("FileMenu", "Save &As...");
        const std::vector<std::string> asked = TakeAsked();
        const std::string replace = "message Confirm Save As: " + std::string(test.shown) +
                                    " already exists.\nDo you want to replace it?";
        EXPECT_EQ(std::count(asked.begin(), asked.end(), replace), test.existsBefore ? 1 : 0)
            << ::testing::PrintToString(asked);
        expected.insert(test.name);
        EXPECT_EQ(Names(folder), expected);
        const std::string saved = Contents(file);
        EXPECT_EQ(saved.rfind("<?xml", 0), 0u) << saved.substr(0, 40);
        EXPECT_EQ(App().GetDocument()->GetPathName(), file.native());
        EXPECT_TRUE(Title().contains(shown)) << Title().toStdString();
        Quit();

        // The recent files offer it first, shown decoded, and open it.
        Start();
        auto* fileMenu = Frame().findChild<QMenu*>(QStringLiteral("FileMenu"));
        auto* recent = Frame().findChild<QMenu*>(QStringLiteral("RecentFilesMenu"));
        ASSERT_TRUE(fileMenu && recent);
        emit fileMenu->aboutToShow();
        ASSERT_FALSE(recent->actions().isEmpty());
        QAction* first = recent->actions().first();
        EXPECT_EQ(first->text(), QStringLiteral("&1 ") + QString::fromUtf8(file.parent_path().c_str()) +
                                     QLatin1Char('/') + QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&")));
        first->trigger();
        Idle();
        EXPECT_EQ(App().GetDocument()->GetPathName(), file.native());
        EXPECT_TRUE(Title().contains(shown)) << Title().toStdString();
        Quit();

        // File > Open, then Save As onto the same name answered No: the
        // question names it, and the file stays as it was.
        Start();
        AnswerFileName(file);
        ClickMenu("FileMenu", "&Open...");
        EXPECT_EQ(App().GetDocument()->GetPathName(), file.native());
        EXPECT_TRUE(Title().contains(shown)) << Title().toStdString();
        AnswerFileName(file);
        OnMessage("Confirm Save As", MFCUtil::IDNO);
        TakeAsked();
        ClickMenu("FileMenu", "Save &As...");
        const std::vector<std::string> refused = TakeAsked();
        EXPECT_EQ(std::count(refused.begin(), refused.end(), replace), 1) << ::testing::PrintToString(refused);
        EXPECT_EQ(Contents(file), saved);
        Quit();

        // "-auto" writes the file under its own name and no other.
        Start({"-auto", file.string()});
        Idle();
        program->app->ExitInstance();
        program.reset();
        EXPECT_EQ(Names(folder), expected);
        EXPECT_EQ(Contents(file).rfind("<?xml", 0), 0u);
    }
    EXPECT_EQ(Contents(start), Contents(fs::path(DOCUMENT_GOLDEN_FOLDER) / "system.ovl"));
}

// A screen reader keeps the window's name that it was told: after Save As
// (a document opened, then saved under another name) it is told the new
// one, and asked, the window answers it.
TEST_F(RoadFileNames, AReaderIsToldTheWindowsNameAfterSaveAs)
{
    const fs::path folder = sandbox / "documents";
    fs::create_directories(folder);
    const fs::path start = folder / "start.ovl";
    fs::copy_file(fs::path(DOCUMENT_GOLDEN_FOLDER) / "system.ovl", start);
    Start({start.string()});
    UiCheck::ActiveReader reader;
    if (!reader.active)
        GTEST_SKIP() << "this platform has no accessibility";
    const auto windowName = [this] {
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&Frame());
        return window ? window->text(QAccessible::Name) : QString();
    };
    ASSERT_TRUE(windowName().contains(QStringLiteral("start.ovl"))) << windowName().toStdString();
    reader.heard.clear();
    AnswerFileName(folder / "lounge.ovl");
    ClickMenu("FileMenu", "Save &As...");
    Idle();
    EXPECT_TRUE(windowName().contains(QStringLiteral("lounge.ovl"))) << windowName().toStdString();
    const bool told = std::any_of(reader.heard.begin(), reader.heard.end(), [this](const UiCheck::ActiveReader::Event& event) {
        return event.type == QAccessible::NameChanged && event.object == &Frame() &&
               QString::fromStdString(event.name).contains(QStringLiteral("lounge.ovl"));
    });
    EXPECT_TRUE(told) << "the reader is told the new name";
}

// File > Open lists a document whose name is not UTF-8 (as an older program
// named it) under the name it shows; chosen there with the keys and opened,
// it is the document the program opens.
TEST_F(RoadFileNames, FileOpenListsADocumentWhoseNameIsNotUtf8AndOpensIt)
{
    const fs::path folder = sandbox / "documents";
    fs::create_directories(folder);
    const fs::path start = folder / "start.ovl";
    const fs::path file = folder / "Wohnzimmer K\xFC" "che.ovl";
    for (const fs::path& document : {start, file})
        fs::copy_file(fs::path(DOCUMENT_GOLDEN_FOLDER) / "system.ovl", document);

    Start();
    // An earlier File > Open ended in the folder.
    AnswerFileName(start);
    ClickMenu("FileMenu", "&Open...");
    ASSERT_EQ(App().GetDocument()->GetPathName(), start.native());
    MFCUtil::CResponder::Instance().SetUnattended(false);
    UiCheck::FileDialogChoice choice(2, MFCUtil::PathToQString(file.filename().native()));
    ClickMenu("FileMenu", "&Open...");
    MFCUtil::CResponder::Instance().SetUnattended(true);
    EXPECT_TRUE(choice.Opened()) << choice.Rows().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(App().GetDocument()->GetPathName(), file.native());
    EXPECT_TRUE(Title().contains(QStringLiteral("Wohnzimmer K\u00FC" "che.ovl"))) << Title().toStdString();
    Quit();
}

}  // namespace
}  // namespace Road
