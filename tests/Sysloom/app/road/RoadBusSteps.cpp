// The other products on the control bus: a tuner preamplifier beside the
// controller, one of its presets set on the tuner's page, and the store into
// every product in turn. The port has one cable: the store dialog asks for it
// to be connected to the product chosen, and the road moves it there, to the
// pseudo-terminal of that product's simulation, before it clicks Start.

#include "RoadSteps.h"

#include "app/AppCommands.h"
#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "document/ConfigDoc.h"
#include "model/items/Item.h"
#include "model/system/Connection.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SourceTable.h"
#include "model/products/SystemState.h"
#include "ui/editors/TunerPresetList.h"
#include "ui/editors/TunerPresetView.h"
#include "ui/operations/FetchDialog.h"
#include "ui/operations/OrletDialog.h"
#include "ui/operations/StoreDialog.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/ResourceBar.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/lists/CellEdit.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/status/StatusListBox.h"
#include "support/TestFiles.h"
#include "uicheck/WaitUntil.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <memory>
#include <sstream>

namespace Road {

namespace {

// The tuner preamplifier of the road, and what it answers "ID" with.
constexpr const char* kTunerCode = "LR15";
constexpr const char* kTunerIdentity = "LURVO-15";

void ClickCell(QWidget& widget, QPoint at)
{
    QTest::mouseClick(&widget, Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

CProduct* ProductOfModel(const char* code)
{
    for (CProduct* product : SystemProducts())
        if (product->GetProductType() == CProductType::Find(code))
            return product;
    return nullptr;
}

QString PromptLine(COrletDialog& dialog, int index)
{
    const MFCUtil::CScrollableStatic* pane = dialog.GetStatusPane();
    if (!pane || pane->GetStatusList().GetLineCount() <= index)
        return {};
    return QString::fromLatin1(pane->GetStatusList().GetLine(index).text.c_str());
}

}  // namespace

std::string TunerPresetsShown(const std::vector<CPropertyPageInfo*>& pages)
{
    std::ostringstream text;
    for (CPropertyPageInfo* page : pages)
        if (auto* tuner = dynamic_cast<CTunerPresetView*>(page)) {
            CTunerPresetList& list = tuner->GetList();
            for (int row = 0; row < list.GetRowCount(); ++row) {
                if (!list.GetItemCheck(row))
                    continue;
                text << tuner->GetTitle().c_str();
                for (int column = 0; column < list.GetColumnCount(); ++column)
                    text << " | " << list.GetCellText(row, column).c_str();
                text << "\n";
            }
        }
    return text.str();
}

std::filesystem::path TunerPresetsFile(const std::filesystem::path& sandbox)
{
    return sandbox / "tuner presets.txt";
}

void RoadSteps::AddTunerOnTheBus()
{
    const CProductType* type = CProductType::Find(kTunerCode);
    ASSERT_NE(type, nullptr);
    onTheBus[kTunerCode] = std::make_unique<ControllerOnLine>(kTunerIdentity);
    ASSERT_TRUE(GoToPage([this](CPropertyPageInfo& page) { return &page == &ProductsPart().GetPage(); }));
    const std::size_t before = SystemProducts().size();
    CProductPalette& sources = Bar().GetSourcePalette();
    const int row = FindRow(sources, type);
    ASSERT_GE(row, 0);
    const Diagram::Box equipment = Canvas().GetEquipmentRect();
    DragRow(sources, row, QPoint((equipment.left + equipment.right) / 2, equipment.bottom - 60));
    ASSERT_EQ(SystemProducts().size(), before + 1);
    CProduct* tuner = ProductOfModel(kTunerCode);
    ASSERT_NE(tuner, nullptr);
    // The wizard gave it a source key, and the bus reaches it.
    EXPECT_NE(GetSourceIndex(tuner), 12);
    bool onBus = false;
    for (CConnection* connector : tuner->GetConnections())
        onBus = onBus || (connector->IsComms() && connector->IsConnected());
    EXPECT_TRUE(onBus);
}

void RoadSteps::ChangeATunerPreset()
{
    CProduct* tuner = ProductOfModel(kTunerCode);
    ASSERT_NE(tuner, nullptr);
    Change("a tuner preset", [&] {
        auto& page = GoTo<CTunerPresetView>([&](CTunerPresetView& view) { return &view.GetList().GetProduct() == tuner; });
        CTunerPresetList& list = page.GetList();
        int row = 0;
        while (row < list.GetRowCount() && list.GetItemCheck(row))
            ++row;
        ASSERT_LT(row, list.GetRowCount()) << "no free preset";
        // The row's box ticks it; with no legend yet the waveband opens, and
        // FM, the first choice, is taken with the keys.
        const QRect box = list.GetCellRect(row, -1);
        ClickCell(*list.viewport(), QPoint(box.left() + 8, box.center().y()));
        ASSERT_TRUE(list.GetItemCheck(row));
        MFCUtil::CCellEdit* waveband = MFCUtil::GetCurrentCellEdit();
        ASSERT_NE(waveband, nullptr);
        QTest::keyClick(waveband->GetEditorWindow(), Qt::Key_Down);
        QTest::keyClick(waveband->GetEditorWindow(), Qt::Key_Return);
        QApplication::processEvents();
        // The frequency and the legend typed into their cells.
        const struct {
            int column;
            const char* typed;
            const char* shown;
        } cells[] = {
            {CTunerPresetList::COLUMN_FREQUENCY, "98.50", "98.50 MHz"},
            {CTunerPresetList::COLUMN_LEGEND, "JAZZ", "JAZZ"},
        };
        for (const auto& cell : cells) {
            ClickCell(*list.viewport(), list.GetCellRect(row, cell.column).center());
            MFCUtil::CCellEdit* editor = MFCUtil::GetCurrentCellEdit();
            ASSERT_NE(editor, nullptr) << cell.typed;
            auto* line = qobject_cast<QLineEdit*>(editor->GetEditorWindow());
            ASSERT_NE(line, nullptr) << cell.typed;
            line->selectAll();
            QTest::keyClicks(line, cell.typed);
            QTest::keyClick(line, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(list.GetCellText(row, cell.column), cell.shown);
        }
        EXPECT_EQ(list.GetCellText(row, CTunerPresetList::COLUMN_WAVEBAND), "FM");
    });
    // The page as it must show again after a second start.
    TestSupport::WriteFile(TunerPresetsFile(sandbox), TunerPresetsShown(Frame().GetPages()));
}

void RoadSteps::StoreToEveryProduct()
{
    // The whole system's store offers the products of the bus; the user
    // picks the controller. After it the program offers each other product
    // in turn, and the user says Yes.
    // The soft keys of every product, which a store writes and must not
    // lose (its defaults may give a source in use the key it lacks).
    const auto softKeys = [] {
        std::map<std::string, std::string> keys;
        for (const auto& [path, key] : CurrentSystem(true).settings)
            if (path.find("\\Buttons\\Row info\\") != std::string::npos)
                keys[path] = key;
        return keys;
    };
    const std::map<std::string, std::string> keysBefore = softKeys();
    auto stored = std::make_shared<std::vector<CProduct*>>();
    const QString controllerEntry = QString::fromLatin1(SystemProducts().front()->GetDescription().c_str());
    OnDialog<CStoreDialog>([this, stored, controllerEntry](QWidget& widget) {
        auto& dialog = dynamic_cast<COrletDialog&>(widget);
        if (auto* chooser = qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(&dialog, COrletDialog::IDC_CHOOSER))) {
            chooser->setFocus();
            QTest::keyClick(chooser, Qt::Key_Home);
            for (int step = 0; step < chooser->count() && chooser->currentText() != controllerEntry; ++step)
                QTest::keyClick(chooser, Qt::Key_Down);
            ASSERT_EQ(chooser->currentText(), controllerEntry);
        }
        ASSERT_NE(dialog.GetProduct(), nullptr);
        const Operation outcome = RunOperation(dialog);
        EXPECT_EQ(outcome.completedRuns, 1) << ::testing::PrintToString(outcome.status);
        stored->push_back(dialog.GetProduct());
    });
    OnMessage("Store to Product", MFCUtil::IDYES);
    ClickTool(AppCommand::Store);

    // The controller, then every other product on the bus, once each.
    std::vector<CProduct*> onTheLine;
    for (CProduct* product : SystemProducts())
        if (product->HasTypeFlag(TypeFlags::Comms) && !product->HasTypeFlag(TypeFlags::Loudspeaker))
            onTheLine.push_back(product);
    ASSERT_FALSE(stored->empty());
    EXPECT_EQ(stored->front(), SystemProducts().front());
    std::vector<CProduct*> sorted = *stored;
    std::sort(sorted.begin(), sorted.end());
    std::sort(onTheLine.begin(), onTheLine.end());
    EXPECT_EQ(sorted, onTheLine);
    const std::map<std::string, std::string> keysAfter = softKeys();
    for (const auto& [cell, key] : keysBefore) {
        if (key.rfind("12/254", 0) != 0) {
            EXPECT_EQ(keysAfter.count(cell) ? keysAfter.at(cell) : "gone", key) << cell;
        }
    }
    for (CProduct* product : *stored) {
        SCOPED_TRACE(product->GetDefaultName().c_str());
        CompareMemory(*product, OnLine(*product));
    }
    controller->TakeUpSettings();
}

void RoadSteps::CableAsAsked(COrletDialog& dialog)
{
    CProduct* product = dialog.GetProduct();
    const QString name = product ? QString::fromLatin1(CProductType::GetName(product->GetProductType()).c_str())
                                 : QStringLiteral("product");
    const QString prompt = QStringLiteral(
        "Please ensure that a serial cable is connected from COM9 on your computer to the %1.  When you are "
        "ready, click Start.").arg(name);
    EXPECT_TRUE(UiCheck::WaitUntil([&] { return PromptLine(dialog, 0) == prompt; }, 30000))
        << PromptLine(dialog, 0).toStdString();
    ConnectCable(product ? OnLine(*product) : *controller);
}

void RoadSteps::ConnectCable(ControllerOnLine& product)
{
    const std::filesystem::path device = PortDevice();
    std::filesystem::remove(device);
    std::filesystem::create_symlink(product.Path(), device);
    // The simulated products keep one time: the one the cable reaches takes
    // it on from the one it left.
    Platform::PeerClock& next = product.Simulated().Clock();
    if (&Platform::CurrentClock() == &next)
        return;
    const std::int64_t now = Platform::CurrentClock().NowMicroseconds();
    if (next.NowMicroseconds() < now)
        next.Advance(now - next.NowMicroseconds());
    clock.reset();
    clock = std::make_unique<Platform::ScopedClock>(next);
}

ControllerOnLine& RoadSteps::OnLine(const CProduct& product)
{
    if (&product == SystemProducts().front())
        return *controller;
    const auto found = onTheBus.find(product.GetProductType()->GetCode());
    if (found == onTheBus.end())
        throw std::runtime_error(std::string("no simulated ") + product.GetProductType()->GetCode());
    return *found->second;
}

void RoadSteps::CompareMemory(CProduct& product, ControllerOnLine& memory)
{
    const Util::Buffer& image = product.GetImage();
    ASSERT_FALSE(image.empty());
    int areaCode = -1;
    std::uint32_t offset = 0;
    for (const TestSupport::BootLoader::Command& command : memory.Loader().Commands()) {
        if (command.number != 9 || command.arguments.size() < 10)
            continue;
        const auto& a = command.arguments;
        const std::uint32_t at = a[2] | a[3] << 8 | a[4] << 16 | std::uint32_t{a[5]} << 24;
        const std::uint32_t count = a[6] | a[7] << 8 | a[8] << 16 | std::uint32_t{a[9]} << 24;
        if (count == image.size()) {
            areaCode = a[0] | a[1] << 8;
            offset = at;
        }
    }
    ASSERT_GE(areaCode, 0) << "no write of the settings image";
    const std::vector<unsigned char> bytes = memory.Loader().Memory(areaCode);
    ASSERT_GE(bytes.size(), offset + image.size());
    const auto bit = [](const unsigned char* data, std::int64_t index) { return (data[index / 8] >> (index % 8)) & 1; };
    int compared = 0;
    std::vector<std::string> differing;
    product.GetRootItem()->VisitWith([&](CItem* item) {
        // The product's own values (its serial number, what it measured)
        // stay the product's: the document's settings are the rest.
        if (item->GetImage() != &product.GetImage() || !item->IsWritable())
            return true;
        for (int index = 0; index < item->GetAddressCount(); ++index) {
            const CItem::Address address = item->GetAddress(index);
            const std::int64_t first = std::int64_t{address.byte} * 8 + address.bit;
            if (address.length <= 0 || first + address.length > std::int64_t(image.size()) * 8)
                continue;
            ++compared;
            for (std::int64_t b = first; b < first + address.length; ++b)
                if (bit(image.data(), b) != bit(bytes.data() + offset, b)) {
                    differing.push_back(item->GetPath().c_str());
                    break;
                }
        }
        return true;
    });
    EXPECT_GT(compared, 100);
    EXPECT_TRUE(differing.empty()) << ::testing::PrintToString(differing);
}

namespace {

// The tuner's own settings, by item path.
std::map<std::string, std::string> TunerSettings()
{
    std::map<std::string, std::string> tuner;
    if (CProduct* product = ProductOfModel(kTunerCode))
        for (const auto& [path, bits] : ProductSettings(*product, true))
            if (path.find("\\Tuner\\") != std::string::npos)
                tuner[path] = bits;
    return tuner;
}

// The same products, links and settings the user sets, item by item; with
// sameItems, the user can set the same items too.
void ExpectTheSameSystem(const char* what, const SystemImage& expected, const SystemImage& actual, bool sameItems)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(actual.products, expected.products);
    EXPECT_EQ(actual.links, expected.links);
    EXPECT_EQ(Differences(expected, actual), std::vector<std::string>{});
    if (!sameItems)
        return;
    std::vector<std::string> unmatched;
    for (const auto& [path, bits] : expected.settings)
        if (!actual.settings.count(path))
            unmatched.push_back("missing " + path);
    for (const auto& [path, bits] : actual.settings)
        if (!expected.settings.count(path))
            unmatched.push_back("new " + path);
    EXPECT_EQ(unmatched, std::vector<std::string>{});
}

class RoadBus : public RoadSteps {};

// A Tavin with a tuner preamplifier beside it on the control bus: a preset
// set on the tuner's page, the store into both products with the cable moved
// between them as the program asks, each memory compared with its product's
// settings image; then the system opened again from its file, and fetched
// back from both products into an empty document, with the preset each time.
TEST_F(RoadBus, ATunerPresetIsStoredIntoTheTunerOnTheBusAndOpensAgain)
{
    controller = std::make_unique<ControllerOnLine>("9TV40");
    Start();
    BuildSmallSystem();
    ASSERT_FALSE(HasFatalFailure());
    AddTunerOnTheBus();
    ASSERT_FALSE(HasFatalFailure());
    ChangeATunerPreset();
    ASSERT_FALSE(HasFatalFailure());
    StoreToEveryProduct();
    ASSERT_FALSE(HasFatalFailure());

    const std::string shown = TunerPresetsShown(Frame().GetPages());
    EXPECT_NE(shown.find("| JAZZ"), std::string::npos) << shown;
    const std::map<std::string, std::string> tuner = TunerSettings();
    EXPECT_GT(tuner.size(), 100u);
    const SystemImage saved = CurrentSystem(true);
    const std::filesystem::path file = sandbox / "tuner.ovl";
    AnswerFileName(file);
    ClickMenu("FileMenu", "Save &As...");

    ClickMenu("FileMenu", "&New");
    AnswerFileName(file);
    ClickMenu("FileMenu", "&Open...");
    ASSERT_NE(ProductOfModel(kTunerCode), nullptr);
    // The tuner's page, reached as the user reaches it, shows the preset.
    GoTo<CTunerPresetView>();
    EXPECT_EQ(TunerPresetsShown(Frame().GetPages()), shown);
    EXPECT_EQ(TunerSettings(), tuner);
    ExpectTheSameSystem("opened", saved, CurrentSystem(true), true);
    EXPECT_FALSE(App().GetDocument()->IsModified()) << "nothing changed since the open";
    ASSERT_FALSE(HasFatalFailure());

    // Fetched into an empty document: the controller's stored copy brings
    // the tuner back without settings, and the program offers to fetch them
    // from the tuner itself.
    ClickMenu("FileMenu", "&New");
    ASSERT_EQ(ProductOfModel(kTunerCode), nullptr);
    OnDialog<CFetchDialog>([this](QWidget& dialog) { RunOperation(dialog); });
    OnMessage("Fetch from Product", MFCUtil::IDYES);
    operations.clear();
    ClickTool(AppCommand::Fetch);
    EXPECT_EQ(operations.size(), 2u);
    for (const Operation& operation : operations)
        EXPECT_EQ(operation.completedRuns, 1) << ::testing::PrintToString(operation.status);
    // The simulated controller's memory holds none of the product's own
    // preset data (read-only, never stored), so after a fetch its presets
    // offer no multichannel modes and the preset choices of the sources are
    // not the user's to set: the items the user sets are compared, not
    // which they are.
    ExpectTheSameSystem("fetched", saved, CurrentSystem(true), false);
    EXPECT_EQ(TunerSettings(), tuner);
}

}  // namespace
}  // namespace Road
