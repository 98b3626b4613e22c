#include "shared/uiframework/UiTestApp.h"

#include "foundation/Settings.h"
#include "support/Sandbox.h"
#include "uicheck/FileDialogChoice.h"
#include "uiframework/dialogs/FileDialogBase.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace UiTest {
namespace {

using namespace MFCUtil;

class FileDialogBaseTest : public UiTest {
protected:
    void TearDown() override
    {
        WinUtil::CStaticObject::ResetSection("OpenFile");
        UiTest::TearDown();
    }

    // The next dialog starts in the folder, where an earlier one ended.
    static void StartIn(const std::filesystem::path& folder)
    {
        CResponder::Instance().ScriptFileName(QString::fromUtf8((folder / "earlier.ovl").c_str()));
        CFileDialogBase earlier(true, "ovl", nullptr, 0, CFileDialogBase::FT_LAYOUT);
        ASSERT_EQ(earlier.DoModal(), IDOK);
    }
};

TEST_F(FileDialogBaseTest, FiltersAndKeysFollowTheFileTypes)
{
    struct Case {
        unsigned types;
        const char* filter;
        const char* key;
    };
    const Case cases[] = {
        {CFileDialogBase::FT_CSV, "CSV Files (*.csv);;All Files (*.*)", "csv_*"},
        {CFileDialogBase::FT_HTML, "HTML Files (*.html *.htm);;All Files (*.*)", "htmlhtm_*"},
        {CFileDialogBase::FT_TUNER_PRESET, "Tuner Preset Files (*.ovt);;All Files (*.*)", "ovt_*"},
        {CFileDialogBase::FT_RAW | CFileDialogBase::FT_FIRMWARE,
         "Raw Files (*.bin *.raw);;Orvane Firmware Update Files (*.ovf *.ovq);;All Files (*.*)", "binraw_ovfovq_*"},
        {0, "All Files (*.*)", "*"},
    };
    for (const Case& test : cases) {
        CFileDialogBase dialog(true, nullptr, nullptr, 0, test.types);
        EXPECT_EQ(test.filter, dialog.GetFilterText().toStdString()) << test.key;
        EXPECT_EQ(test.key, dialog.GetKey());
    }
}

TEST_F(FileDialogBaseTest, ChosenFilterIsRememberedPerKeyAndTheCurrentFolderStays)
{
    const std::filesystem::path folder = TestSupport::MakeScratchFolder("exports");
    const std::filesystem::path currentBefore = std::filesystem::current_path();
    const QString chosen = QString::fromStdString((folder / "speakers.csv").string());

    CResponder::Instance().ScriptDialog(IDCANCEL, nullptr);
    CFileDialogBase cancelled(false, "csv", "speakers", 0, CFileDialogBase::FT_CSV);
    EXPECT_EQ(IDCANCEL, cancelled.DoModal());
    EXPECT_EQ(0, WinUtil::_CStatic<int>::Get("OpenFile", "csv_*", 0));

    Answer answer;
    answer.result = IDOK;
    answer.fileName = chosen;
    answer.fill = [](QWidget* dialog) {
        auto* files = static_cast<QFileDialog*>(dialog);
        files->selectNameFilter(files->nameFilters().last());
    };
    CResponder::Instance().Script(answer);
    CFileDialogBase save(false, "csv", "speakers", 0, CFileDialogBase::FT_CSV);
    ASSERT_EQ(IDOK, save.DoModal());

    EXPECT_EQ(chosen.toStdString(), save.GetPathName());
    EXPECT_EQ(2, save.GetFilterIndex());
    EXPECT_EQ(currentBefore, std::filesystem::current_path());
    EXPECT_EQ(folder.string(), std::filesystem::path(CFileDialogBase::GetStartFolder()).lexically_normal().string());
    ASSERT_EQ(2u, CResponder::Instance().Asked().size());
    EXPECT_EQ(Question::Kind::SaveFile, CResponder::Instance().Asked()[1].kind);

    WinUtil::CStaticObject::ResetSection("OpenFile");
    WinUtil::CStaticObject::LoadAll();
    CFileDialogBase next(true, nullptr, nullptr, 0, CFileDialogBase::FT_CSV);
    EXPECT_EQ(2, next.GetFilterIndex());
    CFileDialogBase other(true, nullptr, nullptr, 0, CFileDialogBase::FT_TEXT);
    EXPECT_EQ(0, other.GetFilterIndex());
}

// Text to show holds Latin-1 text and file names (UTF-8) side by side: each
// is shown as the user wrote it.
TEST(ShownText, ShowsUtf8FileNamesAndLatin1TextEachAsWritten)
{
    const struct {
        const char* bytes;
        const char16_t* shown;
    } cases[] = {
        {"K\xFC" "che", u"K\u00FC" "che"},                   // Latin-1
        {"K\xC3\xBC" "che", u"K\u00FC" "che"},               // UTF-8
        {"\xE5\xAE\xA2\xE5\x8E\x85.ovl", u"\u5BA2\u5385.ovl"},
        {"rack \xF0\x9F\x8E\x9B.ovl", u"rack \U0001F39B.ovl"},
        {"\"K\xFC" "che\" in /home/\xE5\xAE\xA2", u"\"K\u00FC" "che\" in /home/\u5BA2"},
        {"\xC3(\xF0\x9F\x8E", u"\u00C3(\u00F0\u009F\u008E"},  // cut sequences: Latin-1
    };
    for (const auto& test : cases)
        EXPECT_EQ(ShownText(test.bytes), QString::fromUtf16(test.shown)) << test.bytes;
}

// A name Qt shows with U+FFFD for bytes that are not UTF-8 is the folder's
// one entry that Qt shows alike; a name Qt shows whole is its UTF-8.
TEST_F(FileDialogBaseTest, AChosenNameIsTheFileSystemsBytesOfTheEntryQtShowed)
{
    const std::filesystem::path folder = TestSupport::MakeScratchFolder("names");
    for (const char* name : {"K\xFC" "che.ovl", "twin \xFD.ovl", "twin \xFE.ovl"})
        std::ofstream(folder / name) << "x";
    const struct {
        const char* chosen;  // as Qt gives it, UTF-8
        const char* path;    // the bytes below the folder
    } cases[] = {
        {"K\xEF\xBF\xBD" "che.ovl", "K\xFC" "che.ovl"},
        {"\xE5\xAE\xA2\xE5\x8E\x85.ovl", "\xE5\xAE\xA2\xE5\x8E\x85.ovl"},
        // Two entries look alike: the name stays as Qt gave it.
        {"twin \xEF\xBF\xBD.ovl", "twin \xEF\xBF\xBD.ovl"},
        // A new name with U+FFFD typed.
        {"new \xEF\xBF\xBD.ovl", "new \xEF\xBF\xBD.ovl"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(ChosenPath(QString::fromUtf8(folder.c_str()) + QLatin1Char('/') + QString::fromUtf8(test.chosen)),
                  (folder / test.path).native())
            << test.path;
}

// The Open dialog as the user has it: the name of a file whose bytes are not
// UTF-8 typed as the dialog shows it (U+FFFD in place of each such byte)
// opens that file; a name that no file has is refused in the dialog, which
// stays open.
TEST_F(FileDialogBaseTest, TheOpenDialogOpensAFileUnderTheNameItShowsAndRefusesANameNoFileHas)
{
    const std::filesystem::path folder = TestSupport::MakeScratchFolder("open");
    const std::filesystem::path there = folder / "K\xFC" "che.ovl";
    std::ofstream(there) << "x";
    struct Case {
        const char* typed;  // UTF-8, as the user types it
        bool opens;
    };
    const Case cases[] = {{"K\xEF\xBF\xBD" "che.ovl", true}, {"Garage.ovl", false}};
    CResponder& responder = CResponder::Instance();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.typed);
        responder.Reset();
        responder.SetUnattended(false);
        // The user types the name and presses Enter; a box that says the file
        // is not there is answered with Enter, and then the dialog cancelled.
        bool typed = false;
        int boxes = 0;
        QTimer user;
        user.setInterval(10);
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                ++boxes;
                box->done(QMessageBox::Ok);
            } else if (auto* files = qobject_cast<QFileDialog*>(modal); files && !typed) {
                auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (!edit)
                    return;
                auto* buttons = files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
                if (!open)
                    return;
                typed = true;
                edit->setText(QString::fromUtf8(folder.c_str()) + QLatin1Char('/') + QString::fromUtf8(test.typed));
                // Clicked once this tick is over: a box the click opens runs
                // its own loop, in which this timer must tick again.
                QMetaObject::invokeMethod(open, &QPushButton::click, Qt::QueuedConnection);
            } else if (files) {
                files->reject();
            }
        });
        user.start();
        CFileDialogBase dialog(true, "ovl", nullptr, CFileDialogBase::OFN_FILEMUSTEXIST, CFileDialogBase::FT_LAYOUT);
        const int result = dialog.DoModal();
        user.stop();
        responder.SetUnattended(true);
        EXPECT_TRUE(typed);
        EXPECT_EQ(result, test.opens ? IDOK : IDCANCEL);
        EXPECT_EQ(boxes, test.opens ? 0 : 1);
        if (test.opens) {
            EXPECT_EQ(dialog.GetPathName(), there.native());
        }
    }
}

// The Open dialog's list as the user has it, walked over names whose bytes
// are not UTF-8 (each byte that is not ASCII alone, cut, overlong and
// surrogate sequences, code points past Unicode's end) among names that are:
// each file of the filter's type shows once, under the name Qt shows for it;
// a file of another type, a hidden one and a folder stay out, as Qt's own.
TEST_F(FileDialogBaseTest, TheOpenDialogListsEveryFileOfItsTypeOnceWhateverTheBytesOfItsName)
{
    const std::filesystem::path folder = TestSupport::MakeScratchFolder("listed");
    std::vector<std::string> names = {"Garage.ovl", "K\xC3\xBC" "che.ovl", "U+FFFD \xEF\xBF\xBD.ovl",
                                      "K\xFC" "che.ovl", "cut \xE2\x82.ovl", "overlong \xC0\xAF.ovl",
                                      "surrogate \xED\xA0\x80.ovl", "past \xF4\x90\x80\x80.ovl"};
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        names.push_back("byte " + std::string(1, static_cast<char>(byte)) + ".ovl");
    QStringList expected;
    for (const std::string& name : names) {
        std::ofstream(folder / name) << "x";
        expected << PathToQString(name);
    }
    for (const char* other : {"K\xFC" "che.txt", ".hidden \xFC.ovl"})
        std::ofstream(folder / other) << "x";
    std::filesystem::create_directory(folder / "folder \xFC.ovl");
    StartIn(folder);
    CResponder::Instance().SetUnattended(false);
    UiCheck::FileDialogChoice look(static_cast<int>(expected.size()));
    CFileDialogBase dialog(true, "ovl", nullptr, CFileDialogBase::OFN_FILEMUSTEXIST, CFileDialogBase::FT_LAYOUT);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    CResponder::Instance().SetUnattended(true);
    QStringList rows = look.Rows();
    rows.sort();
    expected.sort();
    EXPECT_EQ(rows.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());
}

// A file whose name is not UTF-8 is chosen in the Open dialog's list with
// the keys, shows in the name box as the list shows it, and opens by the
// Open button, Enter or a double click: the dialog gives the file's own
// bytes, also for one of two names that the list shows alike.
TEST_F(FileDialogBaseTest, AFileTheListShowsUnderAnotherNameOpensByEveryRoute)
{
    const std::filesystem::path folder = TestSupport::MakeScratchFolder("chosen");
    for (const char* name : {"Garage.ovl", "K\xFC" "che.ovl", "twin \xFD.ovl", "twin \xFE.ovl"})
        std::ofstream(folder / name) << "x";
    using Route = UiCheck::FileDialogChoice::Route;
    struct Case {
        const char* name;  // the bytes; the list shows them decoded
        int alike;         // which of the rows shown alike, in the order of their bytes
        Route route;
    };
    const Case cases[] = {
        {"K\xFC" "che.ovl", 0, Route::OpenButton},
        {"K\xFC" "che.ovl", 0, Route::EnterKey},
        {"K\xFC" "che.ovl", 0, Route::DoubleClick},
        {"twin \xFE.ovl", 1, Route::OpenButton},
    };
    StartIn(folder);
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.name) + " by route " + std::to_string(static_cast<int>(test.route)));
        const QString shown = PathToQString(test.name);
        CResponder::Instance().SetUnattended(false);
        UiCheck::FileDialogChoice choice(4, shown, test.alike, test.route);
        CFileDialogBase dialog(true, "ovl", nullptr, CFileDialogBase::OFN_FILEMUSTEXIST, CFileDialogBase::FT_LAYOUT);
        const int result = dialog.DoModal();
        CResponder::Instance().SetUnattended(true);
        EXPECT_TRUE(choice.Opened()) << choice.Rows().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(choice.NameBox(), shown);
        ASSERT_EQ(result, IDOK);
        EXPECT_EQ(dialog.GetPathName(), (folder / test.name).native());
    }
}

// Save As onto a file that is there asks first, naming it as the user sees
// it; No goes back to the dialog, Yes takes the file's own name.
TEST_F(FileDialogBaseTest, SavingOntoAFileAsksToReplaceItUnderItsOwnName)
{
    const std::filesystem::path folder = TestSupport::MakeScratchFolder("replace");
    const std::filesystem::path there = folder / "K\xFC" "che.ovl";
    std::ofstream(there) << "kept";
    const QString shown = QString::fromUtf8(folder.c_str()) + QStringLiteral("/K\uFFFD" "che.ovl");
    CResponder& responder = CResponder::Instance();
    for (const int answer : {IDNO, IDYES}) {
        responder.Reset();
        responder.ScriptFileName(shown);
        responder.ScriptResult(answer);
        CFileDialogBase dialog(false, "ovl", nullptr, CFileDialogBase::OFN_OVERWRITEPROMPT, CFileDialogBase::FT_LAYOUT);
        EXPECT_EQ(dialog.DoModal(), answer == IDYES ? IDOK : IDCANCEL);
        const std::vector<Question>& asked = responder.Asked();
        ASSERT_GE(asked.size(), 2u);
        EXPECT_EQ(asked[1].caption, QStringLiteral("Confirm Save As"));
        EXPECT_EQ(asked[1].text, QStringLiteral("K\u00FC" "che.ovl already exists.\nDo you want to replace it?"));
        if (answer == IDNO) {
            ASSERT_EQ(asked.size(), 3u);
            EXPECT_EQ(asked[2].kind, Question::Kind::SaveFile);
        } else {
            EXPECT_EQ(dialog.GetPathName(), there.native());
        }
    }
    std::ifstream in(there);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
}

}  // namespace
}  // namespace UiTest
