/*
 * Runs the whole program inside the test process and works it through its own widgets, then
 * reduces the resulting system to strings that can be compared. SetUp points ports, data folder
 * and responder at the sandbox, Start builds the application, and the click and drag helpers need
 * the window that Start leaves. Answers are laid down before the click that needs them: OnDialog,
 * OnMessage and AnswerFileName fill tables which AnswerAsScripted reads while the program is
 * asking. Systems are compared in memory through CurrentSystem, or as text through Digest and
 * ParseDigest. Quit or TearDown ends the program, and TearDown then drops the clock before the
 * controller it came from.
 */
#include "RoadFixture.h"

#include "products/RoomCorrectionImage.h"

#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "app/StartOptions.h"
#include "comms/OrletFile.h"
#include "document/ConfigDoc.h"
#include "foundation/Settings.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/products/ProductType.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/products/SoftButtons.h"
#include "platform/SerialPortNames.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductView.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/productspage/WndProduct.h"
#include "ui/productspage/insert/ConfigurationDialogs.h"
#include "ui/productspage/insert/InsertSourceDialog.h"
#include "ui/productspage/insert/InsertSpeakerDialog.h"
#include "app/AppCommands.h"
#include "ui/productspage/insert/TypeChooserDialogs.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "uiframework/dialogs/PropertySheet.h"
#include "model/system/Connection.h"
#include "ui/operations/OrletDialog.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "uiframework/app/Commands.h"
#include "support/StopMoment.h"
#include "uicheck/WaitUntil.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/status/StatusListBox.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QAbstractButton>
#include <QAction>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace Road {

namespace {

// The port the controller stands on: its device is the first USB adapter.
constexpr const char* kPort = "COM9";

}  // namespace

// Visits the item tree and stores the bits of each item under its path. A product without a root
// item gives an empty map. Items that lie in another product's image are left out, as are items
// that are not writable when userOnly is set.
std::map<std::string, std::string> ProductSettings(CProduct& product, bool userOnly)
{
    std::map<std::string, std::string> settings;
    const Util::Buffer& image = product.GetImage();
    if (!product.GetRootItem())
        return settings;
    // A soft key's items move within their row as the keys before them
    // change size: the keys are compared by what they do instead.
    auto* softKeys = dynamic_cast<CSoftButtons*>(&product);
    // The path part under which the items of the soft key cells stand. It serves twice: to leave
    // those items out of the walk, and as the key prefix of the entries that replace them.
    const std::string movingCells = std::string(product.GetRootItem()->GetName().c_str()) + "\\Buttons\\Row info\\";
    product.GetRootItem()->VisitWith([&](CItem* item) {
        if (item->GetImage() != &product.GetImage() || (userOnly && !item->IsWritable()))
            return true;
        if (softKeys && std::string(item->GetPath().c_str()).find(movingCells) != std::string::npos)
            return true;
        std::string bits;
        // An item may be spread over several addresses, and their bits are joined in address
        // order, lowest bit first. Byte 2, bit 3, length 4 starts at bit 19 and reads bits 19 to
        // 22, which are bits 3 to 6 of image byte 2; a value of 5 there gives "1010". Bits past
        // the end of the image are dropped.
        for (int index = 0; index < item->GetAddressCount(); ++index) {
            const CItem::Address address = item->GetAddress(index);
            const std::int64_t first = std::int64_t{address.byte} * 8 + address.bit;
            for (std::int64_t bit = first; bit < first + address.length && bit / 8 < std::int64_t(image.size()); ++bit)
                bits += (image[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1 ? '1' : '0';
        }
        // An item with no bits inside the image gets no entry at all, so it cannot be mistaken for
        // one whose value is empty.
        if (!bits.empty())
            settings[item->GetPath().c_str()] = bits;
        return true;
    });
    // Rows and cells count from 0 in the product but from 1 in the key: row 0, cell 2 is stored
    // under "1.3". Source 1 and command 53 with the text "CD" give the value "1/53 CD". These
    // entries are added whatever userOnly says.
    for (int row = 0; softKeys && row < softKeys->GetRowCount(); ++row)
        for (int cell = 0; cell < CSoftButtons::kCellsPerRow; ++cell) {
            const CSoftButtons::Key key = softKeys->GetKey(row, cell);
            settings[movingCells + std::to_string(row + 1) + "." + std::to_string(cell + 1)] =
                std::to_string(key.source) + "/" + std::to_string(key.command) + " " +
                softKeys->GetKeyText(row, cell).c_str();
        }
    return settings;
}

// Gathers products, links and settings from the open document. The loudspeakers add products and
// links but no settings.
SystemImage CurrentSystem(bool userOnly)
{
    SystemImage image;
    for (CProduct* product : SystemProducts()) {
        image.products.push_back(std::string(product->GetProductType()->GetCode()) + " " +
                                 product->GetDefaultName().c_str());
        for (CConnection* connector : product->GetConnections())
            for (CConnection* peer : connector->GetConnections())
                image.links.push_back(std::string(connector->GetFullName(true).c_str()) + " -> " +
                                      peer->GetFullName(true).c_str());
        // A map's merge leaves a key that is already there untouched, so when two products share
        // an item path the value of the one that comes first in SystemProducts() stays.
        image.settings.merge(ProductSettings(*product, userOnly));
    }
    // The loudspeakers, by their places, with their links.
    for (std::size_t place = 0; place < SpeakerTable().size(); ++place)
        for (CProduct* speaker : SpeakerTable()[place])
            if (speaker) {
                // A loudspeaker in the second column of its place is marked: place 3 gives "name
                // at 3" for the first column and "name at 3 (sub)" for the second.
                image.products.push_back(Util::String::Format("%s at %d%s", speaker->GetDefaultName().c_str(),
                                                              static_cast<int>(place),
                                                              speaker == SpeakerTable()[place][1] ? " (sub)" : "")
                                             .c_str());
                for (CConnection* connector : speaker->GetConnections())
                    for (CConnection* peer : connector->GetConnections())
                        image.links.push_back(std::string(connector->GetFullName(true).c_str()) + " -> " +
                                              peer->GetFullName(true).c_str());
            }
    // Images are compared element by element, so both lists are sorted to keep the order of
    // insertion from making equal systems differ. The settings are ordered by their map.
    std::sort(image.products.begin(), image.products.end());
    std::sort(image.links.begin(), image.links.end());
    return image;
}

// Gives the settings as a count only, so two images with the same description may still hold
// different values.
std::string Describe(const SystemImage& image)
{
    std::ostringstream text;
    for (const std::string& product : image.products)
        text << "product " << product << "\n";
    for (const std::string& link : image.links)
        text << "link " << link << "\n";
    text << image.settings.size() << " settings\n";
    return text.str();
}

// Looks only at paths that both images have. A setting missing on one side, or a different product
// or link, is not reported, so an empty result does not mean that the images are equal; operator==
// tells that.
std::vector<std::string> Differences(const SystemImage& left, const SystemImage& right)
{
    std::vector<std::string> differing;
    for (const auto& [path, bits] : left.settings)
        if (const auto other = right.settings.find(path); other != right.settings.end() && other->second != bits)
            differing.push_back(path + ": " + bits + " / " + other->second);
    return differing;
}

// Follows Next() from the root item until it returns null. The result is empty when no item is
// modified.
std::string ChangedItems()
{
    std::string changed;
    for (CItem* item = CItem::GetRoot(); item; item = item->Next())
        if (item->IsModified())
            changed += std::string(item->GetPath().c_str()) + "\n";
    return changed;
}

// Writes one record a line, each opened by its kind and a space, which is what ParseDigest sorts
// them by. A new kind of line needs no change there: it ends up among the other lines.
std::string Digest(CConfigApp& app)
{
    const SystemImage image = CurrentSystem(true);
    std::ostringstream text;
    for (const std::string& product : image.products)
        text << "product " << product << "\n";
    for (const std::string& link : image.links)
        text << "link " << link << "\n";
    for (CPropertyPageInfo* page : app.GetMainFrame()->GetPages())
        text << "page " << page->GetTitle().c_str() << "\n";
    for (const std::string& line : RoomCorrectionLines())
        text << "room " << line << "\n";
    for (const auto& [path, bits] : image.settings)
        text << "setting " << path << "=" << bits << "\n";
    return text.str();
}

// The reverse of Digest. Page and room lines go to rest, which is added to and not cleared first.
SystemImage ParseDigest(const std::string& digest, std::vector<std::string>& rest)
{
    SystemImage image;
    std::istringstream lines(digest);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("product ", 0) == 0)
            image.products.push_back(line.substr(8));
        else if (line.rfind("link ", 0) == 0)
            image.links.push_back(line.substr(5));
        else if (line.rfind("setting ", 0) == 0 && line.find('=') != std::string::npos)
            image.settings[line.substr(8, line.find('=') - 8)] = line.substr(line.find('=') + 1);
        else
            rest.push_back(line);
    }
    return image;
}

// Notes the question before looking for an answer, so TakeAsked also shows the ones that nobody
// scripted. An empty optional leaves the question to the responder.
std::optional<MFCUtil::Answer> RoadTest::AnswerAsScripted(const MFCUtil::Question& question)
{
    // Indexed by the numeric value of the question's kind, so the order here has to follow that
    // enumeration.
    static const char* const kinds[] = {"message", "dialog", "menu", "open", "save", "folder"};
    asked.push_back(std::string(kinds[static_cast<int>(question.kind)]) + " " + question.caption.toStdString() +
                    ": " + question.text.toStdString());
    switch (question.kind) {
    case MFCUtil::Question::Kind::MessageBox:
        // The answer is called while the box is being asked and stays in the table, so it serves
        // later boxes with the same caption too.
        if (const auto answer = messageAnswers.find(question.caption); answer != messageAnswers.end())
            return MFCUtil::Answer{answer->second(question), {}, {}};
        return std::nullopt;
    case MFCUtil::Question::Kind::OpenFile:
    case MFCUtil::Question::Kind::SaveFile:
        // Open and save dialogs draw on one queue, first in, first out. The name is copied into
        // the answer before it is erased.
        if (fileNames.empty())
            return std::nullopt;
        {
            MFCUtil::Answer answer{MFCUtil::IDOK, fileNames.front(), {}};
            fileNames.erase(fileNames.begin());
            return answer;
        }
    case MFCUtil::Question::Kind::Dialog: {
        const auto found = fills.find(question.dialogClass);
        if (found == fills.end()) {
            // ADD_FAILURE marks the test as failed without leaving the function, so the dialog can
            // still be cancelled and the program goes on instead of waiting for a user.
            ADD_FAILURE() << "no answer for the dialog " << question.text.toStdString() << " ("
                          << question.caption.toStdString() << ")";
            return MFCUtil::Answer{MFCUtil::IDCANCEL, {}, {}};
        }
        // Both values are copied out first, because erasing a fill that is used once ends its
        // entry. The answer below keeps its own copy of the function for the same reason.
        std::function<void(QWidget&)> fill = found->second.fill;
        const int result = found->second.result;
        if (found->second.once)
            fills.erase(found);
        return MFCUtil::Answer{result, {}, [fill](QWidget* dialog) {
                                   if (fill)
                                       fill(*dialog);
                               }};
    }
    default:
        return std::nullopt;
    }
}

void RoadTest::SetUp()
{
    // ORVANE_SANDBOX must be set in the environment before the test runs, since a path cannot be
    // made from a null pointer.
    sandbox = std::getenv("ORVANE_SANDBOX");
    std::filesystem::create_directories(sandbox / "dev");
    std::filesystem::create_directories(sandbox / "sys");
    // The port lookup sees the sandbox's own dev and sys folders, so the ports of the machine play
    // no part. Start puts the controller's device into the first of them.
    Platform::SetSerialRoots({(sandbox / "dev").string(), (sandbox / "sys").string()});
    // The data folder holds a room-correction image that the store takes.
    TestSupport::MakeDataFolderWithRoomCorrectionImage(sandbox / "ovl");
    DefinitionFiles::SetDataFolder(sandbox / "ovl");

    MFCUtil::CResponder& responder = MFCUtil::CResponder::Instance();
    responder.Reset();
    responder.SetUnattended(true);
    // The hook keeps a pointer to this fixture and so must not outlive it; TearDown resets the
    // responder.
    responder.SetHook([this](const MFCUtil::Question& question) { return AnswerAsScripted(question); });

    // The controller's port is the only one, and the start-up scan stays off
    // so that nothing but the user talks to it.
    WinUtil::CStaticObject::SetProgramName("Configuration Program");
    WinUtil::_CStatic<bool>::Get("Options", "Check Port", true) = false;
    WinUtil::CStaticObject::SaveAll();
}

Program::~Program() = default;

// Takes things down in the order of their dependence: the application first, then the clock, which
// was made from the controller's simulated product, then the controller.
void RoadTest::TearDown()
{
    // Quit leaves program empty, so this part is for a test that ended with the program still
    // running.
    if (program && program->app) {
        program->app->ExitInstance();
        program->app.reset();
    }
    program.reset();
    // The simulated product a walk chose on the options page is the process's:
    // the next program of this process starts without one, as a new process would.
    MFCUtil::COrletFile::SetSimulation({}, 0, 0);
    clock.reset();
    controller.reset();
    MFCUtil::CResponder::Instance().Reset();
    DefinitionFiles::SetDataFolder({});
}

// Ready for use a second time after Quit: the device link is made anew and the clock of the first
// start is kept. Its assertions leave only this function, so a caller that goes on has to ask
// HasFatalFailure.
void RoadTest::Start(std::vector<std::string> arguments)
{
    if (controller) {
        const std::filesystem::path device = PortDevice();
        // create_symlink fails if the name exists, so a link left by an earlier start goes first.
        // Removing a name that is not there is no error.
        std::filesystem::remove(device);
        std::filesystem::create_symlink(controller->Path(), device);
        if (!clock)
            clock = std::make_unique<Platform::ScopedClock>(controller->Simulated().Clock());
    }
    program = std::make_unique<Program>();
    program->arguments = {"Sysloom"};
    program->arguments.insert(program->arguments.end(), arguments.begin(), arguments.end());
    std::vector<const char*> given;
    for (const std::string& argument : program->arguments)
        given.push_back(argument.c_str());
    const StartOptions options = ParseStartOptions(static_cast<int>(given.size()), given.data());
    program->arguments.clear();
    for (const Util::String& argument : RewrittenArguments(given[0], options))
        program->arguments.emplace_back(argument.c_str());
    // argv points into the strings of arguments, so that vector must not change from here on. Both
    // are declared before app in Program and are therefore destroyed after it. The closing null is
    // not counted in argc.
    for (std::string& argument : program->arguments)
        program->argv.push_back(argument.data());
    program->argv.push_back(nullptr);
    program->argc = static_cast<int>(program->arguments.size());
    program->app = std::make_unique<CConfigApp>(program->argc, program->argv.data(), options);
    program->started = program->app->InitInstance();
    ASSERT_TRUE(program->started);
    ASSERT_NE(program->app->GetMainFrame(), nullptr);
    if (controller) {
        // The link named ttyUSB0 in the sandbox has to come out as the program's port COM9;
        // otherwise the test would not be talking to the controller.
        EXPECT_EQ(program->app->GetCommPort(), kPort);
    }
    Frame().resize(1280, 860);
    QApplication::setActiveWindow(&Frame());
    Idle();
}

// No event loop is running that the Exit entry could end, so ExitInstance is called here once the
// window is gone. With program empty, TearDown has no application left to end and Start may be
// called again.
void RoadTest::Quit()
{
    ASSERT_TRUE(program && program->app);
    ClickMenu("FileMenu", "E&xit");
    EXPECT_FALSE(Frame().isVisible());
    program->app->ExitInstance();
    program->app.reset();
    program.reset();
}

std::filesystem::path RoadTest::PortDevice() const
{
    return sandbox / "dev" / "ttyUSB0";
}

// Looks for a file exactly two levels below a folder named "simulation": simulation/a/b counts,
// while simulation/b and simulation/a/c/b do not.
bool RoadTest::SimulatedMemoryWritten() const
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox))
        if (entry.path().parent_path().parent_path().filename() == "simulation" && entry.is_regular_file())
            return true;
    return false;
}

// Valid only between Start and Quit, since program and its application are used without a check.
// The accessors below build on it.
CMainFrame& RoadTest::Frame() const
{
    return *program->app->GetMainFrame();
}

CProductsPagePart& RoadTest::ProductsPart() const
{
    return dynamic_cast<CProductsPagePart&>(Frame().GetProductsPart());
}

CProductCtrl& RoadTest::Canvas() const
{
    return ProductsPart().GetCanvas();
}

CResourceBar& RoadTest::Bar() const
{
    return ProductsPart().GetView().GetResourceBar();
}

void RoadTest::ExpectFocusOnANamedControl(const char* when)
{
    // The desktop activates the window that is left when a question closes;
    // the test's display does not.
    if (!QApplication::activeWindow())
        QApplication::setActiveWindow(&Frame());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && focus != &Frame() && focus->window() == &Frame() && focus->isVisible())
        << when << ": " << (focus ? focus->metaObject()->className() : "no focus");
    // Asks for the name a screen reader would get. A name made of blanks is trimmed to nothing and
    // counts as none.
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(focus);
    EXPECT_TRUE(node && !node->text(QAccessible::Name).trimmed().isEmpty())
        << when << ": the focus is on an unnamed " << focus->metaObject()->className() << " \""
        << focus->objectName().toStdString() << "\"";
}

// Stands in for the event loop, which does not run here: waiting events are handled, the idle
// update is called by hand, and a second pass delivers what the update posted. Without a main
// window only the events are handled.
void RoadTest::Idle()
{
    QApplication::processEvents();
    if (program && program->app && program->app->GetMainFrame())
        Frame().OnIdleUpdate();
    QApplication::processEvents();
}

// The entry's handler runs inside the mouse click, and so does a modal dialog it opens. The
// answers must therefore be in place before this is called.
void RoadTest::ClickMenu(const char* menuName, const QString& entry)
{
    QMenuBar* bar = Frame().menuBar();
    auto* menu = Frame().findChild<QMenu*>(QString::fromLatin1(menuName));
    ASSERT_NE(menu, nullptr) << menuName;
    QApplication::setActiveWindow(&Frame());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(menu->isVisible()) << menuName;
    QAction* item = nullptr;
    // The text is compared up to the tab that parts it from its shortcut, with the ampersand
    // included: "E&xit\tAlt+F4" matches "E&xit" but not "Exit".
    for (QAction* action : menu->actions())
        if (action->text().section(QLatin1Char('\t'), 0, 0) == entry)
            item = action;
    ASSERT_NE(item, nullptr) << entry.toStdString();
    EXPECT_TRUE(item->isEnabled()) << entry.toStdString() << " focus "
                                   << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
                                   << " active " << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    if (item) {
        QSignalSpy taken(item, &QAction::triggered);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        EXPECT_EQ(taken.count(), 1) << "the menu entry " << entry.toStdString() << " did not take";
    }
    // A click that did not take would leave the menu open over the window and in the way of the
    // next step.
    menu->hide();
    Idle();
}

// Fails when the command has no button on the toolbar or the button is disabled. As with a menu
// entry, dialogs opened by the command run inside the click.
void RoadTest::ClickTool(int command)
{
    QToolBar* tools = Frame().GetToolBar();
    QAction* action = MFCUtil::CCommands::Instance().Action(command);
    QWidget* button = tools->widgetForAction(action);
    ASSERT_NE(button, nullptr) << command;
    ASSERT_TRUE(button->isEnabled()) << command;
    QSignalSpy taken(action, &QAction::triggered);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(taken.count(), 1) << "the tool " << command << " did not take";
    Idle();
}

// Compares the type objects by address and returns the first match, or -1 when the palette does
// not list the type.
int RoadTest::FindRow(CProductPalette& palette, const CProductType* type)
{
    for (int row = 0; row < palette.GetRowCount(); ++row)
        if (palette.GetRowType(row) == type)
            return row;
    return -1;
}

// The point is in the diagram's coordinates. The palette is selected first, and the events let
// through, so that its rows are laid out when the cell's rectangle is asked for.
void RoadTest::DragRow(CProductPalette& palette, int row, QPoint to)
{
    Bar().SelectPalette(&palette);
    QApplication::processEvents();
    QTest::mousePress(palette.viewport(), Qt::LeftButton, {}, palette.GetCellRect(row, 0).center());
    // The pointer arrives in two moves, so the drag is already over the diagram before it reaches
    // the point of the drop: for (200, 100) it comes by way of (188, 88).
    QTest::mouseMove(&Canvas(), to - QPoint(12, 12));
    QTest::mouseMove(&Canvas(), to);
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, to);
    Idle();
}

void RoadTest::InsertFrontPair()
{
    InsertPassiveSpeakers(kFrontPair);
}

void RoadTest::InsertPassiveSpeakers(int place)
{
    InsertSpeakers(place, QStringLiteral("Analogue [passive]"));
}

// Sets the answers for both dialogs and only then opens the first from the menu. The place is also
// the control id of the radio button that is clicked.
void RoadTest::InsertSpeakers(int place, const QString& typeName)
{
    OnDialog<CInsertSpeakerDialog>([place, typeName](QWidget& dialog) {
        auto* types = qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(&dialog, CInsertSpeakerDialog::IDC_TYPE));
        ASSERT_NE(types, nullptr);
        // The type chosen with the keys.
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Home);
        // The number of steps is limited by the number of entries, so an unknown type name ends
        // the loop and fails the assertion after it. That assertion leaves only this function,
        // before OK is clicked.
        for (int step = 0; step < types->count() && types->currentText() != typeName; ++step)
            QTest::keyClick(types, Qt::Key_Down);
        ASSERT_EQ(types->currentText(), typeName);
        Click(qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(&dialog, place)));
        ClickId(dialog, MFCUtil::IDOK);
    }, true);
    // Passive loudspeakers get the first amplifier offered, connected by the
    // program; active ones need none, and the answer is left unused.
    OnDialog<CInsertAmplifierDialog>([](QWidget& dialog) { ClickId(dialog, MFCUtil::IDOK); }, true);
    ClickMenu("InsertMenu", "Spea&ker...");
}

// Defined here because the header does not know the dialog's class, yet uses the first of them as
// a default argument.
const int RoadTest::kDigitalTheatre = CInsertTavinDialog::DigitalTheatre;
const int RoadTest::kAnalogueTheatre = CInsertTavinDialog::AnalogueTheatre;

void RoadTest::BuildSmallSystem(int tavinCards)
{
    PlaceControllerAndPlayer(tavinCards);
    // An assertion that fails in a helper returns from that helper only, so the failure is asked
    // for here before building on a half-made system.
    if (::testing::Test::HasFatalFailure())
        return;
    InsertFrontPair();
    if (controller)
        TellControllerItsCards();
}

// Takes the first of SystemProducts() as the diagram's controller, so that product must have been
// placed and a controller must be on the line.
void RoadTest::TellControllerItsCards()
{
    controller->SetCardsOf(*SystemProducts().front());
}

void RoadTest::StartWithTheReadmesSystem()
{
    // The controller has to exist before Start, which links its device into the sandbox and takes
    // over its clock only if there is one.
    controller = std::make_unique<ControllerOnLine>("9TV40");
    Start();
    if (!::testing::Test::HasFatalFailure())
        BuildSmallSystem(kDigitalTheatre);
}

// Sets the cards to be chosen for the Insert Tavin dialog, then leaves the dragging to the
// overload that takes a product code.
void RoadTest::PlaceControllerAndPlayer(int tavinCards)
{
    OnDialog<CInsertTavinDialog>([tavinCards](CInsertTavinDialog& dialog) {
        Click(dialog.GetChoiceButton(tavinCards));
        ClickId(dialog, MFCUtil::IDOK);
    }, true);
    PlaceControllerAndPlayer("9TV40");
}

// Expects an empty diagram, as the count at the end must be exactly two. The wizard's answers come
// first because dropping a product may open it.
void RoadTest::PlaceControllerAndPlayer(const char* controllerCode)
{
    FinishWizardsEarly();
    if (Frame().GetCurrentPage() != &ProductsPart().GetPage())
        ClickTool(AppCommand::NextPage);
    // Measured once, before either drop. A box from 100 to 500 across with its top at 50 puts the
    // controller at (300, 110); the player goes 40 in from the left and 60 above the bottom, clear
    // of it.
    const Diagram::Box equipment = Canvas().GetEquipmentRect();
    DragRow(Bar().GetControllerPalette(), FindRow(Bar().GetControllerPalette(), CProductType::Find(controllerCode)),
            QPoint((equipment.left + equipment.right) / 2, equipment.top + 60));
    DragRow(Bar().GetSourcePalette(), FindRow(Bar().GetSourcePalette(), CProductType::Find("CDP10")),
            QPoint(equipment.left + 40, equipment.bottom - 60));
    ASSERT_EQ(SystemProducts().size(), 2u) << ::testing::PrintToString(asked);
}

// These answers last for the rest of the test and replace what was set for the same classes
// before, including answers meant for one use. The speaker and amplifier dialogs are not among
// them; InsertSpeakers answers those.
void RoadTest::AcceptInsertionDialogs()
{
    for (const QMetaObject* dialog :
         {&CInsertTavinDialog::staticMetaObject, &CInsertKalvoDialog::staticMetaObject,
          &CInsertFalvoDialog::staticMetaObject, &CInsertIstrelDialog::staticMetaObject,
          &CInsertHovanUSBDialog::staticMetaObject, &CInsertHovanDialog::staticMetaObject,
          &CInsertSourceDialog::staticMetaObject})
        OnDialog(*dialog, [](QWidget& shown) { ClickId(shown, MFCUtil::IDOK); });
}

void RoadTest::FinishWizardsEarly()
{
    OnMessage("No Connections Made", MFCUtil::IDYES);
    OnDialog<CConnectSheet>([](CConnectSheet& sheet) { FinishWizard(sheet); });
}

// The press is given in the coordinates of the source's window, the moves and the release in those
// of the target's. Both products must have a window on the diagram.
void RoadTest::DragConnector(CConnection* from, CConnection* to)
{
    CWndProduct* source = Canvas().GetProductWindow(from->GetProduct());
    CWndProduct* target = Canvas().GetProductWindow(to->GetProduct());
    ASSERT_TRUE(source && target);
    const QPoint start = source->GetConnectorRect(from).center();
    const QPoint end = target->GetConnectorRect(to).center();
    QTest::mousePress(source, Qt::LeftButton, {}, start);
    // One pixel off first, so that the move to the connector's centre is a real change of
    // position.
    QTest::mouseMove(target, end + QPoint(0, 1));
    QTest::mouseMove(target, end);
    QTest::mouseRelease(target, Qt::LeftButton, {}, end);
    Idle();
}

// A lasting fill clears what was set for the class, while one for a single use is added beside the
// others. That is why the table is a multimap.
void RoadTest::OnDialog(const QMetaObject& dialogClass, std::function<void(QWidget&)> fill, bool once, int result)
{
    if (!once)
        fills.erase(&dialogClass);
    fills.emplace(&dialogClass, Fill{std::move(fill), once, result});
}

// BeforeStart gets the dialog while it is still idle. The click on Start only sets the run going;
// Finish waits for its end.
RoadTest::Operation RoadTest::RunOperation(QWidget& dialog)
{
    BeforeStart(dynamic_cast<COrletDialog&>(dialog));
    ClickId(dialog, MFCUtil::CAsyncOpDialog::IDC_START);
    return Finish(dialog);
}

RoadTest::Operation RoadTest::Finish(QWidget& dialog)
{
    auto& operation = dynamic_cast<COrletDialog&>(dialog);
    // Waits up to 120 seconds for the run to end and its worker to be gone. A timeout is noted as
    // a failure, and the outcome is collected all the same.
    EXPECT_TRUE(UiCheck::WaitUntil([&] { return !operation.IsRunning() && !operation.HasWorker(); }, 120000));
    Operation outcome;
    outcome.completedRuns = operation.GetCompletedRuns();
    // The lines are copied while the dialog is still open. Without a status pane the status stays
    // empty.
    if (const MFCUtil::CScrollableStatic* pane = operation.GetStatusPane()) {
        const MFCUtil::CStatusListBox& list = pane->GetStatusList();
        for (int index = 0; index < list.GetLineCount(); ++index)
            outcome.status.push_back(list.GetLine(index).text.c_str());
    }
    operations.push_back(outcome);
    // The dialog may have closed itself at the end of its run.
    if (dialog.isVisible())
        QTest::keyClick(&dialog, Qt::Key_Escape);
    return outcome;
}

// Differs from RunOperation in that BeforeStart is not called, so whatever the dialog needs must
// be set beforehand.
RoadTest::Operation RoadTest::RunStopped(QWidget& dialog, TestSupport::StopMoment& moment)
{
    ClickId(dialog, MFCUtil::CAsyncOpDialog::IDC_START);
    moment.Stop(dynamic_cast<COrletDialog&>(dialog));
    return Finish(dialog);
}

// A later answer for the same caption replaces the earlier one.
void RoadTest::OnMessage(const QString& caption, int answer)
{
    messageAnswers[caption] = [answer](const MFCUtil::Question&) { return answer; };
}

void RoadTest::OnMessage(const QString& caption, std::function<int(const MFCUtil::Question&)> answer)
{
    messageAnswers[caption] = std::move(answer);
}

// The swap empties the list, so the next call returns only the questions asked after this one.
std::vector<std::string> RoadTest::TakeAsked()
{
    std::vector<std::string> taken;
    taken.swap(asked);
    return taken;
}

void RoadTest::AnswerFileName(const std::filesystem::path& name)
{
    fileNames.push_back(QString::fromStdString(name.string()));
}

// Fails on a null button, which is also what a control id that is missing or belongs to no button
// turns into on its way through ClickId.
void RoadTest::Click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    // Read before the click, since the click may close the dialog and destroy the button while the
    // messages below still need the text.
    const std::string name = button->text().toStdString();
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
    // A check box or radio button takes a click on its indicator or its text
    // only, not on the rest of its width: the user clicks the indicator.
    QPoint at = button->rect().center();
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    if (radio || qobject_cast<QCheckBox*>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        at = button->style()
                 ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button)
                 .center();
    }
    // Becomes null if the click destroys the button, so that the check at the end is skipped then.
    // The spy holds its own count and can still be asked.
    const QPointer<QAbstractButton> clicked = button;
    QSignalSpy taken(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
    EXPECT_EQ(taken.count(), 1) << "the click on \"" << name << "\" did not take";
    // A radio button must be on after a click. A check box may go either way, so only its signal
    // is checked.
    if (radio && clicked) {
        EXPECT_TRUE(clicked->isChecked()) << name;
    }
}

void RoadTest::FinishWizard(CConnectSheet& sheet)
{
    // If Finish is first offered on the second page, the first round clicks Next, the second
    // breaks off, and Finish is clicked. The page count limits the rounds, so a wizard that never
    // offers it fails in the last Click instead of looping.
    for (int page = 0; page < sheet.GetPageCount(); ++page) {
        QAbstractButton* finish = sheet.GetWizardButton(MFCUtil::ID_WIZFINISH);
        if (finish->isVisible() && finish->isEnabled())
            break;
        Click(sheet.GetWizardButton(MFCUtil::ID_WIZNEXT));
    }
    Click(sheet.GetWizardButton(MFCUtil::ID_WIZFINISH));
}

void RoadTest::ClickId(QWidget& dialog, int id)
{
    Click(qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(&dialog, id)));
}

}  // namespace Road
