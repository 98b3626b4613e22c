/*
 * Checks a product's window in the diagram: how it is measured and laid out, and what its menu,
 * commands, hover help and properties do. The expected sizes are worked out again from the same
 * fonts and connector lists that the model and window offer, so they follow whatever font is in
 * use. BuildContextMenu picks the current connector from the point it is given, and the connection
 * commands then act on that connector, so a test builds the menu before it sends them. Dialogs are
 * replaced by callbacks that record what they were given.
 */
#include "DiagramFixture.h"

#include "catalogues/Roles.h"

#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/Text.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QTest>

namespace {

// Decides the edge a connector sits on: input only means left, anything else right. A connector
// that is both input and output therefore counts as right.
bool IsInputOnly(const CConnection* c)
{
    return c->IsInput() && !c->IsOutput();
}

}  // namespace

class ProductWindowTest : public DiagramTest {};

TEST_F(ProductWindowTest, SizeComesFromTheLabelsAndTheTitle)
{
    MakeSmallSystem();
    // The controller holds cards: its window lays its connectors out by card.
    for (CProduct* product : {player, amplifier}) {
        CWndProduct* window = WindowOf(product);
        ASSERT_NE(window, nullptr);
        const QSize size = window->CalcSize();
        const QSize label = window->GetLabelSize();
        // Even sizes let half a label's height fall on a whole pixel, which the anchors in the
        // middle of each row rely on.
        EXPECT_EQ(label.width() % 2, 0);
        EXPECT_EQ(label.height() % 2, 0);

        const QFontMetrics bold(CWndProduct::SmallBoldFont());
        // One width serves the labels of both sides, so the widest is sought over all shown
        // connectors while the rows are counted for each side.
        int widest = 0, left = 0, right = 0;
        for (const CConnection* c : product->GetConnections()) {
            if (!c->IsShownInDiagram())
                continue;
            int width = bold.horizontalAdvance(MFCUtil::ToQString(c->GetName()));
            // A connector in a multichannel group also shows the group's label, 8 pixels apart
            // from its name.
            if (c->IsInMultichannelGroup())
                width += bold.horizontalAdvance(MFCUtil::ToQString(c->GetType().GetMultichannelLabel())) + 8;
            widest = std::max(widest, width + 4);
            (IsInputOnly(c) ? left : right) += 1;
        }
        // An odd width is rounded up: a name 61 pixels wide gives 61 + 4 = 65, and 65 + 1 = 66.
        EXPECT_EQ(label.width(), widest + (widest & 1)) << product->GetDisplayName();
        // A side without connectors takes no width. With labels 66 wide, connectors on both sides
        // need 132 and on one side 66, unless the title is wider.
        const int columns = (left ? label.width() : 0) + (right ? label.width() : 0);
        EXPECT_EQ(size.width(), std::max(columns, window->GetTitleSize().width()));
        // The two sides share their rows, so the longer one sets the height: three on the left and
        // five on the right make five rows, not eight.
        EXPECT_EQ(size.height(), window->GetTitleSize().height() + label.height() * std::max(left, right))
            << product->GetDisplayName();
        EXPECT_EQ(window->size(), size);
    }
}

TEST_F(ProductWindowTest, AnchorsRunDownEachEdgeAndLabelCellsSitOnThem)
{
    MakeSmallSystem();
    for (CProduct* product : {player, amplifier}) {
        CWndProduct* window = WindowOf(product);
        const int h = window->GetLabelSize().height();
        // Both sides begin right below the title and then move down independently of each other.
        int leftRow = window->GetTitleSize().height();
        int rightRow = leftRow;
        for (const CConnection* c : product->GetConnections()) {
            if (!c->IsShownInDiagram())
                continue;
            // A reference, so that adding h at the end of the round moves only the counter of this
            // connector's side.
            int& row = IsInputOnly(c) ? leftRow : rightRow;
            const QPoint anchor = window->GetConnectorAnchor(c);
            // With a title 20 high and labels 16 high, the first anchor on a side is at 20 + 8 =
            // 28 and the second at 44.
            EXPECT_EQ(anchor, QPoint(IsInputOnly(c) ? 0 : window->width(), row + h / 2)) << c->GetName();
            const QRect cell = window->GetConnectorRect(c);
            EXPECT_EQ(cell.height(), h / 2 * 2);
            // The right edge is taken as left plus width because QRect::right() gives one pixel
            // less, and the anchor lies on the window's full width.
            EXPECT_EQ(IsInputOnly(c) ? cell.left() : cell.left() + cell.width(), anchor.x());
            // The way back from a point to its connector must agree with the layout, since the
            // menu and the hover help start from a point.
            EXPECT_EQ(window->ConnectorFromPoint(cell.center().x(), cell.center().y()), c);
            row += h;
        }
    }
    EXPECT_EQ(WindowOf(player)->GetConnectorAnchor(controller->GetConnections().front()), QPoint(0, 0))
        << "a foreign connector has no anchor";
}

TEST_F(ProductWindowTest, WithoutShownConnectorsTheWindowIsItsTitle)
{
    MakeSmallSystem();
    for (ViewOption option : {ViewOption::Comms, ViewOption::AudioSource, ViewOption::Video, ViewOption::Speaker})
        diagramShell->SetViewOption(option, false);
    CWndProduct* window = WindowOf(player);
    // Measured again because the options changed after the window was first laid out.
    const QSize size = window->CalcSize();
    EXPECT_EQ(size, window->GetTitleSize());
    // The title has a smallest size of 50 by 20, which keeps the window visible and easy to grab
    // even with a short text.
    EXPECT_GE(size.width(), 50);
    EXPECT_GE(size.height(), 20);
}

TEST_F(ProductWindowTest, LongDescriptionsWithASpaceTakeTwoLines)
{
    MakeSmallSystem();
    UseKey(0, "DISC", player);
    CWndProduct* window = WindowOf(player);
    const QString text = MFCUtil::ToQString(player->GetDescription());
    ASSERT_TRUE(text.contains(' ')) << text.toStdString();
    const QFontMetrics metrics(CWndProduct::TitleFont());
    // The argument is the width the title may use: 0 forces the break and 10000 leaves room for
    // one line. HasTwoLineTitle tells of the latest measuring, so it is asked before the next
    // call.
    const QSize title = window->CalcTitleSize(0);
    ASSERT_GT(metrics.horizontalAdvance(text), 46) << "the description must be too wide for one line";
    EXPECT_TRUE(window->HasTwoLineTitle());
    // With a font 14 high, two lines need 2 * 14 + 2 + 6 = 36, while one line needs 14 + 6 = 20,
    // just the minimum.
    EXPECT_EQ(title.height(), std::max(2 * metrics.height() + 2 + 6, 20));
    const QSize wide = window->CalcTitleSize(10000);
    EXPECT_FALSE(window->HasTwoLineTitle());
    EXPECT_EQ(wide, QSize(std::max(metrics.horizontalAdvance(text) + 6, 50), std::max(metrics.height() + 6, 20)));
}

// A source's title shows its name, its key's legend and, for a legend of its
// own, the key's usual one: every line the window draws fits the title's box
// by the font's own measure, and no word is left out.
TEST_F(ProductWindowTest, EveryTitleLineFitsItsBox)
{
    struct Case {
        const char* code;
        const char* legend;
    };
    const Case cases[] = {{"CDP20", "CDP2"}, {"CDP20", "CD"}, {"CDP10", "DISC"}, {"CDP10", "A much longer legend"}};
    controller = Make(ProductRoles::KalvoV4());
    ASSERT_NE(controller, nullptr);
    const QFontMetrics metrics(CWndProduct::TitleFont());
    int key = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.legend);
        CProduct* source = Make(CProductType::Find(c.code));
        ASSERT_NE(source, nullptr);
        // Each source gets a key of its own, so the two sources of one type do not share a legend.
        UseKey(key++, c.legend, source);
        CWndProduct* window = WindowOf(source);
        ASSERT_NE(window, nullptr);
        // Measuring comes first so that the lines and the box read below belong to the same
        // layout.
        window->CalcSize();
        const QStringList lines = window->GetTitleLines();
        // Joining with single spaces gives the description back only if lines break at spaces and
        // no word is dropped or repeated.
        EXPECT_EQ(lines.join(' '), MFCUtil::ToQString(source->GetDescription()));
        // With the title's margin of three pixels on each side.
        const QSize box = window->GetTitleSize();
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line) + 6, box.width()) << line.toStdString();
        EXPECT_LE(static_cast<int>(lines.size()) * metrics.height() + 2, box.height());
        EXPECT_GE(window->width(), box.width());
    }
}

TEST_F(ProductWindowTest, ContextMenusFollowTheProduct)
{
    MakeSmallSystem();
    // The controller: no "Connect...", fetch and store when it talks to the PC.
    QMenu controllerMenu;
    // The point lies outside the window and so hits no connector, which is why there is no current
    // connector afterwards.
    WindowOf(controller)->BuildContextMenu(controllerMenu, -5, -5);
    const std::vector<std::string> controllerEntries = MenuEntries(controllerMenu);
    EXPECT_EQ(std::count(controllerEntries.begin(), controllerEntries.end(), "Connec&t..."), 0);
    EXPECT_EQ(std::count(controllerEntries.begin(), controllerEntries.end(), "&Delete"), 1);
    // Compares two truths: the entry must be there when the flag is set and absent when it is not.
    EXPECT_EQ(controller->HasTypeFlag(0x1000),
              std::count(controllerEntries.begin(), controllerEntries.end(), "&Fetch...") == 1);
    EXPECT_EQ(WindowOf(controller)->GetCurrentConnector(), nullptr);

    // The player's linked output: properties; remove and edit greyed while linked.
    CWndProduct* window = WindowOf(player);
    const QRect cell = window->GetConnectorRect(playerOutput);
    QMenu menu;
    window->BuildContextMenu(menu, cell.center().x(), cell.center().y());
    EXPECT_EQ(window->GetCurrentConnector(), playerOutput);
    // A disabled entry ends in "(greyed)" and one in a submenu starts with the submenu's title.
    // Since whole texts are compared, finding an entry without the ending also shows that it is
    // enabled.
    const std::vector<std::string> entries = MenuEntries(menu);
    auto has = [&](const std::string& entry) {
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    };
    EXPECT_TRUE(has("&Connection: P&roperties"));
    EXPECT_TRUE(has("Connec&t..."));
    EXPECT_TRUE(has("&Delete"));
    if (!player->HasFixedConnectors()) {
        EXPECT_TRUE(has("&Connection: Remo&ve (greyed)"));
        EXPECT_TRUE(has("&Connection: Edi&t... (greyed)"));
        EXPECT_TRUE(has("&Connection: &New..."));
    } else {
        EXPECT_FALSE(has("&Connection: &New..."));
    }
    EXPECT_TRUE(has("&Connection: &Disconnect")) << "a linked source output can be disconnected";
    EXPECT_TRUE(has(player->IsSource() ? "Re&name..." : "Re&name... (greyed)"));
    ASSERT_TRUE(player->CanHaveSourceKey());
    EXPECT_TRUE(has("Create &Phantom...") || has("Create &Phantom... (greyed)"));
}

TEST_F(ProductWindowTest, MenuCommandsReachTheirDialogsAndTheModel)
{
    MakeSmallSystem();
    CWndProduct* window = WindowOf(player);
    const QRect cell = window->GetConnectorRect(playerOutput);
    QMenu menu;
    // Needed before the commands below: it makes playerOutput the current connector, which the
    // properties and disconnect commands act on.
    window->BuildContextMenu(menu, cell.center().x(), cell.center().y());

    CConnection* shown = nullptr;
    GetProductWindowDialogs().connectionProperties = [&](QWidget*, CConnection& c) { shown = &c; };
    window->OnCommand(CWndProduct::ID_CONNECTION_PROPERTIES);
    EXPECT_EQ(shown, playerOutput);
    // The callback refers to local variables, so it is removed as soon as its command has been
    // checked.
    GetProductWindowDialogs() = {};

    CProduct* wizardFor = nullptr;
    GetProductWindowDialogs().connectionWizard = [&](QWidget* parent, CProduct& product) {
        EXPECT_EQ(parent, window);
        wizardFor = &product;
    };
    window->OnCommand(CWndProduct::ID_PRODUCT_CONNECT);
    EXPECT_EQ(wizardFor, player);
    GetProductWindowDialogs() = {};

    // No dialog is set and no answer scripted: this command changes the model directly.
    window->OnCommand(CWndProduct::ID_CONNECTION_DISCONNECT);
    EXPECT_FALSE(playerOutput->IsConnected());
}

TEST_F(ProductWindowTest, StoringTheControllerOffersTheOtherProductsLastFirst)
{
    controller = Make(ProductRoles::KalvoV4());
    std::vector<CProduct*> storable;
    for (const CProductType* type : {ProductRoles::Bralo(), ProductRoles::Cindro(), ProductRoles::LurvoModel1()})
        if (CProduct* product = Make(type))
            storable.push_back(product);
    CProduct* second = Make(ProductRoles::Velmar());
    std::vector<CProduct*> offered;
    // Inserting at the front turns the system's order round: products A, B, C are offered as C, B,
    // A.
    for (CProduct* product : SystemProducts())
        if (product != controller && !product->IsSpeaker() && product->HasTypeFlag(0x1000))
            offered.insert(offered.begin(), product);
    (void)second;
    // At least two are needed, one to refuse and one to accept.
    ASSERT_GE(offered.size(), 2u);

    std::vector<CProduct*> stored;
    GetProductWindowDialogs().store = [&](QWidget*, CProduct& product) {
        stored.push_back(&product);
        return 1;
    };
    for (std::size_t i = 0; i < offered.size(); ++i)
        prompt.Expect("Store to Product", i == 0 ? WinUtil::IDNO : WinUtil::IDYES);
    WindowOf(controller)->OnCommand(CWndProduct::ID_PRODUCT_STORE);
    GetProductWindowDialogs() = {};

    // The controller is stored without a question, so there is one question for each offered
    // product.
    ASSERT_EQ(prompt.asked.size(), offered.size());
    EXPECT_NE(prompt.asked[0].text.find(offered[0]->GetDefaultName()), std::string::npos);
    EXPECT_EQ(prompt.asked[0].text.rfind("The " + controller->GetDefaultName() + " refers to an Orvane ", 0), 0u)
        << prompt.asked[0].text;
    // The controller itself, then every offered product but the first (No).
    ASSERT_EQ(stored.size(), offered.size());
    EXPECT_EQ(stored[0], controller);
    for (std::size_t i = 1; i < offered.size(); ++i)
        EXPECT_EQ(stored[i], offered[i]);
}

TEST_F(ProductWindowTest, HoverHelpTexts)
{
    MakeSmallSystem();
    CWndProduct* window = WindowOf(player);
    const QRect cell = window->GetConnectorRect(playerOutput);
    Util::String text;
    EXPECT_NE(window->GetHelpText(cell.center(), text), 0);
    const std::string direction = playerOutput->GetDirectionText();
    EXPECT_EQ(text.rfind(playerOutput->GetType().GetKindName() + " " + direction + " (right-click for properties).", 0),
              0u)
        << text;
    // Only an audio connector that feeds no loudspeaker is a stereo pair.
    ASSERT_TRUE(playerOutput->IsUserConnectable());
    EXPECT_NE(text.find(" You can drag to connect or disconnect the " + direction + "."), std::string::npos);
    // Both sides are truths, so the sentence must be missing for other connectors as well as
    // present for a stereo pair.
    EXPECT_EQ(text.find(" represents a stereo pair.") != std::string::npos,
              playerOutput->IsAudioKind() && !playerOutput->IsSpeakerFeed())
        << text;
    // The linked output need not be an audio one, so the first output that surely is a stereo pair
    // is looked up to test the sentence being there.
    const CConnection* analogue = nullptr;
    for (const CConnection* connector : player->GetConnections())
        if (!analogue && connector->IsOutput() && connector->IsAudioKind() && !connector->IsSpeakerFeed())
            analogue = connector;
    ASSERT_NE(analogue, nullptr);
    EXPECT_NE(window->GetHelpText(window->GetConnectorRect(analogue).center(), text), 0);
    EXPECT_NE(text.find(" The " + std::string(analogue->GetDirectionText()) + " represents a stereo pair."),
              std::string::npos)
        << text;

    // Elsewhere: the type's long name and the key.
    window->GetHelpText(QPoint(window->width() / 2, 2), text);
    std::string expected = player->GetProductType()->GetLongName();
    const int index = player->GetSourceIndex();
    // The key number is not the index plus one: index 3 gives key 7 and index 8 gives key 3. From
    // index 12 on there is no key.
    const int keys[12] = {1, 2, 4, 7, 6, 9, 5, 8, 3, 10, 11, 12};
    expected += index < 12 ? " assigned to Pexil+ key " + std::to_string(keys[index]) : " (no Pexil+ key assignment)";
    expected += ".";
    if (player->CanHaveSourceKey())
        expected += " Right-click for properties.";
    EXPECT_EQ(text, expected);
}

TEST_F(ProductWindowTest, PropertiesResizeTheWindowOnlyAfterOk)
{
    MakeSmallSystem();
    CWndProduct* window = WindowOf(player);
    const QSize fitted = window->size();
    // A size the window would not choose itself, so a new fitting cannot go unnoticed.
    const QSize squeezed = fitted - QSize(20, 10);
    prompt.acceptPropertySheets = true;
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        window->resize(squeezed);
        prompt.propertySheetAnswer = ok;
        // A player's menu offers no Properties: a double click on its title opens them.
        const QPoint title(window->width() / 2, 4);
        QTest::mouseDClick(window, Qt::LeftButton, {}, title);
        // Cancel must leave the squeezed size alone; OK measures again and returns to the fitted
        // one.
        EXPECT_EQ(window->size(), ok ? fitted : squeezed);
    }
    // Shows that the sheet opened both times, so the size kept after Cancel is not just a double
    // click that did nothing.
    EXPECT_EQ(prompt.propertySheets.size(), 2u);
}
