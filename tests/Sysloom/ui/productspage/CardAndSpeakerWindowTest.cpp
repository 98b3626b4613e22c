/*
 * Checks the windows that show speakers and card holders on the diagram canvas, and the pictures
 * of jumpers and card slots. Most tests make a product in the model, get its window through the
 * canvas and check its colour, layout, menus or painted pixels. Menus are mostly built straight
 * into a QMenu and compared as text, while one test drives the real menu by key presses. Some
 * tests replace shared state (the model shell, the item application, the unattended flag, a dialog
 * hook) with local objects, so they must set it back before those objects go out of scope.
 */
#include "DiagramFixture.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/items/ItemApplication.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardInsertable.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"
#include "ui/options/ColourTable.h"
#include "ui/productspage/WndCardContainer.h"
#include "ui/productspage/WndJumpers.h"
#include "ui/productspage/WndNovraSlots.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/WndSpeaker.h"
#include "uicheck/MenuKeys.h"
#include "uiframework/core/Responder.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

// Compares whole strings, so the ampersand and a trailing " (greyed)" count: looking for "&Delete"
// does not find "&Delete (greyed)".
bool Has(const std::vector<std::string>& entries, const std::string& entry)
{
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

// What keeps a key press from reaching an entry of the menu or of its
// submenus: an entry without an access key, or a key that two entries of one
// menu share.
std::vector<std::string> MenuKeyFaults(const QMenu& menu, const std::string& where = "menu")
{
    // An empty result means the menu passes. The function calls itself for each submenu and
    // gathers all faults in one list.
    std::vector<std::string> faults;
    // The map is local to one call, so a key used in a menu and again in its submenu is no clash:
    // only entries of the same menu compete for a key.
    std::map<QChar, std::vector<std::string>> byKey;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        const QString text = action->text();
        const qsizetype amp = text.indexOf('&');
        // An ampersand at the very end has no character after it and counts as no access key. Keys
        // are filed in lower case, so "&Delete" and "&delete" would clash under d.
        if (amp >= 0 && amp + 1 < text.size())
            byKey[text.at(amp + 1).toLower()].push_back(text.toStdString());
        else
            faults.push_back(where + ": '" + text.toStdString() + "' has no access key");
        // The entry that opens a submenu has already been filed under its own key above. What it
        // contains is checked apart, with the entry's text added to the path so that a fault tells
        // which submenu it is in.
        if (action->menu()) {
            const std::vector<std::string> inner = MenuKeyFaults(*action->menu(), where + " > " + text.toStdString());
            faults.insert(faults.end(), inner.begin(), inner.end());
        }
    }
    // Each shared key gives one line, which names the first and the last entry in menu order. If
    // three entries share a key, the middle one is not named.
    for (const auto& [key, entries] : byKey)
        if (entries.size() > 1)
            faults.push_back(where + ": &" + QString(key).toStdString() + " is shared by " + entries.front() +
                             " and " + entries.back());
    return faults;
}

// A shell that answers developer mode.
class DeveloperShell : public CDiagramShell {
public:
    using CDiagramShell::CDiagramShell;
    bool IsDeveloperMode() const override { return true; }
};

// A memory map of the given number of bits, every record naming its bit.
class MapApplication : public IItemApplication {
public:
    // Record i holds i / 8, i % 8, the length 8 and a name: bit 15 becomes 1, 7, 8, "Bit15". The
    // length and the name turn up again in the lines the dump test expects.
    explicit MapApplication(std::size_t bits) : map(bits)
    {
        for (std::size_t i = 0; i < bits; ++i)
            map[i] = {static_cast<int32_t>(i / 8), static_cast<int32_t>(i % 8), 8, "Bit" + std::to_string(i)};
    }
    bool IsDeveloperMode() const override { return true; }
    // The pointer leads into this object, so it must not be used once the object is gone. The dump
    // test takes its map out of use before it ends.
    Util::Vector<MemoryMapRecord>* GetMemoryMap() override { return &map; }
    bool UseMetricUnits() const override { return true; }
    void SetItemTreeIcon(CItem&, int) override {}
    Util::Vector<MemoryMapRecord> map;
};

}  // namespace

class SpeakerWindowTest : public DiagramTest {
protected:
    // Makes the speaker in the model first, then has the canvas create the window for it. The
    // checks are EXPECT because gtest's ASSERT macros return without a value, which a function
    // returning a pointer cannot do.
    CWndSpeaker* Place(const CSpeakerType* type, int position)
    {
        CSpeaker* speaker = CSpeaker::CreateAt(type, position);
        EXPECT_NE(speaker, nullptr);
        // The cast gives null if the canvas chose another class of window for the speaker, and the
        // next check reports that.
        auto* window = dynamic_cast<CWndSpeaker*>(canvas->CreateProductWindow(*speaker));
        EXPECT_NE(window, nullptr);
        window->show();
        return window;
    }
};

TEST_F(SpeakerWindowTest, ColourFollowsTheCategory)
{
    // The four cases cover digital and analogue, loudspeaker and subwoofer. Each has a position of
    // its own, so they can all stand on the canvas together.
    struct Case {
        const CSpeakerType* type;
        int position;
        ColourTable::Category category;
    } cases[] = {
        {SpeakerRoles::DefaultDigitalLoudspeaker(), CSpeakerType::FrontLeft, ColourTable::DigitalLoudspeaker},
        {SpeakerRoles::GenericActive(), CSpeakerType::FrontRight, ColourTable::AnalogueLoudspeaker},
        {SpeakerRoles::DefaultDigitalSubwoofer(), CSpeakerType::FrontCentre, ColourTable::DigitalSubwoofer},
        {SpeakerRoles::GenericSubwoofer(), CSpeakerType::RearCentre, ColourTable::AnalogueSubwoofer},
    };
    for (const Case& c : cases) {
        CWndSpeaker* window = Place(c.type, c.position);
        // Either bit is enough: 0x10000 in the first flags or 0x8 in the second. The expected
        // colour is worked out from the type itself, so the test holds whichever types carry these
        // bits.
        const bool maker = c.type->HasFlag(0x10000) || (c.type->GetFlags2() & 0x8) != 0;
        EXPECT_EQ(window->GetBackColour(), ColourTable::ProductColour(c.category, maker)) << c.type->GetCode();
    }
}

TEST_F(SpeakerWindowTest, MenuEntriesFollowThePlaceAndKind)
{
    CWndSpeaker* left = Place(SpeakerRoles::DefaultDigitalLoudspeaker(), CSpeakerType::FrontLeft);
    Place(SpeakerRoles::DefaultDigitalLoudspeaker(), CSpeakerType::FrontRight);
    CWndSpeaker* height = Place(SpeakerRoles::DefaultDigitalLoudspeaker(), CSpeakerType::LeftHeight);
    // The subwoofer goes to FrontLeft, where a loudspeaker already stands. One position can hold
    // both, and the subwoofer must still get a menu of its own.
    CWndSpeaker* sub = Place(SpeakerRoles::GenericSubwoofer(), CSpeakerType::FrontLeft);
    CWndSpeaker* analogue = Place(SpeakerRoles::GenericActive(), CSpeakerType::RearLeft);
    // Only the digital loudspeaker at the front left may become master, and it is also the only
    // one of the four that cannot be deleted.
    struct Case {
        CWndSpeaker* window;
        bool master, remove;
    } cases[] = {{left, true, false}, {height, false, true}, {sub, false, true}, {analogue, false, true}};
    for (const Case& c : cases) {
        QMenu menu;
        c.window->BuildContextMenu(menu, 1, 1);
        const std::vector<std::string> entries = MenuEntries(menu);
        // An entry that does not apply has to stay in the menu, greyed, so its absence fails the
        // test just as the wrong state does.
        EXPECT_TRUE(Has(entries, c.master ? "Set as &Master" : "Set as &Master (greyed)"))
            << c.window->GetProduct().GetDisplayName();
        EXPECT_TRUE(Has(entries, c.remove ? "&Delete" : "&Delete (greyed)")) << c.window->GetProduct().GetDisplayName();
        EXPECT_TRUE(Has(entries, "P&roperties"));
        EXPECT_EQ(MenuKeyFaults(menu), std::vector<std::string>{}) << c.window->GetProduct().GetDisplayName();
    }
    // On a connector, with its Connection submenu.
    bool onConnector = false;
    // Looks for the first connector whose centre the window's own hit test answers with that same
    // connector. Once one is found, the flag makes the loop pass over the rest.
    for (const CConnection* connector : analogue->GetProduct().GetConnections()) {
        const QPoint at = analogue->GetConnectorRect(connector).center();
        if (onConnector || analogue->ConnectorFromPoint(at.x(), at.y()) != connector)
            continue;
        onConnector = true;
        QMenu menu;
        analogue->BuildContextMenu(menu, at.x(), at.y());
        const std::vector<std::string> entries = MenuEntries(menu);
        // Only the start is compared, because the text after the colon depends on the connector.
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                [](const std::string& entry) { return entry.starts_with("&Connection: "); }))
            << entries.front();
        EXPECT_EQ(MenuKeyFaults(menu), std::vector<std::string>{});
    }
    // Without this check the test would pass without looking at a Connection submenu if no
    // connector could be hit.
    EXPECT_TRUE(onConnector) << "a connector of the loudspeaker";
    // Outside the diagram the window offers no menu.
    CWndSpeaker elsewhere(left->GetSpeaker(), *canvas);
    // The constructor is given the canvas, so the parent is cleared to take this second window of
    // the same speaker out of the diagram. Its menu must then be empty, not merely greyed.
    elsewhere.setParent(nullptr);
    QMenu none;
    elsewhere.BuildContextMenu(none, 1, 1);
    EXPECT_TRUE(none.actions().isEmpty());
}

TEST_F(SpeakerWindowTest, DeletingASubwooferTakesItsWindowAndHoverHelpNamesTheType)
{
    CWndSpeaker* sub = Place(SpeakerRoles::GenericSubwoofer(), CSpeakerType::FrontLeft);
    Util::String text;
    // The point is halfway across and two pixels below the top edge. The help expected there is
    // the type name with a full stop.
    sub->GetHelpText(QPoint(sub->width() / 2, 2), text);
    EXPECT_EQ(text, sub->GetSpeaker().GetTypeName() + ".");
    // The address is taken before the delete command and serves afterwards only as a key for the
    // lookup. Neither the speaker nor its window is touched again.
    CSpeaker* speaker = &sub->GetSpeaker();
    sub->OnCommand(CWndProduct::ID_PRODUCT_DELETE);
    // Index 1 is the subwoofer's place at a position, next to the loudspeaker's.
    EXPECT_EQ(SpeakerTable()[CSpeakerType::FrontLeft][1], nullptr);
    EXPECT_EQ(canvas->GetProductWindow(speaker), nullptr);
}

TEST_F(SpeakerWindowTest, TheMasterLoudspeakerCarriesARedMark)
{
    CWndSpeaker* left = Place(SpeakerRoles::DefaultDigitalLoudspeaker(), CSpeakerType::FrontLeft);
    CSpeaker::SetMasterSpeaker(&left->GetSpeaker());
    // The request may have no effect, so the master is read back. The red mark can only be
    // expected if this speaker really became master.
    if (CSpeaker::GetMasterSpeaker() != &left->GetSpeaker())
        GTEST_SKIP() << "without a controller there is no master loudspeaker";
    QImage image(left->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    left->Draw(painter, left->rect());
    // Painting has to be finished before the pixels are read.
    painter.end();
    // The point lies three pixels in from the right edge and three down from the top. The colour
    // must match exactly, so it has to fall inside the mark and not on a blended edge.
    EXPECT_EQ(QColor(image.pixel(left->width() - 3, 3)), QColor(255, 0, 0));
}

class CardWindowTest : public DiagramTest {};

TEST_F(CardWindowTest, CardHoldersAndTheHovanGetTheirWindows)
{
    CProduct* kalvo = Make(ProductRoles::KalvoV4());
    ASSERT_NE(kalvo, nullptr);
    EXPECT_NE(dynamic_cast<CWndCardContainer*>(WindowOf(kalvo)), nullptr);
    EXPECT_EQ(dynamic_cast<CWndHovan*>(WindowOf(kalvo)), nullptr);
    // The first controller's system is cleared away before the second is made, and kalvo must not
    // be used after this.
    DestroySystem();
    CProduct* hovan = Make(ProductRoles::Hovan());
    ASSERT_NE(hovan, nullptr);
    EXPECT_NE(dynamic_cast<CWndHovan*>(WindowOf(hovan)), nullptr);
}

TEST_F(CardWindowTest, ConnectorsAreLaidOutCardByCard)
{
    CProduct* kalvo = Make(ProductRoles::KalvoV4());
    auto* window = dynamic_cast<CWndCardContainer*>(WindowOf(kalvo));
    ASSERT_NE(window, nullptr);
    const int width = window->width();
    const int h = window->GetLabelSize().height();
    std::size_t grouped = 0;
    // The same two rules hold in each of the three lists: a group has the connectors of one card,
    // and the groups are in order. The order is checked within a list, not from one list to the
    // next.
    for (const auto* list : {&window->GetFullWidthGroups(), &window->GetInputGroups(), &window->GetOutputGroups()})
        for (std::size_t i = 0; i < list->size(); ++i) {
            const CWndCardContainer::Group& group = (*list)[i];
            grouped += group.connectors.size();
            // The first connector decides the group's card and the others are compared with it, so
            // a group must not be empty.
            const CCard* card = window->GetContainer().FindCardOfConnection(group.connectors.front());
            for (const CConnection* c : group.connectors)
                EXPECT_EQ(window->GetContainer().FindCardOfConnection(c), card) << "one card per group";
            if (i > 0) {
                // Asks whether a group belongs before the one ahead of it. Equal neighbours pass:
                // codes A, A, B are in order, while B, A is not.
                EXPECT_FALSE(window->CompareGroups(group, (*list)[i - 1])) << "sorted by card code";
            }
        }
    // Counted from the product and not from the window's lists, so the two totals check each
    // other: a connector left out of the groups, or put in two of them, makes them differ.
    // Connectors that belong to no card are not counted.
    std::size_t shownOnCards = 0;
    for (const CConnection* c : kalvo->GetConnections())
        if (c->IsShownInDiagram() && window->GetContainer().FindCardOfConnection(c))
            ++shownOnCards;
    EXPECT_EQ(grouped, shownOnCards);
    for (const CWndCardContainer::Group& group : window->GetInputGroups()) {
        EXPECT_EQ(group.rect.left(), 0);
        // Integer division: a window 201 wide has an input column of 100.
        EXPECT_EQ(group.rect.width(), width / 2);
        for (const CConnection* c : group.connectors)
            EXPECT_EQ(window->GetConnectorAnchor(c).x(), 0);
    }
    // Output anchors lie at x = width, the right edge itself, one past the last pixel column.
    for (const CWndCardContainer::Group& group : window->GetOutputGroups())
        for (const CConnection* c : group.connectors)
            EXPECT_EQ(window->GetConnectorAnchor(c).x(), width);
    // The last group of each column reaches down to the bottom.
    for (const auto* column : {&window->GetInputGroups(), &window->GetOutputGroups()})
        if (!column->empty()) {
            // Top plus height is used because QRect::bottom() gives one less, for historical
            // reasons in Qt.
            EXPECT_EQ(column->back().rect.top() + column->back().rect.height(), window->height());
        }
    // Even the smallest window has room for the title, a gap of 4 and one label row.
    EXPECT_GE(window->height(), window->GetTitleSize().height() + 4 + h);
}

TEST_F(CardWindowTest, CardMenuAndDeveloperCommands)
{
    CProduct* kalvo = Make(ProductRoles::KalvoV4());
    auto* window = dynamic_cast<CWndCardContainer*>(WindowOf(kalvo));
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->GetInputGroups().empty() && window->GetOutputGroups().empty());
    // Either column will do, as the test only needs a point inside some card's group. The
    // assertion above makes sure that the chosen list has a first element.
    const QRect groupRect = window->GetOutputGroups().empty() ? window->GetInputGroups().front().rect
                                                              : window->GetOutputGroups().front().rect;
    QMenu menu;
    window->BuildContextMenu(menu, groupRect.center().x(), groupRect.center().y());
    // Building the menu at a point also sets the window's current card, which the expected text
    // below is made from.
    ASSERT_NE(window->GetCurrentCard(), nullptr);
    std::vector<std::string> entries = MenuEntries(menu);
    // The card entries are only required of products that have this type flag.
    if (kalvo->HasTypeFlag(0x400000)) {
        // The card's entry begins with the card's code and uses the key o, which keeps it apart
        // from the product's own "P&roperties" with r.
        const std::string properties = CCard::GetCodeOf(window->GetCurrentCard()) + " Pr&operties";
        EXPECT_TRUE(Has(entries, properties));
        // Whether the card can be removed depends on the card, so both states are accepted, but
        // the entry must be there.
        EXPECT_TRUE(Has(entries, "R&emove Card") || Has(entries, "R&emove Card (greyed)"));
    }
    EXPECT_FALSE(Has(entries, "&Parse EEProm"));

    DeveloperShell developer(*canvas);
    // From here the model asks a shell that is local to this test, so the fixture's shell has to
    // be put back at the end.
    SetModelShell(&developer);
    QMenu developerMenu;
    window->BuildContextMenu(developerMenu, 1, 1);
    entries = MenuEntries(developerMenu);
    EXPECT_TRUE(Has(entries, "&Parse EEProm"));
    EXPECT_TRUE(Has(entries, "Con&vert OVL-Test"));
    SetModelShell(diagramShell.get());
}

TEST_F(CardWindowTest, EveryEntryOfACardMenuHasAnAccessKeyOfItsOwn)
{
    // The product's own Properties and the card's stand side by side, and so
    // do the Connection submenu and developer mode's commands: one key press
    // must reach each, in each menu and submenu.
    CProduct* tavin = Make(ProductRoles::TavinV4());
    ASSERT_TRUE(tavin->GetCardContainer()->AddCard(CardRoles::MultiDigital40(), -1));
    auto* window = dynamic_cast<CWndCardContainer*>(WindowOf(tavin));
    ASSERT_NE(window, nullptr);
    // The card was added after the product was made, so the layout is worked out again before its
    // groups and rectangles are read.
    window->CalcSize();
    const std::vector<CWndCardContainer::Group>& groups =
        window->GetFullWidthGroups().empty() ? window->GetInputGroups() : window->GetFullWidthGroups();
    ASSERT_FALSE(groups.empty());
    // On the card, and on a connector of the card (the Connection submenu).
    std::vector<QPoint> points{groups.front().rect.center()};
    // A usable connector must be hit at its own centre and also lie on a card, since the menu
    // needs both to show the card entries and the Connection submenu.
    for (const CConnection* connector : tavin->GetConnections()) {
        const QPoint at = window->GetConnectorRect(connector).center();
        if (window->ConnectorFromPoint(at.x(), at.y()) == connector && window->CardFromPoint(at.x(), at.y())) {
            points.push_back(at);
            break;
        }
    }
    // Exactly two points: the middle of a group first, then the connector. The loop below tells
    // them apart by that order.
    ASSERT_EQ(points.size(), 2u) << "a connector of a card";
    DeveloperShell developer(*canvas);
    // Two modes at two points make four menus, so the developer commands are checked for clashes
    // both with and without the Connection submenu.
    for (const bool developerMode : {false, true}) {
        SetModelShell(developerMode ? &developer : diagramShell.get());
        for (const QPoint& at : points) {
            QMenu menu;
            window->BuildContextMenu(menu, at.x(), at.y());
            ASSERT_NE(window->GetCurrentCard(), nullptr);
            const QList<QAction*> entries = menu.actions();
            const auto has = [&entries](const char* text) {
                // Part of the text is enough here, so "OVL-Test" finds "Con&vert OVL-Test".
                return std::any_of(entries.begin(), entries.end(),
                                   [text](QAction* action) { return action->text().contains(QLatin1String(text)); });
            };
            EXPECT_EQ(has("OVL-Test"), developerMode);
            EXPECT_EQ(has("&Connection"), at != points.front()) << "the connector's own submenu";
            EXPECT_EQ(MenuKeyFaults(menu, (developerMode ? "developer mode at " : "at ") + std::to_string(at.x()) +
                                              "," + std::to_string(at.y())),
                      std::vector<std::string>{});
        }
    }
    SetModelShell(diagramShell.get());
}

// The Menu key opens the chosen window's menu at no card: its submenus list
// every card, to remove it or open its properties, by keys alone.
TEST_F(CardWindowTest, TheKeyboardMenuReachesEveryCardToRemoveItOrOpenIt)
{
    CProduct* tavin = Make(ProductRoles::TavinV4());
    auto* cards = dynamic_cast<CCardInsertable*>(tavin->GetCardContainer());
    ASSERT_NE(cards, nullptr);
    CCard* card = nullptr;
    ASSERT_TRUE(cards->AddCard(CardRoles::MultiDigital40(), -1, &card));
    auto* window = dynamic_cast<CWndCardContainer*>(WindowOf(tavin));
    ASSERT_NE(window, nullptr);
    // This has to equal the submenu entry's text letter for letter. A hyphen in the slot
    // description means a range, so "3" would give "in slot 3" and "3-4" would give "in slots
    // 3-4".
    const QString name = QString::fromStdString(card->GetName()) +
                         (cards->DescribeSlotsOf(*card).find('-') == std::string::npos ? " in slot " : " in slots ") +
                         QString::fromStdString(cards->DescribeSlotsOf(*card));
    std::vector<CCard*> opened;
    ProductWindowDialogs& dialogs = GetProductWindowDialogs();
    const auto keptProperties = dialogs.cardProperties;
    // Stands in for the properties dialog: it notes which card was asked for and opens nothing
    // that would wait for a user. It refers to a local list, so the former hook must be back
    // before the test ends.
    dialogs.cardProperties = [&opened](QWidget*, CCard& shown) {
        opened.push_back(&shown);
        return false;
    };
    // The canvas must be shown, active and focused for the key presses to move its keyboard
    // choice.
    canvas->show();
    QApplication::setActiveWindow(canvas.get());
    canvas->setFocus();
    // Up to four steps right and then up to four down, ending as soon as the wanted window is
    // chosen.
    for (int step = 0; step < 8 && canvas->GetKeyboardWindow() != window; ++step)
        QTest::keyClick(canvas.get(), step < 4 ? Qt::Key_Right : Qt::Key_Down);
    ASSERT_EQ(canvas->GetKeyboardWindow(), window);
    // The real menu, its entries chosen by their keys.
    MFCUtil::CResponder::Instance().SetUnattended(false);
    {
        // The path is handed over before the Menu key opens the menu: first the submenu, then the
        // card's entry. The block ends this helper before the next one is made.
        UiCheck::MenuKeys keys({"Card Properties", name});
        QTest::keyClick(canvas.get(), Qt::Key_Menu);
        EXPECT_TRUE(keys.Chosen()) << keys.Fault();
    }
    // Exactly one call, for the very card added above. This comes before the removal because the
    // second menu takes that card away.
    EXPECT_EQ(opened, std::vector<CCard*>{card});
    {
        UiCheck::MenuKeys keys({"Remove Card", name});
        QTest::keyClick(canvas.get(), Qt::Key_Menu);
        EXPECT_TRUE(keys.Chosen()) << keys.Fault();
    }
    // The search is by type, so the card pointer is not needed after the removal.
    EXPECT_EQ(cards->FindCard(CardRoles::MultiDigital40()), nullptr);
    MFCUtil::CResponder::Instance().SetUnattended(true);
    dialogs.cardProperties = keptProperties;
}

TEST_F(CardWindowTest, ImageDumpListsEveryBitOfTheMapWithItsValue)
{
    CProduct* kalvo = Make(ProductRoles::KalvoV4());
    auto* window = dynamic_cast<CWndCardContainer*>(WindowOf(kalvo));
    ASSERT_NE(window, nullptr);
    Util::Buffer& image = kalvo->GetImage();
    // Bytes 0 and 1 are written below, and the check of word 1 needs two bytes more.
    ASSERT_GE(image.size(), 4u);
    image[0] = 0x05;  // bits 0 and 2 of word 0
    // The low byte of a word comes first, so bit 7 of byte 1 is bit 8 + 7 = 15 of the word.
    image[1] = 0x80;  // bit 15 of word 0
    const std::filesystem::path file = TestSupport::MakeScratchFolder("dump") / "EEPROM.csv";

    // One record for each bit of the image, eight to a byte, which is just enough for a full dump.
    MapApplication full(image.size() * 8);
    SetItemApplication(&full);
    // An empty text means success, and anything else is the reason for the failure.
    EXPECT_EQ(window->WriteImageDump(file), "");
    std::ifstream in(file);
    std::string header, line;
    std::getline(in, header);
    EXPECT_EQ(header, "Word (hex), Word (dec), Bit offset, Item Length (bits), Item value (bit), Item name");
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), image.size() * 8);
    EXPECT_EQ(lines[0], "0x0,0,0,8,1,Bit0");
    EXPECT_EQ(lines[1], "0x0,0,1,8,0,Bit1");
    EXPECT_EQ(lines[2], "0x0,0,2,8,1,Bit2");
    EXPECT_EQ(lines[15], "0x0,0,15,8,1,Bit15");
    // Bit 16 opens word 1, since 16 / 16 = 1. Only the first six characters are compared because
    // the test has not set that bit's value.
    EXPECT_EQ(lines[16].substr(0, 6), "0x1,1,");

    // A map shorter than the image is reported, never read past.
    MapApplication shorter(16);
    SetItemApplication(&shorter);
    EXPECT_NE(window->WriteImageDump(file), "");
    // Both maps are local, so the model must let go of them before the test returns.
    SetItemApplication(nullptr);
}

TEST(CardPicturesTest, JumperCapsSitWhereTheirBitsSay)
{
    // This test uses no fixture, so it sets up the application and the catalogues itself before it
    // asks for card types.
    EnsureDiagramApp();
    BuildCatalogues();
    auto capAt = [](const QImage& image, QPoint point) { return QColor(image.pixel(point)) == QColor(Qt::black); };
    struct Case {
        const CCardType* type;
        bool vertical;
        bool reversed;
    } cases[] = {
        {CardRoles::Jumper16(), true, false},
        {CardRoles::Jumper55(), true, true},
        {CardRoles::Analogue4(), false, true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(CardRoles::CountsJumpersFromOtherEnd(c.type), c.reversed) << c.type->GetCode();
        // The value 1 has only the lowest bit set, so a single position should show a cap.
        CWndJumpers picture(c.type, 1);
        picture.resize(200, 120);
        QImage image(picture.size(), QImage::Format_RGB32);
        // On a white ground a point the picture leaves unpainted cannot pass for a black cap.
        image.fill(Qt::white);
        QPainter painter(&image);
        picture.Draw(painter);
        painter.end();
        // Bit 0 is at position 0, or at position 2 when counted from the other end. The opposite
        // position must then have no cap.
        const int position = c.reversed ? 2 : 0;
        const int other = 2 - position;
        if (c.vertical) {
            const int x = c.reversed ? 199 - 30 : 10;  // the client inset by 1 ends at 199
            // Jumper16 is probed at (20, 35) and must be clear at (20, 55). Jumper55 counts from
            // the other end, so its cap is at (179, 55) and (179, 35) is clear.
            EXPECT_TRUE(capAt(image, {x + 10, 30 + 1 + 10 * position + 4})) << c.type->GetCode();
            EXPECT_FALSE(capAt(image, {x + 10, 30 + 1 + 10 * other + 4})) << c.type->GetCode();
        } else {
            // For Analogue4 the positions run along x: the cap is expected at (45, 30) and none at
            // (25, 30).
            EXPECT_TRUE(capAt(image, {20 + 1 + 10 * position + 4, 30})) << c.type->GetCode();
            EXPECT_FALSE(capAt(image, {20 + 1 + 10 * other + 4, 30})) << c.type->GetCode();
        }
    }
    EXPECT_TRUE(CardRoles::SharesDiagramGroup(CardRoles::Lw33()));
    EXPECT_TRUE(CardRoles::SharesDiagramGroup(CardRoles::Lw43()));
    EXPECT_FALSE(CardRoles::SharesDiagramGroup(CardRoles::Jumper16()));
}

namespace {

// A controller's slot picture drawn at 760 x 240.
struct DrawnSlots {
    explicit DrawnSlots(CCardInsertable& slotted)
        : picture(slotted, CCardInsertable::kSlotCount), image(760, 240, QImage::Format_RGB32)
    {
        // The image already exists here, so the picture takes its size from it and both share the
        // same coordinates.
        picture.resize(image.size());
        QPainter painter(&image);
        picture.Draw(painter);
    }
    CWndNovraSlots picture;
    QImage image;
};

}  // namespace

TEST_F(CardWindowTest, SlotPictureFindsTheCardsItDrew)
{
    CProduct* tavin = Make(ProductRoles::TavinV6());
    ASSERT_NE(tavin, nullptr);
    auto* slotted = dynamic_cast<CCardInsertable*>(tavin->GetCardContainer());
    ASSERT_NE(slotted, nullptr);
    DrawnSlots drawn(*slotted);
    CWndNovraSlots& picture = drawn.picture;
    int found = 0;
    for (int slot = 0; slot < CCardInsertable::kSlotCount; ++slot) {
        CCard* card = slotted->FindCardInSlot(slot);
        if (!card)
            continue;
        // Some point of the card's own slot column answers that card (a
        // lower-half card wins over a wider one).
        const int s = (760 - 80) / CCardInsertable::kSlotCount;
        // Slots get whole pixels and the remainder is split between the two sides. With 12 slots,
        // for example, s = 56, 8 pixels are left, m = 4, and the middle of slot 0 is at x = 40 + 4
        // + 28 = 72.
        const int m = (760 - 80 - s * CCardInsertable::kSlotCount) / 2;
        const int x = 40 + m + slot * s + s / 2;
        bool answered = false;
        for (int y = 12; y < 228 && !answered; y += 4)
            answered = picture.CardFromPoint({x, y}) == card;
        EXPECT_TRUE(answered) << CCard::GetCodeOf(card) << " at slot " << slot;
        ++found;
    }
    // If no slot held a card, the loop would have checked nothing.
    EXPECT_GT(found, 0);
    // The point lies in the 40 pixel border beside the slots, where there is no card.
    EXPECT_EQ(picture.CardFromPoint({2, 2}), nullptr);
}

namespace {

// WCAG contrast ratio of two colours: 1 for the same, 21 for black on white.
double Contrast(QColor a, QColor b)
{
    const auto luminance = [](QColor c) {
        // Undoes the sRGB curve, which is linear near black and a power above that, because
        // luminance has to be summed from linear light.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// A card stands out from the chassis and from an empty slot, and its code
// can be read on it.
TEST_F(CardWindowTest, SlotPictureCardsStandOutAndTheirCodesCanBeRead)
{
    CProduct* tavin = Make(ProductRoles::TavinV6());
    ASSERT_NE(tavin, nullptr);
    auto* slotted = dynamic_cast<CCardInsertable*>(tavin->GetCardContainer());
    ASSERT_NE(slotted, nullptr);
    DrawnSlots drawn(*slotted);
    const QImage& image = drawn.image;

    // The slots as the picture lays them out, from the last: an empty one and
    // the first column of a card of its own (not the power inlet, not a
    // lower-half card).
    const int s = (760 - 80) / CCardInsertable::kSlotCount;
    const int m = (760 - 80 - s * CCardInsertable::kSlotCount) / 2;
    int emptySlot = -1, cardSlot = -1;
    // Walks down from the last slot and steps over a whole card at a time, so the header has no
    // step of its own.
    for (int o = CCardInsertable::kSlotCount - 1; o >= 0;) {
        CCard* card = slotted->FindCardInSlot(o);
        // A width below 1 is raised to 1, as otherwise the walk would never move on.
        const int w = card ? std::max(card->GetType()->GetSlotWidth(), 1) : 1;
        if (!card && emptySlot < 0)
            emptySlot = o;
        // The walk meets a card at its last slot, so its first is o - w + 1: a card of width 2 met
        // at slot 9 starts at 8. Only the first match is kept, the one with the highest slot.
        if (card && cardSlot < 0 && card->GetType() != CardRoles::Power() && !card->GetType()->HasFlag(0x40))
            cardSlot = std::max(o - w + 1, 0);
        o -= w;
    }
    ASSERT_GE(emptySlot, 0);
    ASSERT_GE(cardSlot, 0);
    // Samples three pixels into the column near its top, to read the fill and not the column's
    // edge.
    const auto fillOf = [&](int slot) { return QColor(image.pixel(40 + m + slot * s + 3, 14)); };
    // At x = 25 the point is left of the slots, which start at 40 + m.
    const QColor chassis(image.pixel(25, 120));
    const QColor card = fillOf(cardSlot);
    const QColor empty = fillOf(emptySlot);
    // The code: the lightest ink in the card's column.
    QColor code = card;
    for (int y = 14; y < 200; ++y)
        for (int x = 40 + m + cardSlot * s + 2; x < 40 + m + (cardSlot + 1) * s - 2; ++x)
            if (QColor(image.pixel(x, y)).lightness() > code.lightness())
                code = QColor(image.pixel(x, y));
    EXPECT_GE(Contrast(card, chassis), 2.0) << card.name().toStdString() << " on " << chassis.name().toStdString();
    EXPECT_GE(Contrast(card, empty), 2.0) << card.name().toStdString() << " beside " << empty.name().toStdString();
    EXPECT_GE(Contrast(code, card), 2.0) << code.name().toStdString() << " on " << card.name().toStdString();
}
