/*
 * Checks helpers that read and change the texts of existing windows, look up children by position
 * and use the clipboard, along with the captions of property pages and a message box built without
 * buttons. Each test builds a few Qt widgets and compares what the helper returns with what the
 * widgets hold. A failed clipboard read is reported through a message box, which the responder
 * answers and records.
 */
#include "shared/uiframework/UiTestApp.h"

#include "uiframework/core/Responder.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/core/WndHelper.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/dialogs/PropertySheet.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

using namespace MFCUtil;

namespace {

using WindowServicesTest = UiTest::UiTest;

TEST_F(WindowServicesTest, FileNamesInWindowTexts)
{
    struct Case {
        const char* text;
        const char* defaultExtension;
        const char* name;
    };
    // Spaces around the name are trimmed, and the default extension is added only to a name that
    // has none. A quote mark means the name is complete as typed, so "report" in quotes stays
    // without ".txt"; a single quote at the end is enough.
    const Case cases[] = {
        {"report", "txt", "report.txt"},
        {"  report  ", "txt", "report.txt"},
        {"\"report\"", "txt", "report"},
        {"report\"", "txt", "report"},
        {"report.doc", "txt", "report.doc"},
        {"report", nullptr, "report"},
        {"", "txt", ""},
        {"\"\"", "txt", ""},
    };
    QLineEdit edit;
    CWndHelper helper(&edit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        edit.setText(c.text);
        EXPECT_EQ(helper.GetWindowFileName(c.defaultExtension), c.name);
    }

    struct Written {
        const char* name;
        const char* text;
    };
    // A name without an extension is written in quotes, because reading it back would otherwise
    // add ".txt" and yield another file. A name that has an extension, or an empty one, needs no
    // quotes.
    const Written written[] = {{"report", "\"report\""}, {"report.doc", "report.doc"}, {"", ""}};
    for (const Written& w : written) {
        SCOPED_TRACE(w.name);
        helper.SetWindowFileName(Util::FileName(w.name));
        EXPECT_EQ(edit.text().toStdString(), w.text);
        EXPECT_EQ(helper.GetWindowFileName("txt"), w.name);
    }
}

TEST_F(WindowServicesTest, TextWithoutMnemonicsAndFromTheClipboard)
{
    QWidget window;
    auto* label = new QLabel("&Save && close", &window);
    SetControlId(label, 7);
    CWndHelper helper(&window);
    // Both characters of "&&" are dropped, not reduced to one ampersand, so the two spaces around
    // them stay side by side in the result.
    EXPECT_EQ(helper.GetDlgItemTextNoMnemonic(7), "Save  close");

    QGuiApplication::clipboard()->setText("line one\r\nline two");
    EXPECT_EQ(helper.GetClipboardText(), "line one\r\nline two");
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(helper.GetClipboardText(), "");
    // An empty clipboard gives an empty text and also a message to the user. Asserting that
    // something was asked comes first, since back() on an empty list is undefined.
    ASSERT_FALSE(CResponder::Instance().Asked().empty());
    EXPECT_EQ(CResponder::Instance().Asked().back().text, "Unable to get Clipboard data");
}

TEST_F(WindowServicesTest, ChildFromPointFindsTheInnermostChildButNothingInsideACombo)
{
    QWidget window;
    window.resize(300, 200);
    auto* group = new QGroupBox("Output", &window);
    group->setGeometry(10, 10, 200, 120);
    auto* combo = new QComboBox(group);
    combo->setEditable(true);
    combo->setGeometry(20, 30, 150, 26);
    auto* hidden = new QLabel("hidden", group);
    hidden->setGeometry(20, 70, 150, 20);
    hidden->hide();
    window.show();
    CWndHelper helper(&window);
    // The editable combo has a line edit inside it at the point tested next. Without that inner
    // child, finding the combo would prove nothing.
    ASSERT_NE(combo->lineEdit(), nullptr);
    // Points are in window coordinates: the group's origin, plus the combo's position in the
    // group, plus an offset inside it. This gives x = 10 + 20 + 40 = 70 and y = 10 + 30 + 10 = 50.
    EXPECT_EQ(helper.ChildFromPoint(QPoint(10 + 20 + 40, 10 + 30 + 10)), combo);
    EXPECT_EQ(helper.ChildFromPoint(QPoint(10 + 5, 10 + 100)), group);
    EXPECT_EQ(helper.ChildFromPoint(QPoint(10 + 40, 10 + 75)), group);  // the hidden label is passed over
    // This point is outside the group, and the window itself does not count as a child, so the
    // result is null.
    EXPECT_EQ(helper.ChildFromPoint(QPoint(250, 180)), nullptr);
}

TEST_F(WindowServicesTest, TabCaptionRenamesTheTabAndStoresTheTitle)
{
    for (bool wizard : {false, true}) {
        SCOPED_TRACE(wizard);
        CPropertySheetBase sheet("Settings");
        auto* first = new CPropertyPageBase(&sheet, 400, "General");
        auto* second = new CPropertyPageBase(&sheet, 401, "Other");
        sheet.AddPage(first);
        sheet.AddPage(second);
        if (wizard)
            sheet.SetWizardMode();
        // The result says whether a tab was renamed: 1 for a sheet with tabs, 0 for a wizard. The
        // title is stored in both cases with a capital first letter, "Details", while the tab
        // shows "details" as given.
        EXPECT_EQ(second->SetTabCaption("details"), wizard ? 0 : 1);
        EXPECT_EQ(second->GetTitle(), "Details");
        if (!wizard) {
            auto* tabs = sheet.findChild<QTabWidget*>();
            ASSERT_NE(tabs, nullptr);
            EXPECT_EQ(tabs->tabText(1), "details");
        }
    }
}

TEST_F(WindowServicesTest, AMessageBoxMadeFromItsParentAloneHasNoButtonsYet)
{
    QWidget parent;
    CMessageBox box(&parent);
    // No default button is supplied, so the caller has to add buttons. The caption, in contrast,
    // starts as "Error".
    EXPECT_TRUE(box.GetButtons().empty());
    EXPECT_EQ(box.GetCaption(), "Error");
    box.AddButton("&Retry", 4);
    EXPECT_EQ(box.GetButtons().size(), 1u);
}

}  // namespace
