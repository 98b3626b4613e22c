// What the user placed and set comes back: a system built on the Products
// page and saved, then the file opened again from the command line, with
// File > Open and after "-auto". Every product keeps its place on the
// diagram, on every road and at either pixel ratio, and every value changed
// on a page and saved there keeps its value.

#include "RoadSteps.h"

#include "catalogues/Roles.h"
#include "app/AppCommands.h"
#include "model/products/ProductType.h"
#include "model/system/BassConfig.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/insert/ConfigurationDialogs.h"
#include "ui/productspage/insert/InsertCardDialogs.h"
#include "ui/productspage/insert/InsertSpeakerDialog.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "model/products/Product.h"
#include "model/products/SoftButtons.h"
#include "model/products/SourceTable.h"
#include "model/products/SystemState.h"
#include "support/Regex.h"
#include "support/TestFiles.h"
#include "ui/editors/AvailableTab.h"
#include "ui/editors/ButtonCtrl.h"
#include "ui/editors/ButtonSplitter.h"
#include "ui/editors/SoftKeyWindows.h"
#include "ui/editors/SpeakerDistanceCtrl.h"
#include "ui/editors/SpeakerDistanceSplitter.h"
#include "ui/editors/PresetTree.h"
#include "ui/editors/PresetView.h"
#include "ui/editors/TunerPresetView.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/WndProduct.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/properties/IdentificationPage.h"
#include "ui/properties/ProductPropertiesSheet.h"
#include "uiframework/app/Commands.h"
#include "uiframework/core/Text.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <map>
#include <string>

namespace Road {
namespace {

namespace fs = std::filesystem;

// Each product element's name with its place as the file holds it.
std::map<std::string, std::string> PlacesIn(const fs::path& file)
{
    const std::string text = TestSupport::ReadFile(file);
    std::map<std::string, std::string> places;
    const auto attribute = [](const std::string& tag, const std::string& name) {
        const auto found = TestSupport::RegexFindAll(tag, "\\b" + name + "=\"([^\"]*)\"");
        return found.empty() ? std::string("-") : found.front()[1];
    };
    for (const auto& match : TestSupport::RegexFindAll(text, "<(?:source|controller)\\b[^>]*>")) {
        const std::string& tag = match[0];
        places[attribute(tag, "name")] = attribute(tag, "x") + "," + attribute(tag, "y");
    }
    return places;
}

class RoadNothingLost : public RoadSteps {
protected:
    // The names the DSP presets page shows, in Latin-1.
    std::vector<std::string> PresetNames()
    {
        CPresetTree& tree = GoTo<CPresetView>().GetTree();
        std::vector<std::string> names;
        for (QTreeWidgetItemIterator at(&tree); *at; ++at)
            names.push_back(MFCUtil::ToLatin1((*at)->text(0)));
        return names;
    }
    // The palette whose rows hold the product with the code.
    CProductPalette& PaletteOf(const char* code)
    {
        for (CProductPalette* palette : {static_cast<CProductPalette*>(&Bar().GetSourcePalette()),
                                         static_cast<CProductPalette*>(&Bar().GetOtherPalette()),
                                         static_cast<CProductPalette*>(&Bar().GetAmplifierPalette())})
            if (FindRow(*palette, CProductType::Find(code)) >= 0)
                return *palette;
        ADD_FAILURE() << code << " is on no palette";
        return Bar().GetSourcePalette();
    }
    // The product windows other than the loudspeakers' that overlap, by name.
    std::vector<std::string> Overlapping()
    {
        std::vector<std::string> pairs;
        std::vector<CProduct*> products;
        for (CProduct* product : SystemProducts())
            if (!product->IsSpeaker() && Canvas().GetProductWindow(product))
                products.push_back(product);
        for (std::size_t a = 0; a < products.size(); ++a)
            for (std::size_t b = a + 1; b < products.size(); ++b)
                if (Canvas().GetProductWindow(products[a])->geometry().intersects(
                        Canvas().GetProductWindow(products[b])->geometry()))
                    pairs.push_back(std::string(products[a]->GetDefaultName().c_str()) + "/" +
                                    products[b]->GetDefaultName().c_str());
        return pairs;
    }
    // Drags the palette's row of the product with the code onto the diagram.
    // The program started, a 9TV40 (the dialog's own configuration) and an
    // LR15 beside it dropped, the wizards finished early.
    void StartWithATavinAndAnLR15()
    {
        Start();
        OnMessage("Fetch from Product", MFCUtil::IDNO);
        OnDialog<CInsertTavinDialog>([](CInsertTavinDialog& dialog) { ClickId(dialog, MFCUtil::IDOK); });
        FinishWizardsEarly();
        Drop(Bar().GetControllerPalette(), "9TV40", 200, 60);
        Drop(PaletteOf("LR15"), "LR15", 40, 60);
    }
    // The soft keys page's first command function offered (no source's).
    static CAvailableButton* FirstOfferedCommand(CButtonSplitter& page)
    {
        for (CAvailableButton* button : page.GetAvailableTab().GetButtons())
            if (button->isEnabled() && !IsSourceFunction(button->GetKey()))
                return button;
        return nullptr;
    }
    // The grid's first empty cell, row by row.
    static CButtonCell* FirstEmptyCell(CButtonCtrl& grid)
    {
        for (int row = 0; row < grid.GetRowCount(); ++row)
            for (int column = 0; column < 5; ++column)
                if (CButtonCell* cell = grid.GetCell(column, row); cell && !cell->GetKey())
                    return cell;
        return nullptr;
    }
    void Drop(CProductPalette& palette, const char* code, int x, int y)
    {
        if (Frame().GetCurrentPage() != &ProductsPart().GetPage())
            ClickTool(AppCommand::NextPage);
        const Diagram::Box equipment = Canvas().GetEquipmentRect();
        DragRow(palette, FindRow(palette, CProductType::Find(code)),
                QPoint(equipment.left + x, equipment.top + y));
    }
};

TEST_F(RoadNothingLost, PlacesComeBackFromTheCommandLineFileOpenAndAuto)
{
    const fs::path saved = sandbox / "kept.ovl";
    Start();
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    PlaceControllerAndPlayer();
    if (HasFatalFailure())
        return;

    // The program switches the comms lines on for the amplifier it connects:
    // the windows the user placed stay where they are.
    std::map<const CProduct*, QPoint> placed;
    for (CProduct* product : SystemProducts())
        placed[product] = Canvas().GetProductWindow(product)->pos();
    ASSERT_FALSE(Canvas().IsShowingCommsConnections());
    InsertFrontPair();
    EXPECT_TRUE(Canvas().IsShowingCommsConnections());
    for (const auto& [product, place] : placed)
        EXPECT_EQ(Canvas().GetProductWindow(product)->pos(), place) << product->GetDisplayName().c_str();
    AnswerFileName(saved);
    ClickMenu("FileMenu", "Save &As...");
    ASSERT_TRUE(fs::exists(saved));

    Quit();
    const std::map<std::string, std::string> places = PlacesIn(saved);
    ASSERT_EQ(places.size(), 3u);
    for (const auto& [name, place] : places)
        EXPECT_NE(place, "-,-") << name;

    // Opened from the command line (a double-click on the file), saved again.
    const fs::path fromCommandLine = sandbox / "command-line.ovl";
    Start({saved.string()});
    AnswerFileName(fromCommandLine);
    ClickMenu("FileMenu", "Save &As...");
    Quit();
    EXPECT_EQ(PlacesIn(fromCommandLine), places);

    // File > Open in a program started without a document.
    const fs::path fromOpen = sandbox / "file-open.ovl";
    Start();
    AnswerFileName(saved);
    ClickMenu("FileMenu", "&Open...");
    AnswerFileName(fromOpen);
    ClickMenu("FileMenu", "Save &As...");
    Quit();
    EXPECT_EQ(PlacesIn(fromOpen), places);

    // "-auto" writes the file again and changes no place.
    Start({"-auto", saved.string()});
    Idle();
    EXPECT_EQ(PlacesIn(saved), places);
}

// Where the windows stand, on every road a file takes: a system built and
// saved twice, then the file opened from the command line, with File > Open
// into a new program, after File > New and over an open document, and saved
// again unchanged; at a device pixel ratio of 1 and 2.
class RoadPlaces : public RoadNothingLost {
protected:
    void TearDown() override
    {
        RoadNothingLost::TearDown();
        unsetenv("QT_SCALE_FACTOR");
    }

    // Every window but the loudspeakers' by its product's name, at its
    // place in the equipment area ("x,y").
    std::map<std::string, std::string> Shown()
    {
        Idle();
        if (Frame().GetCurrentPage() != &ProductsPart().GetPage())
            ClickTool(AppCommand::NextPage);
        const Diagram::Box equipment = Canvas().GetEquipmentRect();
        std::map<std::string, std::string> places;
        for (CProduct* product : SystemProducts())
            if (const CWndProduct* window = Canvas().GetProductWindow(product); window && !product->IsSpeaker())
                places[product->GetDisplayName().c_str()] = std::to_string(window->x() - equipment.left) + "," +
                                                             std::to_string(window->y() - equipment.top);
        return places;
    }

    void SaveAs(const fs::path& file)
    {
        AnswerFileName(file);
        ClickMenu("FileMenu", "Save &As...");
        ASSERT_TRUE(fs::exists(file)) << file;
    }

    void Open(const fs::path& file)
    {
        AnswerFileName(file);
        ClickMenu("FileMenu", "&Open...");
    }

    void Walk(const char* scale)
    {
        setenv("QT_SCALE_FACTOR", scale, 1);
        const fs::path saved = sandbox / "placed.ovl";
        Start();
        OnMessage("Fetch from Product", MFCUtil::IDNO);
        // The controller and the player where the user drops them; the
        // amplifier offered with the loudspeakers where the program finds room.
        PlaceControllerAndPlayer();
        ASSERT_FALSE(HasFatalFailure());
        InsertFrontPair();
        ASSERT_EQ(Frame().devicePixelRatio(), std::atof(scale));
        const std::map<std::string, std::string> built = Shown();
        ASSERT_EQ(built.size(), 3u);
        std::string offered;
        for (const CProduct* product : SystemProducts())
            if (product->IsAmplifier() && !product->IsController())
                offered = product->GetDisplayName().c_str();
        ASSERT_EQ(built.count(offered), 1u);

        // Saving moves nothing, and saving again writes the same places.
        SaveAs(saved);
        EXPECT_EQ(Shown(), built) << "after the first save";
        const std::map<std::string, std::string> written = PlacesIn(saved);
        ClickMenu("FileMenu", "&Save");
        EXPECT_EQ(Shown(), built) << "after the second save";
        EXPECT_EQ(PlacesIn(saved), written) << "the second save";
        Open(saved);
        const std::map<std::string, std::string> reopened = Shown();
        EXPECT_EQ(reopened.at(offered), built.at(offered)) << "the window the program placed, opened again";
        Quit();

        // The command line: the places it shows are those of every other road.
        Start({saved.string()});
        EXPECT_EQ(Shown(), reopened) << "opened from the command line";
        SaveAs(sandbox / "command-line.ovl");
        EXPECT_EQ(PlacesIn(sandbox / "command-line.ovl"), written) << "saved unchanged";
        Open(saved);
        EXPECT_EQ(Shown(), reopened) << "File > Open over the open document";
        Quit();

        // File > Open into a program started without a document, then after
        // File > New.
        Start();
        OnMessage("Fetch from Product", MFCUtil::IDNO);
        Open(saved);
        EXPECT_EQ(Shown(), reopened) << "File > Open";
        SaveAs(sandbox / "file-open.ovl");
        EXPECT_EQ(PlacesIn(sandbox / "file-open.ovl"), written) << "saved unchanged";
        ClickMenu("FileMenu", "&New");
        Open(saved);
        EXPECT_EQ(Shown(), reopened) << "File > Open after File > New";
        Quit();
    }
};

// Windows the user moved off the whole percentages of the area: an area of
// another size shows each where it stood, within a pixel.
TEST_F(RoadPlaces, AnAreaOfAnotherSizeShowsEachMovedWindowWhereItStood)
{
    // Each window's place as the canvas holds it, as fractions of the area.
    const auto places = [this] {
        Idle();
        if (Frame().GetCurrentPage() != &ProductsPart().GetPage())
            ClickTool(AppCommand::NextPage);
        std::map<std::string, Diagram::Fractions> held;
        for (CProduct* product : SystemProducts())
            if (const CWndProduct* window = Canvas().GetProductWindow(product); window && !product->IsSpeaker()) {
                EXPECT_TRUE(Canvas().GetProductWindowPlace(*window, held[product->GetDisplayName().c_str()]));
            }
        return held;
    };
    const fs::path saved = sandbox / "moved.ovl";
    Start();
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    PlaceControllerAndPlayer();
    ASSERT_FALSE(HasFatalFailure());
    InsertFrontPair();
    Idle();
    // Each window dragged by the mouse a few pixels right and down.
    for (CProduct* product : SystemProducts()) {
        CWndProduct* window = Canvas().GetProductWindow(product);
        if (!window || product->IsSpeaker())
            continue;
        const QPoint before = window->pos();
        const QPoint grip = window->geometry().topLeft() + QPoint(4, 4);
        QTest::mousePress(&Canvas(), Qt::LeftButton, {}, grip);
        QTest::mouseMove(&Canvas(), grip + QPoint(3, 2));
        QTest::mouseMove(&Canvas(), grip + QPoint(7, 5));
        QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, grip + QPoint(7, 5));
        ASSERT_EQ(window->pos(), before + QPoint(7, 5)) << product->GetDisplayName().c_str();
    }
    const auto built = places();
    ASSERT_EQ(built.size(), 3u);
    SaveAs(saved);
    Quit();

    for (const QSize frame : {QSize(1900, 1150), QSize(1000, 700)}) {
        Start();
        OnMessage("Fetch from Product", MFCUtil::IDNO);
        Frame().resize(frame);
        Open(saved);
        const auto reopened = places();
        const Diagram::Box area = Canvas().GetEquipmentRect();
        ASSERT_EQ(reopened.size(), built.size());
        for (const auto& [name, place] : built) {
            SCOPED_TRACE(name + " in an area of " + std::to_string(area.Width()) + "x" +
                         std::to_string(area.Height()));
            const auto product = std::find_if(SystemProducts().begin(), SystemProducts().end(),
                                              [&](CProduct* each) { return each->GetDisplayName() == name.c_str(); });
            ASSERT_NE(product, SystemProducts().end());
            const QPoint shown = Canvas().GetProductWindow(*product)->pos();
            EXPECT_NEAR(shown.x() - area.left, place.left * area.Width(), 1.0);
            EXPECT_NEAR(shown.y() - area.top, place.top * area.Height(), 1.0);
        }
        Quit();
    }
}

TEST_F(RoadPlaces, EveryRoadShowsTheSavedPlacesAt1x)
{
    Walk("1");
}

TEST_F(RoadPlaces, EveryRoadShowsTheSavedPlacesAt2x)
{
    Walk("2");
}

// Sources dropped onto a controller and a tuner preamplifier with a free
// comms connector: each takes a free one, and the user hears of the link the
// bus's rules move once none is left.
TEST_F(RoadNothingLost, NewSourcesTakeFreeCommsConnectorsAndAMovedLinkIsTold)
{
    StartWithATavinAndAnLR15();
    int row = 0;
    for (const char* code : {"CDP10", "FMT1", "CDP20"})
        Drop(PaletteOf(code), code, 40, 160 + 60 * row++);
    ASSERT_EQ(SystemProducts().size(), 5u) << ::testing::PrintToString(TakeAsked());
    const auto linkOf = [](const char* code) -> std::string {
        for (CProduct* product : SystemProducts())
            if (product->GetProductType() == CProductType::Find(code)) {
                CConnection* comms = product->GetCommsConnection(0);
                return comms && comms->IsConnected() ? comms->GetPeerProduct()->GetDefaultName().c_str() : "-";
            }
        return "?";
    };
    EXPECT_EQ(linkOf("FMT1"), "LR15") << "the tuner preamplifier's free connector";
    EXPECT_EQ(linkOf("CDP20"), "LR15") << "the end of the chain, taken from the first player";
    EXPECT_EQ(linkOf("CDP10"), "-");
    bool told = false;
    for (const std::string& question : TakeAsked())
        told = told || question.find("The comms link between the LR15 and the CDP10 was taken away; the LR15 is "
                                     "now linked to the CDP20.") != std::string::npos;
    EXPECT_TRUE(told);
}

// The program switches the comms view on for the amplifier it offers with the
// loudspeakers, and the controller grows: no window stays under it, also once
// the file is saved and opened again.
TEST_F(RoadNothingLost, AGrowingControllerLeavesNoWindowUnderItAfterSaveAndReopen)
{
    const fs::path saved = sandbox / "grown.ovl";
    Start();
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    OnDialog<CInsertTavinDialog>([](CInsertTavinDialog& dialog) { ClickId(dialog, MFCUtil::IDOK); });
    OnDialog<CConnectSheet>([](CConnectSheet& sheet) { Click(sheet.GetWizardButton(MFCUtil::ID_WIZFINISH)); });
    // The controller at the top right, where the amplifier's free place is
    // then found just below it.
    Drop(Bar().GetControllerPalette(), "9TV40", 0, 0);
    ASSERT_EQ(SystemProducts().size(), 1u);
    CProduct* controller = SystemProducts().front();
    const Diagram::Box equipment = Canvas().GetEquipmentRect();
    QWidget* controllerWindow = Canvas().GetProductWindow(controller);
    Canvas().MoveProductWindow(*Canvas().GetProductWindow(controller),
                               equipment.right - controllerWindow->width() - 20, equipment.top + 5);
    Drop(Bar().GetSourcePalette(), "CDP10", 40, 300);
    InsertFrontPair();
    CProduct* amplifier = nullptr;
    for (CProduct* product : SystemProducts())
        if (product->IsAmplifier() && !product->IsController())
            amplifier = product;
    ASSERT_NE(amplifier, nullptr);
    EXPECT_GE(Canvas().GetProductWindow(amplifier)->y(), controllerWindow->y() + controllerWindow->height())
        << "placed below the controller";
    ASSERT_TRUE(Canvas().IsShowingCommsConnections());
    EXPECT_EQ(Overlapping(), std::vector<std::string>{});
    AnswerFileName(saved);
    ClickMenu("FileMenu", "Save &As...");
    Quit();
    Start({saved.string()});
    Idle();
    EXPECT_EQ(Overlapping(), std::vector<std::string>{});
}

// A link that takes the front loudspeakers' amplifier from the controller
// leaves the loudspeakers without a feed, and their links go: the user is
// told which, as a moved comms link is told.
TEST_F(RoadNothingLost, ALinkThatTakesTheLoudspeakersFeedSaysWhichLinksWent)
{
    Start();
    BuildSmallSystem();
    ASSERT_FALSE(HasFatalFailure());
    const auto connector = [](const char* type, const char* name) -> CConnection* {
        for (CProduct* product : SystemProducts())
            if (std::string(product->GetProductType()->GetCode()) == type)
                for (CConnection* each : product->GetConnections())
                    if (each->GetName() == name)
                        return each;
        ADD_FAILURE() << "no " << type << " " << name;
        return nullptr;
    };
    CConnection* player = connector("CDP10", "A");
    CConnection* amplifier = connector("VLM4", "X1-2");
    ASSERT_TRUE(player && amplifier);
    const auto linked = [](const CProduct* speaker) {
        const CConnections& connectors = speaker->GetConnections();
        return std::any_of(connectors.begin(), connectors.end(), [](const CConnection* c) { return c->IsConnected(); });
    };
    std::vector<CProduct*> speakers;
    for (const auto& place : SpeakerTable())
        for (CProduct* speaker : place)
            if (speaker && linked(speaker))
                speakers.push_back(speaker);
    ASSERT_EQ(speakers.size(), 2u) << "the front pair is linked";
    TakeAsked();
    DragConnector(player, amplifier);
    Idle();
    const std::vector<std::string> asked = TakeAsked();
    std::string told;
    for (const std::string& question : asked)
        if (question.find("was taken away") != std::string::npos)
            told += question + "\n";
    // Each loudspeaker by where it stands (the pair are of one type), and
    // each link once.
    for (CProduct* speaker : speakers) {
        if (linked(speaker))
            continue;
        const std::string named = std::string(" and the ") +
                                  SpeakerPositionNames[static_cast<CSpeaker*>(speaker)->GetPosition()] + " " +
                                  speaker->GetDefaultName().c_str() + " (";
        EXPECT_NE(told.find(named), std::string::npos) << named << ": " << ::testing::PrintToString(asked);
    }
    EXPECT_FALSE(told.empty()) << ::testing::PrintToString(asked);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < told.size(); start = end + 1) {
        end = told.find('\n', start);
        if (end == std::string::npos)
            end = told.size();
        const std::size_t at = told.find("The link between ", start);
        if (at >= end)
            continue;
        const std::string line = told.substr(at, end - at);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 0) << "told twice: " << line;
        lines.push_back(line);
    }
}

// Digital/analogue loudspeakers beside a controller that feeds them by their
// analogue inputs: the digital link a first wiring lays gives way to those
// inputs, which loses nothing. Neither the insertion nor an open tells of a
// link taken away: a pair at the sides, and one at the centre. Nor when the
// card that would feed them is declined: the link the wiring laid within the
// insertion or the open was never the user's.
TEST_F(RoadNothingLost, DigitalAnalogueLoudspeakersFedByTheirAnalogueInputsTellOfNoLinkTakenAway)
{
    struct Row {
        const char* name;
        std::function<void()> build;
        int position;
        const char* type;
        bool cardDeclined = false;  // the card the loudspeakers need is not added: they stay unfed
    };
    const auto placed = [this](const char* code) {
        return [this, code] {
            AcceptInsertionDialogs();
            PlaceControllerAndPlayer(code);
        };
    };
    const Row rows[] = {
        {"9TV40 Analogue Theatre, sides", [this] { PlaceControllerAndPlayer(kAnalogueTheatre); },
         CSpeakerType::SideLeft, "Hybra"},
        {"9TV40 Digital Theatre, centre", [this] { PlaceControllerAndPlayer(kDigitalTheatre); },
         CSpeakerType::FrontCentre, "Hybra"},
        {"H2VN22, centre", placed("H2VN22"), CSpeakerType::FrontCentre, "Hybra"},
        {"H2VN22, centre, Max", placed("H2VN22"), CSpeakerType::FrontCentre, "Hybra Max"},
        {"9TV60, centre, no card", placed("9TV60"), CSpeakerType::FrontCentre, "Hybra", true},
        {"9TV80, centre, no card", placed("9TV80"), CSpeakerType::FrontCentre, "Hybra", true},
        {"9TV60, sides, no card", placed("9TV60"), CSpeakerType::SideLeft, "Hybra", true},
        {"9TV80, sides, no card", placed("9TV80"), CSpeakerType::SideLeft, "Hybra", true},
    };
    const auto takenAway = [this] {
        std::vector<std::string> told;
        for (const std::string& question : TakeAsked())
            if (question.find("was taken away") != std::string::npos)
                told.push_back(question);
        return told;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start();
        OnMessage("Fetch from Product", MFCUtil::IDNO);
        OnDialog<CInsertDSPStyleChoiceDialog>([](QWidget& shown) { ClickId(shown, MFCUtil::IDOK); });
        row.build();
        ASSERT_FALSE(HasFatalFailure());
        InsertFrontPair();
        Idle();
        TakeAsked();

        // A double-click on the place offers the loudspeakers it takes.
        const QRect room = Canvas().GetRoomRect().ToRect();
        std::optional<QPoint> place;
        for (int y = room.top(); y < room.bottom() && !place; y += 3)
            for (int x = room.left(); x < room.right() && !place; x += 3)
                if (Canvas().SpeakerPositionFromPoint({x, y}) == row.position &&
                    !Canvas().ProductWindowFromPoint({x, y}))
                    place = QPoint(x, y);
        ASSERT_TRUE(place);
        const QString type = QString::fromLatin1(row.type);
        if (row.cardDeclined) {
            OnDialog<CInsertCardDialog>([](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
            OnMessage("Add Card for Default Connection", MFCUtil::IDCANCEL);
        }
        OnDialog<CInsertSpeakerDialog>([type](QWidget& dialog) {
            auto* types = qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(&dialog, CInsertSpeakerDialog::IDC_TYPE));
            ASSERT_NE(types, nullptr);
            types->setCurrentIndex(types->findText(type));
            ASSERT_EQ(types->currentText(), type);
            ClickId(dialog, MFCUtil::IDOK);
        }, true);
        QTest::mouseDClick(&Canvas(), Qt::LeftButton, {}, *place);
        Idle();
        EXPECT_EQ(takenAway(), std::vector<std::string>{}) << "at the insertion";
        const int mirror = GetMirrorPosition(row.position);
        for (const int position : {row.position, mirror}) {
            if (position == CSpeakerType::NoPosition)
                continue;
            const CSpeaker* speaker = CSpeaker::GetSubwooferAt(position) ? CSpeaker::GetSubwooferAt(position)
                                                                          : CSpeaker::GetSpeakerAt(position);
            ASSERT_NE(speaker, nullptr) << SpeakerPositionNames[position];
            if (row.cardDeclined)
                continue;
            const CConnections& connectors = speaker->GetConnections();
            EXPECT_TRUE(std::any_of(connectors.begin(), connectors.end(),
                                    [](const CConnection* c) { return c->IsInput() && c->IsConnected(); }))
                << SpeakerPositionNames[position] << " is fed";
        }

        const fs::path saved = sandbox / ("digital-analogue-" + std::to_string(&row - rows) + ".ovl");
        AnswerFileName(saved);
        ClickMenu("FileMenu", "Save &As...");
        AnswerFileName(saved);
        ClickMenu("FileMenu", "&Open...");
        Idle();
        EXPECT_EQ(App().GetDocument()->GetPathName(), saved.string());
        EXPECT_EQ(takenAway(), std::vector<std::string>{}) << "at the open";
        Quit();
    }
}

// The bass management the pages show is what the controller's settings hold
// (and so what a Store sends and the file keeps): after the rear pair is
// deleted no rears flag stays behind, and a new controller holds the rows
// shown from its insertion. The file reads back the same values, and "-auto"
// leaves it alone.
TEST_F(RoadNothingLost, TheBassManagementShownIsStoredAfterTheRearPairGoesAndFromTheControllersInsertion)
{
    struct Row {
        const char* name;
        std::function<void()> build;
        bool frontPair;
        bool rearPair;
    };
    // The HVN10 as the palette gives it: the Insert menu offers it no
    // loudspeakers.
    const Row rows[] = {
        {"9TV40 Analogue Theatre", [this] { PlaceControllerAndPlayer(kAnalogueTheatre); }, true, true},
        {"H2VN22", [this] { AcceptInsertionDialogs(); PlaceControllerAndPlayer("H2VN22"); }, true, true},
        {"HVN10", [this] { AcceptInsertionDialogs(); PlaceControllerAndPlayer("HVN10"); }, false, false},
    };
    // The rows and flags shown that differ from those the controller holds.
    const auto shownNotStored = [] {
        std::vector<std::string> differ;
        SystemState& system = GetSystemState();
        const bool rears = system.bass.rearsLarge;
        const bool sides = system.bass.sidesLarge;
        for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout) {
            CBassConfig stored = CBassConfig::Get(layout);
            stored.ReadFromProduct();
            if (!(stored == CBassConfig::Get(layout)))
                differ.push_back(std::string(CBassConfig::GetLayoutName(layout)) + " shows " +
                                 CBassConfig::Get(layout).GetName().c_str() + ", holds " + stored.GetName().c_str());
        }
        if (system.bass.rearsLarge != rears)
            differ.push_back(rears ? "rears large shown" : "rears large held");
        if (system.bass.sidesLarge != sides)
            differ.push_back(sides ? "sides large shown" : "sides large held");
        system.bass.rearsLarge = rears;
        system.bass.sidesLarge = sides;
        return differ;
    };
    const auto bytes = [](const fs::path& file) {
        return TestSupport::ReadFile(file);
    };
    constexpr int rearPlace = 2199;  // the insert dialog's radio button
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start();
        OnMessage("Fetch from Product", MFCUtil::IDNO);
        row.build();
        ASSERT_FALSE(HasFatalFailure());
        if (row.frontPair)
            InsertFrontPair();
        ASSERT_FALSE(HasFatalFailure());
        if (row.rearPair) {
            InsertPassiveSpeakers(rearPlace);
            ASSERT_FALSE(HasFatalFailure());
            CSpeaker* rear = CSpeaker::GetSpeakerAt(CSpeakerType::RearLeft);
            ASSERT_NE(rear, nullptr);
            GoToPage([this](CPropertyPageInfo& page) { return &page == &ProductsPart().GetPage(); });
            QWidget* window = Canvas().GetProductWindow(rear);
            ASSERT_NE(window, nullptr);
            Road::ChooseFromMenu(*window, window->rect().center(), QStringLiteral("&Delete"));
            Idle();
            ASSERT_EQ(CSpeaker::GetSpeakerAt(CSpeakerType::RearLeft), nullptr);
            ASSERT_EQ(CSpeaker::GetSpeakerAt(CSpeakerType::RearRight), nullptr);
            EXPECT_FALSE(CBassConfig::AreRearsLarge()) << "no rear loudspeaker stands";
        }
        EXPECT_EQ(shownNotStored(), std::vector<std::string>{});
        CProduct& controller = *SystemProducts().front();
        const std::map<std::string, std::string> held = ProductSettings(controller, false);
        const fs::path saved = sandbox / ("bass-" + std::to_string(&row - rows) + ".ovl");
        AnswerFileName(saved);
        ClickMenu("FileMenu", "Save &As...");
        Quit();

        Start({saved.string()});
        Idle();
        EXPECT_EQ(ProductSettings(*SystemProducts().front(), false), held) << "the file reads back what was held";
        EXPECT_EQ(shownNotStored(), std::vector<std::string>{}) << "after the open";
        Quit();

        const std::string written = bytes(saved);
        Start({"-auto", saved.string()});
        Idle();
        EXPECT_EQ(App().GetExitStatus(), 0) << ::testing::PrintToString(TakeAsked());
        program->app->ExitInstance();
        program.reset();
        EXPECT_EQ(bytes(saved), written) << "-auto changed the file";
    }
}

// A new or opened document starts from nothing of the one before: not its
// products, its pages or their state (the plan's zoom), nor the bass
// management the loudspeakers had set.
TEST_F(RoadNothingLost, ANewOrOpenedDocumentKeepsNothingOfThePagesBefore)
{
    // The plan's scale of the system as built, and as a fresh program opens it.
    const fs::path saved = sandbox / "before.ovl";
    Start();
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    BuildSmallSystem();
    ASSERT_FALSE(HasFatalFailure());
    const double built = GoTo<CSpeakerDistanceSplitter>().GetPlan().GetScale();
    AnswerFileName(saved);
    ClickMenu("FileMenu", "Save &As...");
    ASSERT_TRUE(fs::exists(saved));
    Quit();
    Start({saved.string()});
    const double opened = GoTo<CSpeakerDistanceSplitter>().GetPlan().GetScale();
    Quit();

    // The plan zoomed and the bass management changed, then saved.
    const auto changeAndSave = [&](const char* name) {
        CSpeakerDistanceCtrl& plan = GoTo<CSpeakerDistanceSplitter>().GetPlan();
        const double before = plan.GetScale();
        ASSERT_TRUE(plan.Zoom(1) || plan.Zoom(-1));
        ASSERT_NE(plan.GetScale(), before);
        GetSystemState().bass.rearsLarge = true;
        ASSERT_TRUE(CBassConfig::Get(CBassConfig::Movie).Find(1, 0, 1, 0));
        ASSERT_NE(CBassConfig::Get(CBassConfig::Movie).GetName(), "M");
        AnswerFileName(sandbox / name);
        ClickMenu("FileMenu", "Save &As...");
    };
    const auto expectNewBassManagement = [] {
        for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout)
            EXPECT_EQ(CBassConfig::Get(layout).GetName(), "M") << layout;
        EXPECT_FALSE(CBassConfig::AreRearsLarge());
        EXPECT_FALSE(CBassConfig::AreSidesLarge());
    };

    Start();
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    BuildSmallSystem();
    ASSERT_FALSE(HasFatalFailure());
    changeAndSave("changed.ovl");
    ASSERT_FALSE(HasFatalFailure());
    ClickMenu("FileMenu", "&New");
    Idle();
    EXPECT_TRUE(SystemProducts().empty());
    {
        SCOPED_TRACE("File > New");
        expectNewBassManagement();
    }
    BuildSmallSystem();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(GoTo<CSpeakerDistanceSplitter>().GetPlan().GetScale(), built) << "the system built again";

    changeAndSave("changed-again.ovl");
    ASSERT_FALSE(HasFatalFailure());
    AnswerFileName(saved);
    ClickMenu("FileMenu", "&Open...");
    Idle();
    EXPECT_EQ(App().GetDocument()->GetPathName(), saved.string());
    EXPECT_EQ(GoTo<CSpeakerDistanceSplitter>().GetPlan().GetScale(), opened) << "File > Open";
    EXPECT_FALSE(CBassConfig::AreRearsLarge()) << "no rear loudspeaker stands";
    EXPECT_FALSE(CBassConfig::AreSidesLarge()) << "no side loudspeaker stands";
    Quit();
}

// Escape in the dialogs of an insertion never leaves a third outcome:
// "Insert Tavin", which has only OK, applies the set it shows; closing the
// Connection Wizard takes the insertion it follows back.
TEST_F(RoadNothingLost, EscapeAppliesWhatInsertTavinShowsAndTheWizardsTakesTheInsertionBack)
{
    Start();
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    OnDialog<CInsertTavinDialog>([](CInsertTavinDialog& dialog) {
        Click(dialog.GetChoiceButton(CInsertTavinDialog::Minimal));
        Click(dialog.GetChoiceButton(CInsertTavinDialog::AnalogueTheatre));
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }, true);
    Drop(Bar().GetControllerPalette(), "9TV40", 200, 60);
    ASSERT_EQ(SystemProducts().size(), 1u);
    CCardContainer& cards = *SystemProducts().front()->GetCardContainer();
    for (const auto& [type, instance] : CardRoles::TavinConfigurationCards(CInsertTavinDialog::AnalogueTheatre))
        EXPECT_NE(cards.FindCard(type, instance), nullptr) << CCardType::GetCode(type).c_str() << "#" << instance;

    OnDialog<CConnectSheet>([](CConnectSheet& sheet) { QTest::keyClick(&sheet, Qt::Key_Escape); }, true);
    Drop(Bar().GetSourcePalette(), "CDP10", 40, 300);
    EXPECT_EQ(SystemProducts().size(), 1u) << "the player is not inserted";
    for (const CProduct* product : SystemProducts())
        EXPECT_NE(product->GetProductType(), CProductType::Find("CDP10"));
    for (int key = 0; key < kSourceKeyCount; ++key)
        EXPECT_FALSE(SystemSources()[static_cast<std::size_t>(key)].product) << "the key is free again: " << key;

    // A source beside a product with soft keys: what the insertion gave the
    // others (a soft key, the source's comms entries) goes with the product,
    // by Escape or by the close box, and the file saved then is the one saved
    // before the drop.
    OnMessage("No Connections Made", MFCUtil::IDYES);
    OnDialog<CConnectSheet>([](CConnectSheet& sheet) { FinishWizard(sheet); }, true);
    Drop(PaletteOf("LR15"), "LR15", 40, 60);
    ASSERT_EQ(SystemProducts().size(), 2u);
    const auto saveAs = [this](const char* name) {
        const fs::path file = sandbox / name;
        AnswerFileName(file);
        ClickMenu("FileMenu", "Save &As...");
        return TestSupport::ReadFile(file);
    };
    const std::string beforeDrop = saveAs("before-drop.ovl");
    ASSERT_FALSE(beforeDrop.empty());
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "the close box" : "Escape");
        OnDialog<CConnectSheet>([closeBox](CConnectSheet& sheet) {
            if (closeBox)
                sheet.close();
            else
                QTest::keyClick(&sheet, Qt::Key_Escape);
        }, true);
        Drop(PaletteOf("LR15 DAB"), "LR15 DAB", 40, 200);
        EXPECT_EQ(SystemProducts().size(), 2u) << "the LR15 DAB is not inserted";
        EXPECT_EQ(saveAs(closeBox ? "closed.ovl" : "escaped.ovl"), beforeDrop);
    }
}

// The soft keys page's Undo and Redo: enabled when there is something to
// undo or redo, and taken by Ctrl+Z, Alt+Backspace, Ctrl+Y and the toolbar
// buttons with the focus where the drag left it.
TEST_F(RoadNothingLost, TheSoftKeysUndoAndRedoByTheirKeysAndTheToolbar)
{
    StartWithATavinAndAnLR15();
    ASSERT_EQ(SystemProducts().size(), 2u);
    InsertFrontPair();
    ASSERT_FALSE(HasFatalFailure());
    auto& page = GoTo<CButtonSplitter>(
        [](CButtonSplitter& view) { return view.GetOwner()->GetProductType() == CProductType::Find("LR15"); });
    CButtonCtrl& grid = page.GetGrid();
    const auto keys = [&grid] {
        std::vector<const CButtonInfo*> shown;
        for (int row = 0; row < grid.GetRowCount(); ++row)
            for (int column = 0; column < 5; ++column)
                shown.push_back(grid.GetCell(column, row)->GetKey());
        return shown;
    };
    QAction* undo = MFCUtil::CCommands::Instance().Action(AppCommand::Undo);
    QAction* redo = MFCUtil::CCommands::Instance().Action(AppCommand::Redo);
    Idle();
    EXPECT_FALSE(undo->isEnabled()) << "nothing to undo yet";
    EXPECT_FALSE(redo->isEnabled());

    CAvailableButton* command = FirstOfferedCommand(page);
    ASSERT_NE(command, nullptr);
    CButtonCell* empty = FirstEmptyCell(grid);
    ASSERT_NE(empty, nullptr);
    const std::vector<const CButtonInfo*> before = keys();
    DragBetween(*command, command->rect().center(), *empty, empty->rect().center());
    const std::vector<const CButtonInfo*> dropped = keys();
    ASSERT_NE(dropped, before);
    Idle();
    EXPECT_TRUE(undo->isEnabled()) << "a drop to undo";
    EXPECT_FALSE(redo->isEnabled());

    const auto key = [this](int key, Qt::KeyboardModifiers modifiers) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &Frame(), static_cast<Qt::Key>(key), modifiers);
        Idle();
    };
    struct Way {
        const char* name;
        std::function<void()> undo;
        std::function<void()> redo;
    };
    const Way ways[] = {
        {"Ctrl+Z and Ctrl+Y", [&] { key(Qt::Key_Z, Qt::ControlModifier); },
         [&] { key(Qt::Key_Y, Qt::ControlModifier); }},
        {"Alt+Backspace", [&] { key(Qt::Key_Backspace, Qt::AltModifier); },
         [&] { key(Qt::Key_Y, Qt::ControlModifier); }},
        {"the toolbar", [&] { ClickTool(AppCommand::Undo); }, [&] { ClickTool(AppCommand::Redo); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.undo();
        EXPECT_EQ(keys(), before) << "undone";
        EXPECT_FALSE(undo->isEnabled());
        EXPECT_TRUE(redo->isEnabled());
        way.redo();
        EXPECT_EQ(keys(), dropped) << "redone";
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_FALSE(redo->isEnabled());
    }
}

// A soft-key function placed on the Soft keys page, dragged there with the
// mouse or put there with Space and Enter, is a change of the document at
// once: the title shows it, Exit asks to save it, and File > Save writes it,
// so that the file opened again shows it in its cell.
TEST_F(RoadNothingLost, ASoftKeyPlacedByDragOrByTheKeysIsAskedAboutAndSaved)
{
    StartWithATavinAndAnLR15();
    ASSERT_EQ(SystemProducts().size(), 2u);
    InsertFrontPair();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path file = sandbox / "keys.ovl";
    AnswerFileName(file);
    ClickMenu("FileMenu", "Save &As...");
    ASSERT_TRUE(fs::exists(file));
    const auto bytes = [&file] { return TestSupport::ReadFile(file); };
    const auto keysPage = [this]() -> CButtonSplitter& {
        return GoTo<CButtonSplitter>(
            [](CButtonSplitter& view) { return view.GetOwner()->GetProductType() == CProductType::Find("LR15"); });
    };
    const auto titleMarked = [this] { return Frame().windowTitle().endsWith(QStringLiteral("*]")); };
    struct Way {
        const char* name;
        std::function<void(QWidget& offered, CButtonCell& cell)> place;
    };
    const Way ways[] = {
        {"dragged", [](QWidget& offered, CButtonCell& cell) {
             DragBetween(offered, offered.rect().center(), cell, cell.rect().center());
         }},
        {"Space and Enter", [](QWidget& offered, CButtonCell& cell) {
             offered.setFocus();
             QTest::keyClick(&offered, Qt::Key_Space);
             cell.setFocus();
             QTest::keyClick(&cell, Qt::Key_Return);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        CButtonSplitter& page = keysPage();
        CAvailableButton* offered = FirstOfferedCommand(page);
        ASSERT_NE(offered, nullptr);
        CButtonCell* empty = FirstEmptyCell(page.GetGrid());
        ASSERT_NE(empty, nullptr);
        const int row = empty->GetRow();
        const int column = empty->GetColumn();
        const CButtonInfo* function = offered->GetKey();
        const std::string before = bytes();
        Idle();
        ASSERT_FALSE(titleMarked()) << Frame().windowTitle().toStdString();

        way.place(*offered, *empty);
        ASSERT_EQ(empty->GetKey(), function);
        Idle();
        EXPECT_TRUE(titleMarked()) << Frame().windowTitle().toStdString();
        TakeAsked();
        OnMessage(QString(), MFCUtil::IDCANCEL);
        ClickMenu("FileMenu", "E&xit");
        const std::vector<std::string> asked = TakeAsked();
        EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const std::string& line) {
            return line.find("Save changes to keys.ovl?") != std::string::npos;
        })) << ::testing::PrintToString(asked);
        ASSERT_TRUE(Frame().isVisible()) << "Cancel keeps the program";

        ClickMenu("FileMenu", "&Save");
        Idle();
        EXPECT_NE(bytes(), before) << "the save writes the function";
        EXPECT_FALSE(titleMarked()) << Frame().windowTitle().toStdString();
        AnswerFileName(file);
        ClickMenu("FileMenu", "&Open...");
        Idle();
        EXPECT_EQ(keysPage().GetGrid().GetCell(column, row)->GetKey(), function) << "opened again";
    }
}

// The Soft keys page gives the product back no key it showed once: with
// the page visited, the disc player deleted on the diagram takes its CD key
// from the Hovan, and the idle passes, File > Save and the file opened again
// leave it gone.
TEST_F(RoadNothingLost, AKeyTheProductLetGoIsNotPutBackByTheSoftKeysPage)
{
    Start();
    AcceptInsertionDialogs();
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    PlaceControllerAndPlayer("H2VN22");
    InsertFrontPair();
    ASSERT_FALSE(HasFatalFailure());
    const auto hovanKeys = [] { return dynamic_cast<CSoftButtons*>(SystemProducts().front()); };
    ASSERT_NE(hovanKeys(), nullptr);
    const auto findPlayer = []() -> CProduct* {
        for (CProduct* product : SystemProducts())
            if (product->GetProductType() == CProductType::Find("CDP10"))
                return product;
        return nullptr;
    };
    CProduct* player = findPlayer();
    ASSERT_NE(player, nullptr);
    const int source = GetSourceIndex(player);
    ASSERT_NE(source, kNoSourceKey);
    // The cells that select the player's source, as the product holds them.
    const auto playerCells = [&hovanKeys, source] {
        std::vector<int> cells;
        for (int row = 0; row < hovanKeys()->GetRowCount(); ++row)
            for (int cell = 0; cell < CSoftButtons::kCellsPerRow; ++cell)
                if (hovanKeys()->GetKey(row, cell).source == source)
                    cells.push_back(row * CSoftButtons::kCellsPerRow + cell);
        return cells;
    };
    const std::vector<int> keyed = playerCells();
    ASSERT_EQ(keyed.size(), 1u);
    CButtonCtrl& grid = GoTo<CButtonSplitter>([](CButtonSplitter& view) {
                            return view.GetOwner() == SystemProducts().front();
                        }).GetGrid();
    const CButtonCell* shown = grid.GetCell(keyed.front() % CSoftButtons::kCellsPerRow,
                                            keyed.front() / CSoftButtons::kCellsPerRow);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->GetKey(), nullptr);

    GoToPage([this](CPropertyPageInfo& page) { return &page == &ProductsPart().GetPage(); });
    QWidget* window = Canvas().GetProductWindow(player);
    ASSERT_NE(window, nullptr);
    Road::ChooseFromMenu(*window, window->rect().center(), QStringLiteral("&Delete"));
    Idle();
    ASSERT_EQ(findPlayer(), nullptr) << ::testing::PrintToString(TakeAsked());
    EXPECT_EQ(playerCells(), std::vector<int>{}) << "after the idle passes";

    const fs::path file = sandbox / "dropped.ovl";
    AnswerFileName(file);
    ClickMenu("FileMenu", "Save &As...");
    EXPECT_EQ(playerCells(), std::vector<int>{}) << "after the save";
    AnswerFileName(file);
    ClickMenu("FileMenu", "&Open...");
    Idle();
    EXPECT_EQ(playerCells(), std::vector<int>{}) << "opened again";
}

// A product's properties sheet has only Close: a legend typed on its
// Identification page is kept when the sheet is closed with Escape or with
// its close box, as Close keeps it.
TEST_F(RoadNothingLost, ALegendTypedInThePropertiesIsKeptByEscapeAndTheCloseBox)
{
    StartWithATavinAndAnLR15();
    ASSERT_FALSE(HasFatalFailure());
    CProduct* player = nullptr;
    for (CProduct* product : SystemProducts())
        if (product->GetProductType() == CProductType::Find("LR15"))
            player = product;
    ASSERT_NE(player, nullptr);
    const int key = player->GetSourceIndex();
    ASSERT_NE(key, kNoSourceKey);
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "the close box" : "Escape");
        const QString typed = closeBox ? QStringLiteral("Disk") : QStringLiteral("Disc");
        bool typedIn = false;
        OnDialog<CProductPropertiesSheet>([&](CProductPropertiesSheet& sheet) {
            for (int index = 0; index < sheet.GetPageCount(); ++index)
                if (dynamic_cast<CIdentificationPage*>(sheet.GetPage(index)))
                    sheet.SetActivePage(index);
            auto* edit = qobject_cast<QLineEdit*>(
                MFCUtil::GetDlgItem(sheet.GetActivePage(), CIdentificationPage::IDC_LEGEND));
            if (!edit || !edit->isEnabled())
                return;
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            typedIn = edit->text() == typed;
            if (closeBox)
                sheet.close();
            else
                QTest::keyClick(edit, Qt::Key_Escape);
        }, true);
        GoToPage([this](CPropertyPageInfo& page) { return &page == &ProductsPart().GetPage(); });
        QWidget* window = Canvas().GetProductWindow(player);
        ASSERT_NE(window, nullptr);
        Road::ChooseFromMenu(*window, window->rect().center(), QStringLiteral("P&roperties"));
        Idle();
        ASSERT_TRUE(typedIn);
        EXPECT_EQ(SystemSources()[static_cast<std::size_t>(key)].legend, typed.toStdString().c_str());
        EXPECT_TRUE(App().GetDocument()->IsModified());
    }
}

// Each page's change saved with Ctrl+S while the page still shows it (a
// category list, a source's input, a soft key, the bass crossover, a DSP
// preset copied and named, a loudspeaker's distance, a tuner preset), then the file opened three ways: every setting and both kinds of
// presets come back, and the Speaker distances plan has the scale it had.
TEST_F(RoadNothingLost, ValuesSavedOnTheirPagesComeBackFromTheCommandLineFileOpenAndAuto)
{
    const fs::path saved = sandbox / "pages.ovl";
    controller = std::make_unique<ControllerOnLine>("9TV40");
    Start();
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    BuildSmallSystem();
    ASSERT_FALSE(HasFatalFailure());
    constexpr int centre = 2192;
    InsertPassiveSpeakers(centre);
    AddTunerOnTheBus();
    ASSERT_FALSE(HasFatalFailure());
    AnswerFileName(saved);
    ClickMenu("FileMenu", "Save &As...");
    ASSERT_TRUE(fs::exists(saved));

    saveOnThePage = true;
    ChangeSettingsOnThePages();
    ChangeATunerPreset();
    ASSERT_FALSE(HasFatalFailure());
    const SystemImage image = CurrentSystem(true);
    const std::string presets = TunerPresetsShown(Frame().GetPages());
    const std::vector<std::string> presetNames = PresetNames();
    ASSERT_NE(std::find(presetNames.begin(), presetNames.end(), "Late film"), presetNames.end());
    const double scale = GoTo<CSpeakerDistanceSplitter>().GetPlan().GetScale();
    Quit();

    // The plan fits its loudspeakers afresh when a document opens: the same
    // scale whichever way it was opened, and near the one the saving session
    // had reached after its drag (the fit's steps are a quarter apart).
    std::optional<double> reopenedScale;
    const auto expectAsSaved = [&](const char* how) {
        SCOPED_TRACE(how);
        const SystemImage opened = CurrentSystem(true);
        EXPECT_EQ(opened.products, image.products);
        EXPECT_EQ(Differences(image, opened), std::vector<std::string>{});
        EXPECT_EQ(LostChanges(), std::vector<std::string>{});
        const double shownScale = GoTo<CSpeakerDistanceSplitter>().GetPlan().GetScale();
        EXPECT_NEAR(shownScale, scale, 0.5);
        if (!reopenedScale)
            reopenedScale = shownScale;
        EXPECT_EQ(shownScale, *reopenedScale);
        GoTo<CTunerPresetView>();
        EXPECT_EQ(TunerPresetsShown(Frame().GetPages()), presets);
        EXPECT_EQ(PresetNames(), presetNames);
        EXPECT_FALSE(App().GetDocument()->IsModified());
    };

    Start({saved.string()});
    expectAsSaved("from the command line");
    Quit();

    Start();
    AnswerFileName(saved);
    ClickMenu("FileMenu", "&Open...");
    expectAsSaved("with File > Open");
    Quit();

    Start({"-auto", saved.string()});
    Idle();
    program->app->ExitInstance();
    program.reset();
    Start({saved.string()});
    expectAsSaved("after -auto");
    Quit();
}

// A document the program saved, opened from the command line and every page
// shown in turn, property pages included: no page changes a value by being
// shown. (A page brings the products' derived settings up to date as a save
// does, so a file written elsewhere may change there; one saved here may not.)
// Leaving the Products page checks the loudspeakers' wiring, which one of the
// documents fails; the pages are shown as the page links show them.
TEST_F(RoadNothingLost, PagesShownLeaveASavedDocumentUnmodified)
{
    for (const auto& [golden, sourcesPage] :
         {std::pair{"cards-and-speakers.ovl", true}, std::pair{"system.ovl", false}}) {
        SCOPED_TRACE(golden);
        const fs::path copy = sandbox / (std::string("as-found-") + golden);
        const fs::path document = sandbox / golden;
        fs::copy_file(fs::path(DOCUMENT_GOLDEN_FOLDER) / golden, copy, fs::copy_options::overwrite_existing);
        Start({copy.string()});
        AnswerFileName(document);
        ClickMenu("FileMenu", "Save &As...");
        ASSERT_TRUE(fs::exists(document));
        Quit();
        Start({document.string()});
        if (!MFCUtil::CCommands::Instance().Action(AppCommand::PropertyPages)->isChecked())
            ClickMenu("ViewMenu", "Propert&y Pages");
        ASSERT_FALSE(App().GetDocument()->IsModified()) << ChangedItems();
        std::vector<std::string> titles;
        for (CPropertyPageInfo* page : Frame().GetPages())
            if (page->IsAvailable() && page->GetTitle() != "Finish")
                titles.emplace_back(page->GetTitle().c_str());
        EXPECT_EQ(std::find_if(titles.begin(), titles.end(),
                               [](const std::string& title) { return title.ends_with(" sources"); }) !=
                      titles.end(),
                  sourcesPage)
            << ::testing::PrintToString(titles);
        for (const std::string& title : titles) {
            const std::vector<CPropertyPageInfo*>& pages = Frame().GetPages();
            const auto page = std::find_if(pages.begin(), pages.end(),
                                           [&](CPropertyPageInfo* each) { return each->GetTitle() == title.c_str(); });
            ASSERT_NE(page, pages.end()) << title;
            ASSERT_TRUE(Frame().ShowPage(*page, true)) << title;
            Idle();
            EXPECT_FALSE(App().GetDocument()->IsModified()) << "shown: " << title << "\n" << ChangedItems();
            if (App().GetDocument()->IsModified())
                break;
        }
        App().GetDocument()->SetModifiedFlag(false);
        Quit();
    }
}

}  // namespace
}  // namespace Road

