// Every row of the palettes inserted through the real program: each
// controller alone, and each row of the source, amplifier and other palettes
// beside the first controller that offers it, dropped with the dialogs'
// defaults (the Connection Wizard finished). Saved, File > New, opened
// again: every product, link, card and window is where the session had it
// before the save, every setting is what the save wrote, and no message is
// shown. "-auto" on each saved file then ends with status 0 and leaves its
// bytes alone.

#include "RoadSteps.h"

#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "catalogues/Catalogues.h"
#include "document/ConfigDoc.h"
#include "model/items/FolderItem.h"
#include "model/items/Item.h"
#include "model/products/DspModes.h"
#include "model/products/PresetProduct.h"
#include "model/products/ProductClass.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerType.h"
#include "model/products/TypeFlags.h"
#include "ui/editors/TunerPresetView.h"
#include "ui/productspage/insert/InsertCardDialogs.h"
#include "ui/productspage/insert/InsertSpeakerDialog.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/productspage/WndProduct.h"
#include "ui/productspage/insert/TypeChooserDialogs.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "app/AppCommands.h"

#include <QPoint>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Road {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const char* Code(const CProductType* type)
{
    return type ? type->GetCode() : "?";
}

struct Case {
    std::string controller;
    std::string row;  // empty: the controller alone
    const CProductType* controllerType = nullptr;
    const CProductType* rowType = nullptr;
    CProductPalette* palette = nullptr;
};

class RoadEveryRow : public RoadSteps {
protected:
    void SetUp() override
    {
        RoadSteps::SetUp();
        AcceptInsertionDialogs();
        FinishWizardsEarly();
        OnMessage("Fetch from Product", MFCUtil::IDNO);
        // File > New leaves each document unsaved: "Save changes to ...?"
        OnMessage("", MFCUtil::IDNO);
    }

    void ShowProductsPage()
    {
        if (Frame().GetCurrentPage() != &ProductsPart().GetPage())
            ClickTool(AppCommand::NextPage);
    }

    void Drop(CProductPalette& palette, const CProductType* type, int x, int y)
    {
        ShowProductsPage();
        const int row = FindRow(palette, type);
        ASSERT_GE(row, 0) << Code(type);
        const Diagram::Box equipment = Canvas().GetEquipmentRect();
        DragRow(palette, row, QPoint(equipment.left + x, equipment.top + y));
    }

    // File > New over a document the test means to leave.
    void NewDocument()
    {
        App().GetDocument()->SetModifiedFlag(false);
        ClickMenu("FileMenu", "&New");
        Idle();
        ASSERT_TRUE(SystemProducts().empty()) << ::testing::PrintToString(TakeAsked());
    }

    void DropController(const CProductType* type)
    {
        Drop(Bar().GetControllerPalette(), type, 300, 40);
    }

    std::vector<CProductPalette*> RowPalettes()
    {
        return {&Bar().GetSourcePalette(), &Bar().GetAmplifierPalette(), &Bar().GetOtherPalette()};
    }

    // Each row of the palettes once, beside the first controller that
    // offers it; each controller alone first.
    std::vector<Case> Cases(const std::vector<int>& paletteIndexes)
    {
        Start();
        ShowProductsPage();
        std::vector<const CProductType*> controllers;
        for (int row = 0; row < Bar().GetControllerPalette().GetRowCount(); ++row)
            controllers.push_back(Bar().GetControllerPalette().GetRowType(row));
        std::vector<Case> cases;
        std::set<const CProductType*> seen;
        for (const CProductType* controllerType : controllers) {
            NewDocument();
            DropController(controllerType);
            if (SystemProducts().empty()) {
                ADD_FAILURE() << "no controller made of " << Code(controllerType) << ": "
                              << ::testing::PrintToString(TakeAsked());
                continue;
            }
            cases.push_back({Code(controllerType), "", controllerType, nullptr, nullptr});
            const std::vector<CProductPalette*> palettes = RowPalettes();
            for (int index : paletteIndexes) {
                CProductPalette* palette = palettes[static_cast<std::size_t>(index)];
                palette->Refresh();
                for (int row = 0; row < palette->GetRowCount(); ++row) {
                    const CProductType* type = palette->GetRowType(row);
                    if (type && seen.insert(type).second)
                        cases.push_back({Code(controllerType), Code(type), controllerType, type, palette});
                }
            }
            App().GetDocument()->SetModifiedFlag(false);
        }
        TakeAsked();
        return cases;
    }

    // What the round trip must bring back: the system, the cards and the
    // places of the windows, in pixels from the equipment area's corner (the
    // hidden windows of parts of other units too).
    struct Held {
        SystemImage system;
        std::vector<std::string> cards;
        std::map<std::string, QPoint> places;
    };
    Held Hold()
    {
        Idle();
        ShowProductsPage();
        Held held;
        held.system = CurrentSystem(false);
        const Diagram::Box equipment = Canvas().GetEquipmentRect();
        for (CProduct* product : SystemProducts()) {
            const std::string name = product->GetDisplayName().c_str();
            if (CCardContainer* cards = product->GetCardContainer())
                for (const CCardContainer::CardInfo& info : cards->GetCards())
                    held.cards.push_back(name + " " + CCard::GetCodeOf(info.card).c_str() + "#" +
                                         std::to_string(info.card->GetInstance() + 1) + " slot " +
                                         std::to_string(info.slot));
            if (const CWndProduct* window = Canvas().GetProductWindow(product); window && !product->IsSpeaker())
                held.places[name + (window->isVisible() ? "" : " (hidden)")] =
                    QPoint(window->x() - equipment.left, window->y() - equipment.top);
        }
        std::sort(held.cards.begin(), held.cards.end());
        return held;
    }

    // The differences between two holds. The file keeps a place in whole
    // percent of the equipment area, and the program places windows on whole
    // percentages: each comes back to the pixel. No window stands at a
    // negative place. With settings, the values of every item too.
    std::vector<std::string> Compare(const Held& before, const Held& after, bool settings)
    {
        std::vector<std::string> differing;
        const auto list = [&](const char* what, const std::vector<std::string>& a, const std::vector<std::string>& b) {
            if (a != b)
                differing.push_back(std::string(what) + ": " + ::testing::PrintToString(a) + " / " +
                                    ::testing::PrintToString(b));
        };
        list("products", before.system.products, after.system.products);
        list("links", before.system.links, after.system.links);
        list("cards", before.cards, after.cards);
        for (const std::string& setting : Differences(before.system, after.system))
            if (settings)
                differing.push_back("setting " + setting);
        for (const Held* held : {&before, &after})
            for (const auto& [name, place] : held->places)
                if (place.x() < 0 || place.y() < 0)
                    differing.push_back("window " + name + (held == &before ? " placed" : " opened") + " at " +
                                        std::to_string(place.x()) + "," + std::to_string(place.y()));
        for (const auto& [name, place] : before.places) {
            const auto found = after.places.find(name);
            if (found == after.places.end())
                differing.push_back("window " + name + " gone");
            else if (found->second != place)
                differing.push_back("window " + name + " at " + std::to_string(place.x()) + "," +
                                    std::to_string(place.y()) + " / " + std::to_string(found->second.x()) + "," +
                                    std::to_string(found->second.y()));
        }
        if (before.places.size() != after.places.size())
            differing.push_back("windows " + std::to_string(before.places.size()) + " / " +
                                std::to_string(after.places.size()));
        return differing;
    }

    static std::vector<std::string> Messages(const std::vector<std::string>& asked)
    {
        std::vector<std::string> messages;
        for (const std::string& question : asked)
            if (question.rfind("message ", 0) == 0)
                messages.push_back(question);
        return messages;
    }

    // The system build makes in a new document, saved, opened again after
    // File > New and compared; the file is kept for AutoLeavesEachFile.
    void RoundTrip(const std::string& name, const std::function<void()>& build)
    {
        SCOPED_TRACE(name);
        NewDocument();
        build();
        if (HasFatalFailure())
            return;
        TakeAsked();
        const Held before = Hold();
        // A row that two palettes offer makes a second file of its name: Save
        // As would ask to replace the first.
        fs::path file = sandbox / (name + ".ovl");
        for (int copy = 2; fs::exists(file); ++copy)
            file = sandbox / (name + " " + std::to_string(copy) + ".ovl");
        AnswerFileName(file);
        ClickMenu("FileMenu", "Save &As...");
        ASSERT_TRUE(fs::exists(file));
        // The values were settled as the system was made: the save changes none.
        EXPECT_EQ(Compare(before, Hold(), true), std::vector<std::string>{}) << "saving changed the system";
        NewDocument();
        AnswerFileName(file);
        ClickMenu("FileMenu", "&Open...");
        EXPECT_EQ(Compare(before, Hold(), true), std::vector<std::string>{}) << "opened again";
        EXPECT_EQ(Messages(TakeAsked()), std::vector<std::string>{});
        EXPECT_FALSE(App().GetDocument()->IsModified()) << ChangedItems();
        saved.emplace_back(name, file);
    }

    // "-auto" on every file saved: status 0, and the bytes as they were.
    void AutoLeavesEachFile()
    {
        if (program)
            Quit();
        for (const auto& [name, file] : saved) {
            SCOPED_TRACE(name);
            const std::string bytes = Bytes(file);
            Start({"-auto", file.string()});
            Idle();
            EXPECT_EQ(App().GetExitStatus(), 0) << ::testing::PrintToString(TakeAsked());
            program->app->ExitInstance();
            program.reset();
            EXPECT_EQ(Bytes(file), bytes) << "-auto changed the file";
        }
    }

    void Walk(const std::vector<int>& paletteIndexes, bool controllersAlone)
    {
        const std::vector<Case> cases = Cases(paletteIndexes);
        ASSERT_FALSE(cases.empty());
        for (const Case& each : cases) {
            if (each.row.empty() != controllersAlone)
                continue;
            const std::string name = each.row.empty() ? each.controller : each.controller + "+" + each.row;
            RoundTrip(name, [&] {
                DropController(each.controllerType);
                if (each.rowType) {
                    // The palette as the resource bar fills it for the system.
                    each.palette->Refresh();
                    Drop(*each.palette, each.rowType, 40, 420);
                }
            });
            if (HasFatalFailure())
                return;
        }
        AutoLeavesEachFile();
    }

    std::vector<std::pair<std::string, fs::path>> saved;
};

TEST_F(RoadEveryRow, EachControllerAloneComesBackAndAutoLeavesItsFile)
{
    Walk({0, 1, 2}, true);
}

TEST_F(RoadEveryRow, EachSourceComesBackBesideItsControllerAndAutoLeavesItsFile)
{
    Walk({0}, false);
}

TEST_F(RoadEveryRow, EachAmplifierComesBackBesideItsControllerAndAutoLeavesItsFile)
{
    Walk({1}, false);
}

TEST_F(RoadEveryRow, EachOtherProductComesBackBesideItsControllerAndAutoLeavesItsFile)
{
    Walk({2}, false);
}

// Each controller with a tuner (with and without DAB): its document opened
// and every page shown with the toolbar's Next, as a user looks through it,
// is left as it was read: not marked, no setting changed, and saved again to
// the same bytes but for the pages it records as reached.
TEST_F(RoadEveryRow, EachTunerControllersDocumentLookedThroughIsLeftAsItWasRead)
{
    const auto withoutLastPage = [](const std::string& text) {
        return std::regex_replace(text, std::regex("<LastPage>[^<]*</LastPage>"), "<LastPage/>");
    };
    const auto hasTunerPage = [this] {
        const std::vector<CPropertyPageInfo*>& pages = Frame().GetPages();
        return std::any_of(pages.begin(), pages.end(),
                           [](CPropertyPageInfo* page) { return dynamic_cast<CTunerPresetView*>(page) != nullptr; });
    };
    OnMessage("Proceed without Storing?", MFCUtil::IDYES);
    Start();
    ShowProductsPage();
    std::vector<const CProductType*> controllers;
    for (int row = 0; row < Bar().GetControllerPalette().GetRowCount(); ++row)
        controllers.push_back(Bar().GetControllerPalette().GetRowType(row));
    std::vector<std::string> tuners;
    std::vector<std::string> lookedThrough;  // past the Products page
    for (const CProductType* type : controllers) {
        SCOPED_TRACE(Code(type));
        NewDocument();
        DropController(type);
        TakeAsked();
        if (SystemProducts().empty() || !hasTunerPage())
            continue;
        tuners.push_back(Code(type));
        const fs::path file = sandbox / (std::string(Code(type)) + ".ovl");
        AnswerFileName(file);
        ClickMenu("FileMenu", "Save &As...");
        ASSERT_TRUE(fs::exists(file));
        // The presets as a file written elsewhere may hold them: each legend
        // shown though empty, no preset saved last.
        const std::string written = Bytes(file);
        const std::string catalogues = std::regex_replace(
            std::regex_replace(written, std::regex("(<item name=\"Display Legend\">\\s*)0(\\s*<!-- )No( -->)"),
                               "$011$02Yes$03"),
            std::regex("(<item name=\"Last Preset saved\">\\s*)[0-9]+"), "$010");
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << catalogues;
        }
        NewDocument();
        AnswerFileName(file);
        ClickMenu("FileMenu", "&Open...");
        Idle();
        ASSERT_FALSE(App().GetDocument()->IsModified()) << ChangedItems();
        const SystemImage opened = CurrentSystem(false);
        int shown = 0;
        const auto last = static_cast<int>(Frame().GetPages().size()) - 1;
        for (CPropertyPageInfo* before = nullptr;
             Frame().GetCurrentPage() != before && Frame().IndexOfPage(Frame().GetCurrentPage()) < last && shown < 200;
             ++shown) {
            before = Frame().GetCurrentPage();
            ClickTool(AppCommand::NextPage);
            Idle();
        }
        // A controller alone that cannot have its front loudspeakers stays on
        // the Products page, its pages built all the same.
        const std::vector<std::string> asked = TakeAsked();
        if (shown > 2)
            lookedThrough.push_back(Code(type));
        else
            EXPECT_NE(asked.empty() ? std::string() : asked.back(), std::string())
                << "stopped on " << Frame().GetCurrentPage()->GetTitle().c_str();
        EXPECT_FALSE(App().GetDocument()->IsModified()) << ChangedItems();
        EXPECT_EQ(Differences(opened, CurrentSystem(false)), std::vector<std::string>{});
        EXPECT_EQ(Frame().windowTitle().endsWith("*]"), false) << Frame().windowTitle().toStdString();
        const fs::path again = sandbox / (std::string(Code(type)) + "-again.ovl");
        AnswerFileName(again);
        ClickMenu("FileMenu", "Save &As...");
        EXPECT_EQ(withoutLastPage(Bytes(again)), withoutLastPage(Bytes(file)));
    }
    TakeAsked();
    EXPECT_GE(tuners.size(), 8u) << ::testing::PrintToString(tuners);
    EXPECT_GE(lookedThrough.size(), tuners.size() - 1) << ::testing::PrintToString(lookedThrough);
}

}  // namespace
}  // namespace Road

namespace Road {
namespace {

// Rows whose values depend on the controller beside them, each beside a
// controller that narrows them: a rate the controller cannot take (a
// 9TV40's), the system address a switching controller gives. What the
// insertion left in memory is what the file holds and what comes back.
TEST_F(RoadEveryRow, RowsBesideTheControllersThatNarrowTheirValuesComeBackAsTheyWere)
{
    Start();
    const std::vector<std::pair<const char*, const char*>> pairs = {
        {"9TV40", "9MR30"}, {"9TV40", "9SV10"}, {"KMR22", "IST40"}, {"JLT11", "IST40"}};
    for (const auto& [controller, row] : pairs) {
        RoundTrip(std::string(controller) + "+" + row, [&, controller = controller, row = row] {
            DropController(CProductType::Find(controller));
            const CProductType* type = CProductType::Find(row);
            ASSERT_NE(type, nullptr) << row;
            for (CProductPalette* palette : RowPalettes()) {
                palette->Refresh();
                if (FindRow(*palette, type) >= 0)
                    return Drop(*palette, type, 40, 420);
            }
            FAIL() << row << " is in no palette beside the " << controller;
        });
        if (HasFatalFailure())
            return;
    }
    // Loudspeakers change what the controller derives and the choices its
    // settings offer.
    RoundTrip("9TV40 with a front pair and a centre", [&] {
        DropController(CProductType::Find("9TV40"));
        constexpr int frontPair = 2190, centre = 2192;
        for (int place : {frontPair, centre})
            InsertSpeakers(place, QStringLiteral("Analogue [active]"));
        ASSERT_EQ(CountSpeakers(), 3) << ::testing::PrintToString(TakeAsked());
    });
    AutoLeavesEachFile();
}

// The walk below, one entry for each class the program makes the palette's
// controllers of: each entry takes the palette's controllers of its class.
class RoadEveryRowLoudspeakers : public RoadEveryRow, public ::testing::WithParamInterface<ProductClass> {};

// The classes of the controllers the controller palette offers, found as the
// palette finds them (the document's controller rows, before a system holds
// one), in the factory's order: a class with none has no entry.
std::vector<ProductClass> EveryControllerClass()
{
    BuildCatalogues();
    const CConfigDoc document;
    std::set<ProductClass> offered;
    for (const CProductType* row : document.GetControllerTypes())
        offered.insert(ClassifyProductType(row));
    return {offered.begin(), offered.end()};
}

std::string ClassName(const ::testing::TestParamInfo<ProductClass>& info)
{
    static constexpr const char* names[] = {"Tavin",  "Hovan", "Kalvo4", "Kalvo3", "Mirta", "Vexa",
                                            "Sorvek", "Mavet", "Falvo",  "Grelt",  "Lurvo", "Cindro",
                                            "Bralo",  "Kemro", "Jultz",  "Plain"};
    static_assert(std::size(names) == static_cast<std::size_t>(ProductClass::Plain) + 1, "a name for each class");
    return names[static_cast<std::size_t>(info.param)];
}

// Each controller with loudspeakers dragged from the Loudspeakers palette to
// the front left, as a user places them: every passive type the palette
// offers there (each with the amplifier the insertion offers, taken with its
// dialog's OK), and its first active and first digital type. The links the
// program lays to the loudspeakers are not in the file: the open lays them
// again, and the values that follow them come back as they were.
TEST_P(RoadEveryRowLoudspeakers, EachControllerWithPaletteLoudspeakersComesBackAndAutoLeavesItsFile)
{
    Start();
    ShowProductsPage();
    std::vector<const CProductType*> controllers;
    for (int row = 0; row < Bar().GetControllerPalette().GetRowCount(); ++row)
        if (const CProductType* type = Bar().GetControllerPalette().GetRowType(row);
            ClassifyProductType(type) == GetParam())
            controllers.push_back(type);
    ASSERT_FALSE(controllers.empty()) << "the palette offers no controller of this class";
    OnMessage("Insert Amp for Passive Speaker", MFCUtil::IDYES);
    OnDialog<CInsertDSPStyleChoiceDialog>([](QWidget& dialog) { ClickId(dialog, MFCUtil::IDOK); });
    // A controller with card slots offers the output card the loudspeaker needs.
    OnDialog<CInsertCardDialog>([](QWidget& dialog) { ClickId(dialog, MFCUtil::IDOK); });
    CSpeakerPalette& palette = Bar().GetSpeakerPalette();
    // The types of the table, by the palette's rows beside the controller.
    const auto typesOffered = [&] {
        palette.Refresh();
        const auto& frontLeft = InsertableSpeakerTypesAt(CSpeakerType::FrontLeft);
        std::vector<const CProductType*> types;
        bool activeTaken = false;
        bool digitalTaken = false;
        for (int row = 0; row < palette.GetRowCount(); ++row) {
            const CProductType* type = palette.GetRowType(row);
            if (!type || std::find(frontLeft.begin(), frontLeft.end(), type) == frontLeft.end() ||
                type->HasFlag(SpeakerTypeFlags::AmplifierModule))
                continue;
            bool& taken = type->HasFlag(SpeakerTypeFlags::Dsp) ? digitalTaken : activeTaken;
            if (type->HasFlag(SpeakerTypeFlags::AmplifierDriven) || !std::exchange(taken, true))
                types.push_back(type);
        }
        return types;
    };
    std::vector<std::string> withoutLoudspeakers;
    for (const CProductType* controllerType : controllers) {
        NewDocument();
        DropController(controllerType);
        const std::vector<const CProductType*> types = typesOffered();
        if (types.empty())
            withoutLoudspeakers.push_back(Code(controllerType));
        for (const CProductType* speakerType : types) {
            RoundTrip(std::string(Code(controllerType)) + " with " + CProductType::GetName(speakerType).c_str(), [&] {
                DropController(controllerType);
                palette.Refresh();
                const int row = FindRow(palette, speakerType);
                ASSERT_GE(row, 0);
                OnDialog<CInsertSpeakerDialog>([](QWidget& dialog) { ClickId(dialog, MFCUtil::IDOK); }, true);
                if (speakerType->HasFlag(SpeakerTypeFlags::AmplifierDriven))
                    OnDialog<CInsertAmplifierDialog>([](QWidget& dialog) { ClickId(dialog, MFCUtil::IDOK); }, true);
                const Diagram::Box place = Canvas().GetSpeakerZoneRect(CSpeakerType::FrontLeft);
                DragRow(palette, row, QPoint((place.left + place.right) / 2, (place.top + place.bottom) / 2));
                ASSERT_EQ(CountSpeakers(), 2) << ::testing::PrintToString(TakeAsked());
            });
            if (HasFatalFailure())
                return;
        }
    }
    // A source beside the controller takes its first linked output.
    if (const CProductType* vexa = CProductType::Find("Vexa"); ClassifyProductType(vexa) == GetParam())
        RoundTrip("Vexa with a disc player and a front pair", [&] {
            DropController(vexa);
            Drop(Bar().GetSourcePalette(), CProductType::Find("CDP10"), 40, 420);
            InsertFrontPair();
            ASSERT_EQ(CountSpeakers(), 2) << ::testing::PrintToString(TakeAsked());
        });
    // The controllers beside which the palette offers nothing at the front left.
    std::cout << "[   NOTE   ] no loudspeaker offered beside " << ::testing::PrintToString(withoutLoudspeakers) << "\n";
    AutoLeavesEachFile();
}

INSTANTIATE_TEST_SUITE_P(RoadEveryRowByClass, RoadEveryRowLoudspeakers, ::testing::ValuesIn(EveryControllerClass()),
                         ClassName);

// The walk below, one entry for each palette of rows (RowPalettes).
class RoadEveryRowBesideA9TV40 : public RoadEveryRow, public ::testing::WithParamInterface<std::size_t> {};

std::string PaletteName(const ::testing::TestParamInfo<std::size_t>& info)
{
    static constexpr const char* names[] = {"Sources", "Amplifiers", "Others"};
    return names[info.param];
}

// Every row of a palette beside a 9TV40, dropped as the user drops it:
// every window comes back to the pixel, the hidden ones of the tuners inside
// a Falvo or an Istrel too, and none stands at a negative place.
TEST_P(RoadEveryRowBesideA9TV40, EachRowBesideA9TV40ComesBackWithEveryWindowWhereItWas)
{
    Start();
    const CProductType* tavin = CProductType::Find("9TV40");
    NewDocument();
    DropController(tavin);
    ASSERT_FALSE(SystemProducts().empty()) << ::testing::PrintToString(TakeAsked());
    const std::vector<CProductPalette*> palettes = RowPalettes();
    ASSERT_LT(GetParam(), palettes.size());
    CProductPalette* const palette = palettes[GetParam()];
    palette->Refresh();
    std::vector<const CProductType*> rows;
    for (int row = 0; row < palette->GetRowCount(); ++row)
        if (const CProductType* type = palette->GetRowType(row))
            rows.push_back(type);
    ASSERT_FALSE(rows.empty());
    if (GetParam() == 0)
        RoundTrip("9TV40", [&] { DropController(tavin); });
    for (const CProductType* type : rows) {
        RoundTrip(std::string("9TV40+") + Code(type), [&] {
            DropController(tavin);
            palette->Refresh();
            Drop(*palette, type, 40, 420);
        });
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(RoadEveryRowByPalette, RoadEveryRowBesideA9TV40, ::testing::Values(0u, 1u, 2u), PaletteName);

// A user preset of a Tavin or a Hovan set in use as a list sets a value,
// with the mode it had unused: the program makes it at once as the open
// makes it, a copy of the built-in preset of its mode (the first), so that
// memory, file and reopen agree.
TEST_F(RoadEveryRow, AUserPresetSetInUseComesBackWithTheModeItWasGiven)
{
    Start();
    for (const char* code : {"9TV40", "HVN10"}) {
        RoundTrip(std::string(code) + " with User 1 in use", [&, code = code] {
            DropController(CProductType::Find(code));
            ASSERT_FALSE(SystemProducts().empty()) << ::testing::PrintToString(TakeAsked());
            auto* presets = dynamic_cast<CPresetProduct*>(SystemProducts().front());
            ASSERT_NE(presets, nullptr);
            CItem* user = presets->GetPreset(kBuiltInPresetCount);
            ASSERT_NE(user, nullptr);
            ASSERT_EQ(user->Find("Used")->GetText(), "No");
            user->Find("Used")->SetText("Yes");
            Idle();
            user = presets->GetPreset(kBuiltInPresetCount);
            EXPECT_EQ(user->Find("DSP mode")->GetValue(), PresetDspModes[0]);
        });
        if (HasFatalFailure())
            return;
    }
    AutoLeavesEachFile();
}

// Two amplifiers the Connection Wizard links to one output of a Tavin's
// analogue card, which the rules let feed two.
TEST_F(RoadEveryRow, TwoAmplifiersOnOneOutputComeBackAndAutoLeavesTheFile)
{
    Start();
    RoundTrip("shared output", [&] {
        DropController(CProductType::Find("9TV40"));
        Drop(Bar().GetAmplifierPalette(), CProductType::Find("MA1"), 40, 300);
        Drop(Bar().GetAmplifierPalette(), CProductType::Find("PA3"), 40, 450);
        ASSERT_EQ(SystemProducts().size(), 3u) << ::testing::PrintToString(TakeAsked());
        int shared = 0;
        for (CConnection* connector : SystemProducts().front()->GetConnections())
            shared = std::max(shared, connector->GetConnections().GetCount());
        ASSERT_EQ(shared, 2) << Describe(CurrentSystem(false));
    });
    AutoLeavesEachFile();
}

}  // namespace
}  // namespace Road
