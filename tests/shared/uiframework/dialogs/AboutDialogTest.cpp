/*
 * Opens the about box modally with a scripted answer and compares what it displayed with what the
 * program's state calls for. ShowAbout copies caption, text and icon into a plain value, so the
 * tests can examine them after the dialog is gone. Caption and first line follow the row of the
 * application object, and the icon follows the registered main window, so the tests vary that
 * state between openings.
 */
#include "shared/uiframework/UiTestApp.h"
#include "uicheck/WindowCheck.h"

#include "foundation/Version.h"
#include "uiframework/dialogs/AboutDialog.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QImage>
#include <QLabel>
#include <QRegularExpression>

#include <memory>

using namespace MFCUtil;

namespace {

class AboutDialogTest : public UiTest::UiTest {};

struct Shown {
    QString caption;
    QString text;
    QImage icon;
};

Shown ShowAbout()
{
    Shown shown;
    // The script has to be registered before DoModal, which returns only once the dialog has
    // ended. The result is filled through the reference while the box is open.
    CResponder::Instance().ScriptDialog(IDOK, [&shown](QWidget* dialog) {
        EXPECT_TRUE(UiCheck::LooksRight(*dialog));
        shown.caption = dialog->windowTitle();
        shown.text = WindowText(GetDlgItem(dialog, IDC_ABOUT_TEXT));
        // A missing control or one that is not a label leaves the icon null, which then fails the
        // comparison with the program's icon.
        const QLabel* icon = qobject_cast<QLabel*>(GetDlgItem(dialog, IDC_ABOUT_ICON));
        if (icon)
            shown.icon = icon->pixmap().toImage();
    });
    CAboutDialog(nullptr).DoModal();
    return shown;
}

TEST_F(AboutDialogTest, ShowsTheProgramOfItsRowWithVersionAndBuildYear)
{
    struct Case {
        int row;
        const char* caption;
        const char* firstLine;
    } cases[] = {
        {CAppBase::ROW_SYSLOOM, "About Configuration Program", "Orvane Configuration Program"},
        {CAppBase::ROW_SETUP, "About Installation Program", "Orvane Installation Program"},
    };
    CAppBase& app = ::UiTest::App();
    const int savedRow = app.row;
    for (const Case& c : cases) {
        app.row = c.row;
        const Shown shown = ShowAbout();
        EXPECT_EQ(shown.caption, c.caption);
        const QStringList lines = shown.text.split('\n');
        // The lines are indexed up to 3 below, so a shorter text must stop the test here.
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[0], c.firstLine);
        EXPECT_EQ(lines[1], "Version " + QString::fromLatin1(Util::Version::GetProgramVersionText().c_str()));
        EXPECT_EQ(lines[2], "");
        EXPECT_TRUE(lines[3].contains(QRegularExpression("[0-9]{4}$"))) << lines[3].toStdString();
    }
    app.row = savedRow;
}

TEST_F(AboutDialogTest, IconIsTheMainWindowsOwnElseTheProgramsIcon)
{
    const QImage programIcon = GetSystemIcon(SystemIcon::Application).GetHandle().pixmap(32, 32).toImage();
    const QImage ownIcon = GetSystemIcon(SystemIcon::Question).GetHandle().pixmap(32, 32).toImage();
    ASSERT_FALSE(programIcon.isNull());
    // With equal icons the checks below could not tell which one the box chose.
    ASSERT_NE(programIcon, ownIcon);

    EXPECT_EQ(ShowAbout().icon, programIcon);  // no main window at all
    QWidget mainWindow;
    SetMainWindow(&mainWindow);
    EXPECT_EQ(ShowAbout().icon, programIcon);
    mainWindow.setWindowIcon(GetSystemIcon(SystemIcon::Question).GetHandle());
    EXPECT_EQ(ShowAbout().icon, ownIcon);
    // The registered window is a local, so the pointer is cleared before it is destroyed.
    SetMainWindow(nullptr);
}

TEST_F(AboutDialogTest, EnterAndEscapeCloseTheBox)
{
    EXPECT_TRUE(UiCheck::KeysAnswer([] { return std::make_unique<CAboutDialog>(nullptr); }, IDOK, IDCANCEL));
}

}  // namespace
