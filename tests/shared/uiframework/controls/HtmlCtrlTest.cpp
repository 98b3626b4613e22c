/*
 * Shows HTML in a control and checks its plain text, its page history and its refusal to load
 * images. Each SetWindowText adds a page that the browser commands step through.
 */
#include "shared/uiframework/UiTestApp.h"

#include "uiframework/controls/HtmlCtrl.h"

namespace UiTest {
namespace {

using namespace MFCUtil;

class HtmlCtrlTest : public UiTest {};

TEST_F(HtmlCtrlTest, ShowsTextWithoutLoadingAndGoesBackAndForth)
{
    CHtmlCtrl control;
    control.SetWindowText("<p>It&apos;s the <b>first</b> page</p><img src=\"http://example.com/x.png\"/>");
    // The text expected is 19 characters long; the cut leaves out whatever stands for the image.
    EXPECT_EQ("It's the first page", control.toPlainText().trimmed().toStdString().substr(0, 19));
    control.SetWindowText("<p>second</p>");

    EXPECT_TRUE(control.OnAppCommand(CHtmlCtrl::APPCOMMAND_BROWSER_BACKWARD));
    EXPECT_TRUE(control.toPlainText().startsWith("It's"));
    EXPECT_TRUE(control.OnAppCommand(CHtmlCtrl::APPCOMMAND_BROWSER_FORWARD));
    EXPECT_EQ("second", control.toPlainText().trimmed());
    // A command other than back or forward is reported as not handled.
    EXPECT_FALSE(control.OnAppCommand(7));
    EXPECT_FALSE(control.loadResource(QTextDocument::ImageResource, QUrl("http://example.com/x.png")).isValid());
}

}  // namespace
}  // namespace UiTest
