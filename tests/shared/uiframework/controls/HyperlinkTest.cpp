#include "shared/uiframework/UiTestApp.h"

#include "uiframework/app/Commands.h"
#include "uiframework/controls/Hyperlink.h"

#include <QTest>

#include <string>
#include <vector>

namespace UiTest {
namespace {

using namespace MFCUtil;

// A token written as text, "[link]" or "[help]" for the marks and "[img N]"
// for images, with "#N" for its command id and "?N" for its help id.
std::string Describe(const CHyperlink::Token& token)
{
    std::string text = token.icon ? (token.helpId && !token.commandId ? "[help]" : "[link]")
                       : token.bitmapId ? "[img " + std::to_string(token.bitmapId) + "]"
                                        : "'" + token.text + "'";
    if (token.commandId)
        text += "#" + std::to_string(token.commandId);
    if (token.helpId)
        text += "?" + std::to_string(token.helpId);
    return text;
}

std::vector<std::string> Tokens(const CHyperlink& control)
{
    std::vector<std::string> described;
    for (const CHyperlink::Token& token : control.GetTokens())
        described.push_back(Describe(token));
    return described;
}

class HyperlinkTest : public UiTest {};

TEST_F(HyperlinkTest, MarkupTokenises)
{
    struct Case {
        const char* markup;
        bool linkMarks;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"Click the <a cmdid=\"32771\">Next page <img src=\"20052\"/></a> button", true,
         {"'Click '", "'the '", "[link]#32771?32771", "'Next '#32771?32771", "'page '#32771?32771",
          "[img 20052]#32771?32771", "' button'"}},
        {"the <a helpid=\"7\">products</a>", true, {"'the '", "[help]?7", "'products'?7"}},
        {"<a cmdid=\"5\">print</a>", false, {"'print'#5?5"}},
        {"a  b", true, {"'a  '", "'b'"}},
        {" leading and trailing ", true, {"' leading '", "'and '", "'trailing '"}},
        {"a &gt; b &amp; <unknown x=\"1\">c</unknown>", true, {"'a '", "'> '", "'b '", "'& '", "'c'"}},
        {"<a cmdid=\"none\">no command</a>", false, {"'no '", "'command'"}},
    };
    for (const Case& test : cases) {
        CHyperlink control;
        control.SetShowLinkMarks(test.linkMarks);
        control.ParseMarkup(test.markup);
        EXPECT_EQ(test.tokens, Tokens(control)) << test.markup;
    }
}

TEST_F(HyperlinkTest, StylesReplaceEachOtherExceptLinkWeight)
{
    CHyperlink control;
    control.ParseMarkup("<strong><a cmdid=\"3\">x</a><ul>y</ul></strong><red>z</red>");
    const auto& tokens = control.GetTokens();
    ASSERT_EQ(4u, tokens.size());
    EXPECT_EQ(&App().GetFont(CAppBase::FONT_HEAVY_UNDERLINED), tokens[1].font);
    EXPECT_EQ(QColor(0, 0, 255), tokens[1].colour);
    EXPECT_EQ(&App().GetFont(CAppBase::FONT_UNDERLINED), tokens[2].font);
    EXPECT_EQ(QColor(255, 0, 0), tokens[3].colour);
}

TEST_F(HyperlinkTest, ClickOnACommandLinkRunsTheCommand)
{
    QWidget window;
    window.resize(400, 100);
    auto* control = new CHyperlink(&window);
    control->setGeometry(0, 0, 400, 100);
    control->SetShowLinkMarks(false);
    control->ParseMarkup("Go to the <a cmdid=\"32900\">settings</a> page");
    int executed = 0;
    CCommands::Instance().SetHandler(32900, &window, [&] { ++executed; });
    window.show();
    control->GetHeightForWidth(400);

    const int link = 3;
    ASSERT_EQ("'settings'#32900?32900", Describe(control->GetTokens()[link]));
    QTest::mouseClick(control, Qt::LeftButton, {}, control->GetTokens()[link].rectangle.center());
    QTest::mouseClick(control, Qt::LeftButton, {}, control->GetTokens()[0].rectangle.center());

    EXPECT_EQ(1, executed);
}

TEST_F(HyperlinkTest, HostileTextIsShownLiterally)
{
    const Util::String productName = "Amp <a cmdid=\"57665\">& \"Co\"</a> '1'";
    CHyperlink control;
    control.ParseMarkup("Product: <strong>" + CHyperlink::Escape(productName) + "</strong>");

    EXPECT_EQ("Product: " + productName, control.GetText());
    for (const CHyperlink::Token& token : control.GetTokens())
        EXPECT_FALSE(token.IsActive());
}

TEST_F(HyperlinkTest, MarkupThatIsNotWellFormedIsShownAsPlainText)
{
    CHyperlink control;
    EXPECT_TRUE(control.ParseMarkup("<strong>open & shut"));
    EXPECT_EQ("<strong>open & shut", control.GetText());
    EXPECT_FALSE(control.ParseMarkup("<strong>open & shut"));
}

TEST_F(HyperlinkTest, WindowTextCopiesWholeTokensOnly)
{
    CHyperlink control;
    control.ParseMarkup("<em>one</em> two three");
    const Util::String text = control.GetText();
    char buffer[32];
    EXPECT_EQ(static_cast<int>(text.size()), control.GetWindowText(buffer, static_cast<int>(text.size()) + 1));
    EXPECT_EQ(text, Util::String(buffer));
    EXPECT_EQ(8, control.GetWindowText(buffer, 12));  // "one" and " two " fit, "three" does not
    EXPECT_EQ(Util::String("one two "), Util::String(buffer));
}

TEST_F(HyperlinkTest, HeightGrowsAsTheWidthShrinks)
{
    CHyperlink control;
    control.ParseMarkup("one two three four five six seven eight nine ten");
    EXPECT_EQ(0, control.GetHeightForWidth(0));
    const int wide = control.GetHeightForWidth(2000);
    EXPECT_GT(wide, 0);
    EXPECT_GT(control.GetHeightForWidth(60), 3 * wide);
    EXPECT_EQ(10 * wide, control.GetHeightForWidth(11));  // a word wider than the line keeps a line of its own
}

}  // namespace
}  // namespace UiTest
