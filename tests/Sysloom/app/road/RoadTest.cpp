// The main road, walked as a user walks it, once with a Tavin and once with
// a Hovan: the start page, the Products page built by dragging from the
// resource bar with the insert dialogs and the connection wizard answered, a
// link dragged, the store into the controller on its serial port and the
// memory read back, a fetch into an empty document that rebuilds the system
// from the copy the controller keeps, Save As, quit, a second start with the
// file, and every page printed into a PDF.

#include "RoadSteps.h"

#include "app/AppCommands.h"
#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "app/PrintAllView.h"
#include "document/ConfigDoc.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "ui/operations/FetchDialog.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/productspage/insert/ConfigurationDialogs.h"
#include "ui/productspage/insert/InsertCardDialogs.h"
#include "ui/productspage/insert/InsertSourceDialog.h"
#include "ui/productspage/insert/InsertSpeakerDialog.h"
#include "ui/productspage/insert/TypeChooserDialogs.h"
#include "ui/productspage/wizard/ConnectPages.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "support/TestFiles.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/printing/PrintView.h"
#include "uiframework/core/WindowUtil.h"
#include "uicheck/AccessibleWalk.h"
#include "uicheck/PdfWords.h"

#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace Road {
namespace {

// The controller a road is walked with: its model (as it answers "ID" and as
// the catalogue codes it), the resource bar's row dropped for it (a family's
// row asks for the model) and how its configuration dialog is answered.
struct Scenario {
    const char* name;
    const char* identity;
    const char* rowCode;
    std::function<void(QWidget&)> configure;
    const QMetaObject* configurationDialog;
    // A tuner preamplifier stands beside the controller on the control bus.
    bool withTuner = false;
};

// Picks the entry of the type list that names the model, with the keys.
void PickModel(QWidget& dialog, const char* code)
{
    QComboBox* types = dynamic_cast<CInsertTypeDialog&>(dialog).GetTypeCombo();
    ASSERT_NE(types, nullptr);
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Home);
    for (int step = 0; step < types->count() && !types->currentText().contains(QLatin1String(code)); ++step)
        QTest::keyClick(types, Qt::Key_Down);
    ASSERT_TRUE(types->currentText().contains(QLatin1String(code))) << code;
    RoadTest::ClickId(dialog, MFCUtil::IDOK);
}

class RoadWalk : public RoadSteps {
protected:
    // The dialogs every insertion meets.
    void AnswerInsertions(const Scenario& scenario)
    {
        OnDialog(*scenario.configurationDialog, scenario.configure, true);
        // The wizard connects each new product by the maker's defaults; a
        // product the controller has none for is connected by hand.
        OnDialog<CConnectSheet>([](CConnectSheet& sheet) { AnswerWizard(sheet); });
    }

    // Finish where the wizard offers it at once. Otherwise the controller is
    // chosen on the product page, and on the connectors page the first
    // output offered goes to the first free input that takes it, with the
    // keys, before Connect and Finish.
    static void AnswerWizard(CConnectSheet& sheet)
    {
        QAbstractButton* finish = sheet.GetWizardButton(MFCUtil::ID_WIZFINISH);
        if (finish && finish->isVisible() && finish->isEnabled()) {
            Click(finish);
            return;
        }
        if (auto* page = dynamic_cast<CConnectChooseProductPage*>(sheet.GetActivePage())) {
            const QString controllerEntry = QString::fromLatin1(SystemProducts().front()->GetDescription().c_str());
            ASSERT_TRUE(Choose(*page->GetProductList(), [&](QComboBox& list) {
                return list.currentText() == controllerEntry;
            }));
            Click(sheet.GetWizardButton(MFCUtil::ID_WIZNEXT));
        }
        auto* page = dynamic_cast<CConnectChooseConnectorsPage*>(sheet.GetActivePage());
        ASSERT_NE(page, nullptr);
        ASSERT_GT(page->GetFromList()->count(), 0);
        ASSERT_TRUE(Choose(*page->GetToList(), [&](QComboBox&) {
            CConnection* input = page->GetChosenTo();
            return input && !input->IsConnected();
        })) << page->GetFromList()->currentText().toStdString();
        CConnection* output = page->GetChosenFrom();
        CConnection* input = page->GetChosenTo();
        ClickId(*page, CConnectChooseConnectorsPage::IDC_CONNECT);
        EXPECT_TRUE(output && output->IsConnectedTo(input));
        Click(sheet.GetWizardButton(MFCUtil::ID_WIZFINISH));
    }

    // Steps through the list with the keys until the entry is the one wanted.
    static bool Choose(QComboBox& list, const std::function<bool(QComboBox&)>& wanted)
    {
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Home);
        for (int step = 0; step < list.count() && !wanted(list); ++step)
            QTest::keyClick(&list, Qt::Key_Down);
        return wanted(list);
    }

    // What the program asked at each step, shown when the road fails.
    void Log(const char* step)
    {
        for (const std::string& question : TakeAsked())
            journal += std::string(step) + ": " + question + "\n";
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cout << "The program asked:\n" << journal;
        RoadSteps::TearDown();
    }
    std::string journal;

    // Steps 1 and 2: the start page, Next, and the system on the diagram.
    void BuildSystem(const Scenario& scenario)
    {
        ASSERT_EQ(Frame().GetCurrentPage()->GetTitle(), "Start");
        ClickTool(AppCommand::NextPage);
        ASSERT_EQ(Frame().GetCurrentPage(), &ProductsPart().GetPage());

        const Diagram::Box equipment = Canvas().GetEquipmentRect();
        const QPoint controllerPlace((equipment.left + equipment.right) / 2, equipment.top + 60);
        const int controllerRow = FindRow(Bar().GetControllerPalette(), CProductType::Find(scenario.rowCode));
        ASSERT_GE(controllerRow, 0) << scenario.rowCode;
        DragRow(Bar().GetControllerPalette(), controllerRow, controllerPlace);
        Log("controller");
        ASSERT_EQ(SystemProducts().size(), 1u);
        CProduct* controllerProduct = SystemProducts().front();
        ASSERT_EQ(controllerProduct->GetProductType(), CProductType::Find(scenario.identity));

        // One of the maker's sources, dragged.
        CProductPalette& sources = Bar().GetSourcePalette();
        const int playerRow = FindRow(sources, CProductType::Find("CDP10"));
        ASSERT_GE(playerRow, 0);
        DragRow(sources, playerRow, QPoint(equipment.left + 40, equipment.bottom - 60));
        Log("player");
        ASSERT_EQ(SystemProducts().size(), 2u);

        // A source of another make, from the Insert menu's dialog.
        OnDialog<CInsertSourceDialog>([](QWidget& dialog) {
            auto* templates = qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(&dialog, CInsertSourceDialog::IDC_TEMPLATE));
            ASSERT_NE(templates, nullptr);
            templates->setFocus();
            QTest::keyClick(templates, Qt::Key_Down);
            ClickId(dialog, MFCUtil::IDOK);
        }, true);
        ClickMenu("InsertMenu", "O&ther Source...");
        Log("generic");
        ASSERT_EQ(SystemProducts().size(), 3u);

        // An amplifier.
        CProductPalette& amplifiers = Bar().GetAmplifierPalette();
        ASSERT_GT(amplifiers.GetRowCount(), 0);
        DragRow(amplifiers, 0, QPoint(equipment.right - 60, equipment.bottom - 40));
        Log("amplifier");
        ASSERT_EQ(SystemProducts().size(), 4u);

        // The loudspeakers from the Insert menu: the front pair of the first
        // type offered, and the centre of that type too (the first type
        // offered for the centre may need an amplifier the system lacks); an
        // output card is added where the loudspeakers need one.
        OnDialog<CInsertCardDialog>([](QWidget& dialog) { ClickId(dialog, MFCUtil::IDOK); });
        auto frontType = std::make_shared<QString>();
        for (const int radio : {2190, 2192}) {
            OnDialog<CInsertSpeakerDialog>([radio, frontType](QWidget& dialog) {
                // The first type whose place is offered; no subwoofer (the
                // width choice shows while a subwoofer type is chosen).
                auto* types = qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(&dialog, CInsertSpeakerDialog::IDC_TYPE));
                QWidget* wide = MFCUtil::GetDlgItem(&dialog, CInsertSpeakerDialog::IDC_WIDE);
                QWidget* place = MFCUtil::GetDlgItem(&dialog, radio);
                ASSERT_TRUE(types && wide && place);
                const auto fits = [&] {
                    return !wide->isVisible() && place->isVisible() && place->isEnabled() &&
                           (frontType->isEmpty() || types->currentText() == *frontType);
                };
                types->setFocus();
                QTest::keyClick(types, Qt::Key_Home);
                for (int step = 0; step < types->count() && !fits(); ++step)
                    QTest::keyClick(types, Qt::Key_Down);
                ASSERT_TRUE(fits()) << radio << " " << frontType->toStdString();
                *frontType = types->currentText();
                Click(qobject_cast<QAbstractButton*>(place));
                ClickId(dialog, MFCUtil::IDOK);
            }, true);
            ClickMenu("InsertMenu", "Spea&ker...");
            Log("speaker");
        }
        int loudspeakers = 0;
        int subwoofers = 0;
        for (const auto& place : SpeakerTable())
            for (const CProduct* speaker : place)
                if (speaker)
                    ++(static_cast<const CSpeaker*>(speaker)->IsSubwoofer() ? subwoofers : loudspeakers);
        EXPECT_EQ(loudspeakers, 3);
        EXPECT_EQ(subwoofers, 0);

        // One more link, dragged from the player to a free input.
        CProduct* player = SystemProducts()[1];
        CConnection* output = nullptr;
        CConnection* input = nullptr;
        for (CConnection* c : player->GetConnections())
            for (CConnection* in : controllerProduct->GetConnections())
                if (!output && c->IsOutput() && !c->IsComms() && !c->IsConnected() && c->IsShownInDiagram() &&
                    in->IsInput() && !in->IsOutput() && !in->IsConnected() && in->IsShownInDiagram() &&
                    c->IsCompatibleWith(in)) {
                    output = c;
                    input = in;
                }
        ASSERT_NE(output, nullptr);
        DragConnector(output, input);
        Log("link");
        EXPECT_TRUE(output->IsConnectedTo(input));
    }

    // Step 7: the store into every product on the control bus, its
    // follow-up questions, and each product's memory read back item by item
    // against its settings image.
    void Store()
    {
        StoreToEveryProduct();
        Log("store");
    }

    // Step 3, in an empty document: the first-product fetch brings the system
    // back from the copy the controller keeps, and its settings.
    void FetchIntoEmptyDocument(const SystemImage& stored)
    {
        ClickMenu("FileMenu", "&New");
        Log("new");
        ASSERT_TRUE(SystemProducts().empty());
        OnDialog<CFetchDialog>([this](QWidget& dialog) { RunOperation(dialog); });
        // The other products on the bus are fetched as the program offers.
        OnMessage("Fetch from Product", MFCUtil::IDYES);
        operations.clear();
        ClickTool(AppCommand::Fetch);
        Log("fetch");
        ASSERT_FALSE(operations.empty());
        for (const Operation& operation : operations)
            EXPECT_EQ(operation.completedRuns, 1) << ::testing::PrintToString(operation.status);
        for (const Operation& operation : operations)
            EXPECT_EQ(operation.status.back(), "Fetch completed successfully.") << ::testing::PrintToString(operation.status);
        const SystemImage fetched = CurrentSystem(true);
        EXPECT_EQ(fetched.products, stored.products);
        EXPECT_EQ(fetched.links, stored.links);
        EXPECT_GT(fetched.settings.size(), 500u);
        EXPECT_EQ(Differences(stored, fetched), std::vector<std::string>{});
        for (CProduct* product : SystemProducts())
            EXPECT_TRUE(product->IsSubUnit() || Canvas().GetProductWindow(product)) << product->GetDefaultName().c_str();
    }

    // Step 8: Save As under a new name, quit.
    void SaveAndQuit(const std::filesystem::path& file)
    {
        AnswerFileName(file);
        ClickMenu("FileMenu", "Save &As...");
        Log("save");
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(App().GetDocument()->GetPathName(), file.string());
        EXPECT_FALSE(App().GetDocument()->IsModified());
        Quit();
        Log("quit");
    }

    void Walk(const Scenario& scenario)
    {
        controller = std::make_unique<ControllerOnLine>(scenario.identity);
        Start();
        AnswerInsertions(scenario);
        BuildSystem(scenario);
        if (HasFatalFailure())
            return;
        TellControllerItsCards();
        Store();
        if (HasFatalFailure())
            return;
        const SystemImage built = CurrentSystem(true);
        AnswerFileName(sandbox / "built.ovl");
        ClickMenu("FileMenu", "Save &As...");
        Log("save built");
        FetchIntoEmptyDocument(built);
        if (HasFatalFailure())
            return;
        // Calibration and settings changed on the pages of the fetched
        // system, a tuner on the control bus with a preset of its own, then
        // the store again with what they changed.
        AlongThePages();
        if (scenario.withTuner) {
            AddTunerOnTheBus();
            Log("tuner");
            if (HasFatalFailure())
                return;
            ChangeATunerPreset();
        }
        CorrectTheRoom();
        if (HasFatalFailure())
            return;
        Store();
        if (HasFatalFailure())
            return;
        ExpectTheProfilesStored();
        EXPECT_EQ(LostChanges(), std::vector<std::string>{});
        const std::filesystem::path file = sandbox / (std::string(scenario.name) + ".ovl");
        const std::string digest = Digest(App());
        SaveAndQuit(file);
        if (HasFatalFailure())
            return;
        StartAgain(file, digest);
    }

    // Step 8's second start and step 9, in a process of the program's own:
    // this test program run again for its child case.
    void StartAgain(const std::filesystem::path& file, const std::string& digest)
    {
        const std::filesystem::path expected = sandbox / "expected.txt";
        TestSupport::WriteFile(expected, digest);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ROAD_DOCUMENT", QString::fromStdString(file.string()));
        environment.insert("ROAD_EXPECTED", QString::fromStdString(expected.string()));
        if (std::filesystem::exists(TunerPresetsFile(sandbox)))
            environment.insert("ROAD_TUNER_PRESETS", QString::fromStdString(TunerPresetsFile(sandbox).string()));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start("/proc/self/exe", {"--gtest_filter=RoadChild.*"});
        ASSERT_TRUE(child.waitForFinished(600000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
};

const Scenario kTavin{"Tavin", "9TV40", "9TV40",
                      [](QWidget& dialog) {
                          // The cards of the analogue theatre: the walk's other
                          // source, its amplifier's loudspeakers and its last
                          // link are analogue (the digital theatre has no
                          // analogue input).
                          RoadTest::Click(static_cast<CInsertTavinDialog&>(dialog).GetChoiceButton(
                              CInsertTavinDialog::AnalogueTheatre));
                          RoadTest::ClickId(dialog, MFCUtil::IDOK);
                      },
                      &CInsertTavinDialog::staticMetaObject, true};
const Scenario kHovan{"Hovan", "HVN18", "HVN10", [](QWidget& dialog) { PickModel(dialog, "HVN18"); },
                      &CInsertHovanDialog::staticMetaObject, true};

TEST_F(RoadWalk, ATavinFromAnEmptyDocumentToASavedStoredPrintedInstallation)
{
    Walk(kTavin);
}

TEST_F(RoadWalk, AHovanFromAnEmptyDocumentToASavedStoredPrintedInstallation)
{
    Walk(kHovan);
}

// The room correction's Start stores the controller's settings before it
// measures. The Hovan's soft keys are those its page shows before and after
// it, with a command placed after the sources' keys (a row of keys of
// different widths, each cell standing where the keys before it end); the
// file saved then opens with the same keys and, saved again, gives the same
// bytes.
TEST_F(RoadWalk, AHovansSoftKeysStayAsTheyWereThroughTheRoomCorrectionAndTheFile)
{
    controller = std::make_unique<ControllerOnLine>(kHovan.identity);
    Start();
    AnswerInsertions(kHovan);
    BuildSystem(kHovan);
    if (HasFatalFailure())
        return;
    TellControllerItsCards();
    PlaceACommandKey(*SystemProducts().front());
    // The controller's keys, by row and cell: what each does and shows.
    const auto keys = [] {
        std::map<std::string, std::string> cells;
        for (const auto& [path, key] : ProductSettings(*SystemProducts().front(), true))
            if (path.find("\\Buttons\\Row info\\") != std::string::npos)
                cells[path] = key;
        return cells;
    };
    const std::map<std::string, std::string> placed = keys();
    ASSERT_GE(std::count_if(placed.begin(), placed.end(),
                            [](const auto& cell) { return cell.second.rfind("12/254", 0) != 0; }),
              3)
        << ::testing::PrintToString(placed);

    CorrectTheRoom();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(keys(), placed) << "after the room correction";

    const std::filesystem::path first = sandbox / "room.ovl";
    const std::filesystem::path second = sandbox / "again.ovl";
    AnswerFileName(first);
    ClickMenu("FileMenu", "Save &As...");
    ASSERT_TRUE(std::filesystem::exists(first));
    AnswerFileName(first);
    ClickMenu("FileMenu", "&Open...");
    Idle();
    EXPECT_EQ(keys(), placed) << "opened again";
    AnswerFileName(second);
    ClickMenu("FileMenu", "Save &As...");
    const std::string saved = TestSupport::ReadFile(first);
    const std::string savedAgain = TestSupport::ReadFile(second);
    const auto differ = std::mismatch(saved.begin(), saved.end(), savedAgain.begin(), savedAgain.end());
    EXPECT_TRUE(differ.first == saved.end() && differ.second == savedAgain.end())
        << "the second save differs from byte " << (differ.first - saved.begin()) << ": "
        << std::string(differ.first, saved.end()).substr(0, 200);
}

// The second start of the road, run by the road in a process of its own: the
// saved file on the command line, the same system and pages, each page
// reached with Next, and every page printed into a PDF in page order.
class RoadChild : public RoadTest {};

TEST_F(RoadChild, TheSavedFileOpensAsItWasSavedAndPrintsEveryPage)
{
    const char* document = std::getenv("ROAD_DOCUMENT");
    const char* expected = std::getenv("ROAD_EXPECTED");
    if (!document || !expected)
        GTEST_SKIP() << "run by the road";
    Start({document});
    std::vector<std::string> savedPages;
    std::vector<std::string> openedPages;
    const SystemImage saved = ParseDigest(TestSupport::ReadFile(expected), savedPages);
    const SystemImage opened = ParseDigest(Digest(App()), openedPages);
    EXPECT_EQ(opened.products, saved.products);
    EXPECT_EQ(opened.links, saved.links);
    EXPECT_EQ(openedPages, savedPages);
    EXPECT_GT(opened.settings.size(), 500u);
    EXPECT_EQ(Differences(saved, opened), std::vector<std::string>{});

    // Every page up to the finish is reached with Next; a store page is
    // left without storing.
    OnMessage("Proceed without Storing?", MFCUtil::IDYES);
    std::vector<CPropertyPageInfo*> reached{Frame().GetCurrentPage()};
    while (Frame().GetNextPage() && Frame().GetNextPage()->GetTitle() != "Finish") {
        CPropertyPageInfo* next = Frame().GetNextPage();
        ClickTool(AppCommand::NextPage);
        ASSERT_EQ(Frame().GetCurrentPage(), next) << next->GetTitle().c_str();
        EXPECT_TRUE(next->GetWnd()->isVisible()) << next->GetTitle().c_str();
        // A screen reader finds a name on every control the keys reach,
        // starting with the one the page gives the focus to.
        EXPECT_EQ(UiCheck::UnnamedFocusable(*next->GetWnd()), std::vector<std::string>{}) << next->GetTitle().c_str();
        Idle();
        ExpectFocusOnANamedControl(next->GetTitle().c_str());
        reached.push_back(next);
    }
    EXPECT_GT(reached.size(), 3u);
    // Nothing was changed on the way: the pages leave the file's values.
    EXPECT_FALSE(App().GetDocument()->IsModified()) << ChangedItems();
    if (const char* presets = std::getenv("ROAD_TUNER_PRESETS")) {
        EXPECT_EQ(TunerPresetsShown(Frame().GetPages()), TestSupport::ReadFile(presets));
    }

    // Print: every printable page, in page order.
    const QString pdf = QString::fromStdString((sandbox / "all.pdf").string());
    MFCUtil::CPrintView::SetPrinterSource([pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setResolution(150);
        return printer;
    });
    OnDialog<QPrintDialog>({}, true, MFCUtil::IDOK);
    ClickMenu("FileMenu", "&Print...");
    MFCUtil::CPrintView::SetPrinterSource(nullptr);
    auto& view = dynamic_cast<CPrintAllView&>(Frame().GetPrintAll());
    EXPECT_GE(view.GetPrintables().size(), 3u);
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QRegularExpressionMatch count =
        QRegularExpression(QStringLiteral("Pages: +(\\d+)\\n")).match(QString::fromLatin1(info.readAllStandardOutput()));
    ASSERT_TRUE(count.hasMatch());
    const int sheets = count.captured(1).toInt();
    EXPECT_GT(sheets, 5);
    // Each sheet carries the job's page number at its top right, and the first
    // is the diagram's, its title centred at the top.
    const std::vector<UiCheck::PdfPage> pages = UiCheck::ReadPdfWords(pdf);
    ASSERT_EQ(static_cast<int>(pages.size()), sheets);
    for (int sheet = 0; sheet < sheets; ++sheet) {
        const UiCheck::PdfPage& page = pages[sheet];
        const std::optional<QRectF> number = page.FindPhrase(QStringLiteral("Page %1 of %2").arg(sheet + 1).arg(sheets));
        ASSERT_TRUE(number.has_value()) << "sheet " << sheet + 1;
        EXPECT_LT(number->bottom(), page.size.height() * 0.2) << "sheet " << sheet + 1;
        EXPECT_GT(number->center().x(), page.size.width() * 0.5) << "sheet " << sheet + 1;
    }
    const std::optional<QRectF> title = pages[0].FindPhrase(QStringLiteral("System Layout"));
    ASSERT_TRUE(title.has_value());
    EXPECT_LT(title->bottom(), pages[0].size.height() * 0.2);
    EXPECT_NEAR(title->center().x(), pages[0].size.width() / 2, pages[0].size.width() * 0.05);
    Quit();
}

}  // namespace
}  // namespace Road
