/*
 * Parses small pieces of markup into tokens (words, images and link marks) and checks their text,
 * fonts, colours, places and commands. Describe and Tokens turn the tokens into strings to
 * compare, and PixelsLike counts pixels of a grabbed picture to see what was really drawn. Tests
 * that click or press a link first register a command handler and lay the text out, since a
 * token's rectangle comes from the layout.
 */
#include "shared/uiframework/UiTestApp.h"

#include "uiframework/app/Commands.h"
#include "uiframework/controls/Hyperlink.h"

#include "uicheck/WindowCheck.h"

#include <QAccessible>
#include <QImage>
#include <QPalette>
#include <QVBoxLayout>
#include <QTest>

#include <cstdlib>

#include <string>
#include <vector>

namespace UiTest {
namespace {

using namespace MFCUtil;

// A token written as text, "[link]" or "[help]" for the marks and "[img N]"
// for images, with "#N" for its command id and "?N" for its help id.
std::string Describe(const CHyperlink::Token& token)
{
    // Only a mark with a help id and no command id reads as "[help]". A command's mark carries a
    // help id as well, so testing for the help id alone would take it for one.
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
    // A word keeps the spaces after it, and spaces that open a run of text stay with its first
    // word. Spaces alone between two elements, or before an image, form their own token. A command
    // link without a help id uses its command id for both, hence #5?5, and a command id that is no
    // number leaves plain text. Unknown tags vanish but their content stays. Without link marks
    // the help mark is still there, as the last case shows.
    const Case cases[] = {
        {"Click the <a cmdid=\"32771\">Next page <img src=\"20052\"/></a> button", true,
         {"'Click '", "'the '", "[link]#32771?32771", "'Next '#32771?32771", "'page'#32771?32771",
          "' '#32771?32771", "[img 20052]#32771?32771", "' button'"}},
        {"the <a helpid=\"7\">products</a>", true, {"'the '", "[help]?7", "'products'?7"}},
        {"<a cmdid=\"5\">print</a>", false, {"'print'#5?5"}},
        {"a  b", true, {"'a  '", "'b'"}},
        {" leading and trailing ", true, {"' leading '", "'and '", "'trailing '"}},
        {"a &gt; b &amp; <unknown x=\"1\">c</unknown>", true, {"'a '", "'> '", "'b '", "'& '", "'c'"}},
        {"<a cmdid=\"none\">no command</a>", false, {"'no '", "'command'"}},
        {"<strong>updated.</strong> <ul>Underlined</ul>", true, {"'updated.'", "' '", "'Underlined'"}},
        {" <em>a</em>\t\n<em>b</em> ", true, {"' '", "'a'", "'\t\n'", "'b'", "' '"}},
        {"<a cmdid=\"5\" helpid=\"6\">x</a> <em>y</em>", false, {"[help]?6", "'x'#5?6", "' '", "'y'"}},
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
    // The tokens are the link's mark, x, y and z. The link inside strong keeps the heavy weight
    // and adds its underline, while ul replaces strong altogether, so y is underlined but not
    // heavy.
    control.ParseMarkup("<strong><a cmdid=\"3\">x</a><ul>y</ul></strong><red>z</red>");
    const auto& tokens = control.GetTokens();
    ASSERT_EQ(4u, tokens.size());
    EXPECT_EQ(&App().GetFont(CAppBase::FONT_HEAVY_UNDERLINED), tokens[1].font);
    EXPECT_EQ(control.palette().color(QPalette::Active, QPalette::Link), tokens[1].colour);
    EXPECT_EQ(&App().GetFont(CAppBase::FONT_UNDERLINED), tokens[2].font);
    EXPECT_EQ(QColor(255, 0, 0), tokens[3].colour);
}

// The underline runs under a link's words and the spaces between them, and
// stops with the last word: a space before the link's image or end is plain.
TEST_F(HyperlinkTest, ALinksUnderlineStopsWithItsLastWord)
{
    CHyperlink control;
    control.ParseMarkup("Click the <a cmdid=\"7\">Next page <img src=\"20052\"/></a> or <a cmdid=\"8\">Back </a>");
    std::vector<std::string> underlined;
    for (const CHyperlink::Token& token : control.GetTokens())
        if (!token.text.empty() && token.font->underline())
            underlined.push_back(token.text);
    EXPECT_EQ(underlined, (std::vector<std::string>{"Next ", "page", "Back"}));
}

// A screen reader reads the whole text and each link as a link of its own,
// which it can press.
TEST_F(HyperlinkTest, AScreenReaderFindsTheTextAndPressesItsLinks)
{
    QWidget window;
    window.resize(400, 100);
    auto* control = new CHyperlink(&window);
    control->setGeometry(0, 0, 400, 100);
    control->ParseMarkup("Click the <a cmdid=\"32901\">Next page <img src=\"20052\"/></a> or "
                         "<a helpid=\"9\">read more</a>.");
    // The command runs once the reader's call has returned: one that opens a
    // modal dialog must not hold the reader until the dialog closes.
    int executed = 0;
    bool pressReturned = false;
    // The flag is set only after doAction has come back, so a command run directly within the
    // press would find it still false and fail here.
    CCommands::Instance().SetHandler(32901, &window, [&] {
        EXPECT_TRUE(pressReturned) << "the command ran inside the reader's call";
        ++executed;
    });
    window.show();
    control->GetHeightForWidth(400);

    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->role(), QAccessible::StaticText);
    // Marks and images add nothing to the name, and the spaces on both sides of the image are read
    // as one, so "page" is followed by a single space and "or".
    EXPECT_EQ(text->text(QAccessible::Name), QStringLiteral("Click the Next page or read more."));
    // A link that only has a help id counts as well as one with a command.
    ASSERT_EQ(text->childCount(), 2);
    QAccessibleInterface* next = text->child(0);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->role(), QAccessible::Link);
    EXPECT_EQ(next->text(QAccessible::Name), QStringLiteral("Next page"));
    EXPECT_EQ(text->child(1)->text(QAccessible::Name), QStringLiteral("read more"));
    EXPECT_EQ(text->indexOfChild(next), 0);
    EXPECT_EQ(next->parent(), text);
    // The link's rectangle is in screen coordinates, so the control's own is mapped to the screen
    // before the two are compared.
    EXPECT_TRUE(next->rect().intersects(QRect(control->mapToGlobal(QPoint(0, 0)), control->size())));
    ASSERT_NE(next->actionInterface(), nullptr);
    next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    pressReturned = true;
    // The press has only queued the command; handling the events runs it, once.
    QCoreApplication::processEvents();
    EXPECT_EQ(executed, 1);

    control->ParseMarkup("No links now.");
    // The interface obtained before the change must count the links of the new text, not those it
    // had when it was first asked.
    EXPECT_EQ(text->childCount(), 0);
}

TEST_F(HyperlinkTest, ClickOnACommandLinkRunsTheCommand)
{
    QWidget window;
    window.resize(400, 100);
    auto* control = new CHyperlink(&window);
    control->setGeometry(0, 0, 400, 100);
    // Without marks the tokens are Go, to, the and settings, which puts the link at index 3; a
    // mark would move it to 4.
    control->SetShowLinkMarks(false);
    control->ParseMarkup("Go to the <a cmdid=\"32900\">settings</a> page");
    int executed = 0;
    CCommands::Instance().SetHandler(32900, &window, [&] { ++executed; });
    window.show();
    control->GetHeightForWidth(400);

    const int link = 3;
    ASSERT_EQ("'settings'#32900?32900", Describe(control->GetTokens()[link]));
    QTest::mouseClick(control, Qt::LeftButton, {}, control->GetTokens()[link].rectangle.center());
    // A click on the plain word "Go" must run nothing, so the count stays at 1.
    QTest::mouseClick(control, Qt::LeftButton, {}, control->GetTokens()[0].rectangle.center());

    EXPECT_EQ(1, executed);
}

// How many pixels of the picture lie close to the colour.
int PixelsLike(const QImage& picture, const QColor& colour, const QRect& area)
{
    int count = 0;
    // Both right() and bottom() of a QRect name the last pixel inside it, so the loops include
    // them. The area must lie within the picture.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // The sum of the three differences is compared with 40 and the result adds 0 or 1.
            // Edge pixels blended slightly with the background still count: for (0, 140, 0) a
            // pixel (10, 150, 10) differs by 30 and is taken, while (20, 150, 20) differs by 50
            // and is not.
            count += std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                         std::abs(pixel.blue() - colour.blue()) < 40;
        }
    return count;
}

TEST_F(HyperlinkTest, TextIsDrawnInThePalettesColoursWithTheMarks)
{
    CHyperlink control;
    control.resize(400, 40);
    QPalette palette = control.palette();
    // The link and the disabled text get colours that nothing else here uses, so finding them in
    // the picture shows that the palette was followed.
    palette.setColor(QPalette::Link, QColor(0, 140, 0));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(150, 0, 150));
    control.setPalette(palette);
    control.ParseMarkup("Go to the <a cmdid=\"32900\">settings</a> or <a helpid=\"7\">help</a>");
    control.show();
    const auto& tokens = control.GetTokens();
    ASSERT_EQ(8u, tokens.size());  // Go, to, the, link mark, settings, or, help mark, help

    const QImage enabled = control.grab().toImage();
    // The rectangle is copied, as it serves again for the picture of the disabled control, which
    // has the same layout.
    const QRect link = tokens[4].rectangle;
    EXPECT_GT(PixelsLike(enabled, QColor(0, 140, 0), link), 0);
    // The underline runs under the whole word, in the link's colour too.
    EXPECT_GT(PixelsLike(enabled, QColor(0, 140, 0), link.adjusted(0, link.height() / 2, 0, 0)), link.width() / 2);
    for (const int mark : {3, 6}) {
        SCOPED_TRACE(mark);
        ASSERT_TRUE(tokens[mark].icon);
        EXPECT_EQ(tokens[mark].rectangle.size(), QSize(CHyperlink::MARK_SIZE, CHyperlink::MARK_SIZE));
        // Fewer than 71 pixels may look like the background, so an empty square fails.
        EXPECT_LT(PixelsLike(enabled, control.GetBkColor(), tokens[mark].rectangle), 81 - 10);  // drawn, not a gap
    }

    control.setEnabled(false);
    const QImage disabled = control.grab().toImage();
    EXPECT_GT(PixelsLike(disabled, QColor(150, 0, 150), tokens[0].rectangle), 0);
    // When disabled, the link gives up its own colour and takes that of the other text; the next
    // check makes sure no pixel of the link colour remains.
    EXPECT_GT(PixelsLike(disabled, QColor(150, 0, 150), link), 0);
    EXPECT_EQ(PixelsLike(disabled, QColor(0, 140, 0), link), 0);
    EXPECT_EQ(PixelsLike(disabled, QColor(0xC0, 0xC0, 0xC0), control.rect()), 0);

    // A new palette colours the links anew.
    palette.setColor(QPalette::Link, QColor(0, 0, 160));
    control.setPalette(palette);
    // The tokens are read again without a new ParseMarkup: setting the palette alone must update
    // the colour stored in them.
    EXPECT_EQ(control.GetTokens()[4].colour, QColor(0, 0, 160));
}

TEST_F(HyperlinkTest, InformationBarPassesTheWindowChecks)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    for (bool enabled : {true, false}) {
        auto* bar = new CHyperlink;
        bar->ParseMarkup("The settings were <strong>updated.</strong> <ul>Underlined</ul> words follow; see "
                         "<a cmdid=\"32900\">the next page</a> or <a helpid=\"7\">the definition</a>.");
        bar->setEnabled(enabled);
        // The height is asked for a width of 300, a little less than the window's 320, so that
        // there is room for the layout's margins.
        bar->setMinimumHeight(bar->GetHeightForWidth(300));
        layout->addWidget(bar);
    }
    // A height of 10 is far too small on purpose: the layout's minimum, made up of the bars'
    // minimum heights, decides the real one.
    window.resize(320, 10);
    window.show();
    EXPECT_TRUE(UiCheck::LooksRight(window));
}

TEST_F(HyperlinkTest, HostileTextIsShownLiterally)
{
    // The name contains a whole command link, an ampersand and both kinds of quotes. Once escaped,
    // it must come back from GetText unchanged, and no token may be active, or a product's name
    // could put a command into the text.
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
    // The result tells whether the text changed, not whether the markup was well formed: the first
    // call returns true for the broken markup, and the same text a second time returns false.
    EXPECT_FALSE(control.ParseMarkup("<strong>open & shut"));
}

TEST_F(HyperlinkTest, WindowTextCopiesWholeTokensOnly)
{
    CHyperlink control;
    control.ParseMarkup("<em>one</em> two three");
    const Util::String text = control.GetText();
    char buffer[32];
    // The size passed includes the terminating null, while the returned count leaves it out.
    EXPECT_EQ(static_cast<int>(text.size()), control.GetWindowText(buffer, static_cast<int>(text.size()) + 1));
    EXPECT_EQ(text, Util::String(buffer));
    // With "three" the text would need 13 characters and the null, 14 in all. The copy stops
    // before that token instead of cutting it, and returns 8.
    EXPECT_EQ(8, control.GetWindowText(buffer, 12));  // "one" and " two " fit, "three" does not
    EXPECT_EQ(Util::String("one two "), Util::String(buffer));
}

TEST_F(HyperlinkTest, HeightGrowsAsTheWidthShrinks)
{
    CHyperlink control;
    control.ParseMarkup("one two three four five six seven eight nine ten");
    // No width means no layout, and the height is 0 rather than that of endless lines.
    EXPECT_EQ(0, control.GetHeightForWidth(0));
    const int wide = control.GetHeightForWidth(2000);
    EXPECT_GT(wide, 0);
    EXPECT_GT(control.GetHeightForWidth(60), 3 * wide);
    // At this width no two words share a line, so ten words make exactly ten lines.
    EXPECT_EQ(10 * wide, control.GetHeightForWidth(11));  // a word wider than the line keeps a line of its own
}

TEST_F(HyperlinkTest, AWordGoesToTheNextLineUnlessAllItsInkFits)
{
    CHyperlink control;
    control.ParseMarkup("a <em>wild</em>");
    // The metrics are taken for an image rather than the screen, so the widths do not depend on
    // the display's resolution.
    QImage memory(1, 1, QImage::Format_ARGB32);
    const QFontMetrics plain(App().GetFont(CAppBase::FONT_NORMAL), &memory);
    const QFontMetrics italic(App().GetFont(CAppBase::FONT_ITALIC), &memory);
    const int advance = italic.horizontalAdvance("wild");
    // The right edge of a QRect is its last pixel, so one is added to get the width from the
    // origin. An italic word can lean beyond its advance, the distance to the next word, and only
    // then does this test have something to check.
    const int ink = italic.boundingRect("wild").right() + 1;
    if (ink <= advance)
        GTEST_SKIP() << "this italic font does not lean past its advance";
    const int oneLine = control.GetHeightForWidth(2000);
    // The line holds the word's advance (and one pixel more) but not its ink.
    const int line = plain.horizontalAdvance("a ") + advance - 1;
    // The same two words take two lines while the last letter's overhang would be cut off, and one
    // line as soon as the ink fits. Measuring by the advance alone would give one line in both
    // cases.
    EXPECT_EQ(2 * oneLine, control.GetHeightForWidth(line + 10));
    EXPECT_EQ(oneLine, control.GetHeightForWidth(plain.horizontalAdvance("a ") + ink + 10));
}

}  // namespace
}  // namespace UiTest
