#include "shared/uiframework/UiTestApp.h"

#include "foundation/Settings.h"
#include "support/Sandbox.h"
#include "uiframework/dialogs/FileDialogBase.h"
#include "uiframework/core/StandardIds.h"

#include <QFileDialog>

#include <filesystem>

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
}  // namespace
}  // namespace UiTest
