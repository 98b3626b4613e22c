// A system of each controller family the controller palette offers, and of
// every Falvo-class model, set up by hand as a user sets it up: the
// controller dragged onto the diagram, its loudspeakers from Insert > Speaker
// and the Loudspeakers palette (a Falvo-class unit also a centre, a
// subwoofer and a rear pair), linked by the program's own wiring; Next
// through every page to the last, a Store into the controller on its line,
// and a Fetch into a new document that gives back the same products and
// links.

#include "RoadSteps.h"

#include "app/AppCommands.h"
#include "app/MainFrame.h"
#include "catalogues/Catalogues.h"
#include "document/ConfigDoc.h"
#include "model/products/Product.h"
#include "model/products/ProductClass.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/products/TypeFlags.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerType.h"
#include "ui/properties/LogicalConnectionsPage.h"
#include "ui/properties/LogicalConnectionsView.h"
#include "ui/properties/PexilList.h"
#include "ui/operations/FetchDialog.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/productspage/insert/InsertCardDialogs.h"
#include "ui/productspage/insert/InsertSpeakerDialog.h"
#include "uiframework/app/Commands.h"
#include "uiframework/core/WindowUtil.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace Road {
namespace {

// The controllers the road does not yet take to the end: the KMR22 is on no
// line the program stores to (its Store is greyed).
const std::set<std::string> kStoreNotYetRun = {"KMR22"};

// The controllers walked, by code: the first the palette offers of each
// class (the document's controller rows, as the palette finds them), and
// every Falvo-class model (its row without DAB).
std::vector<std::string> ControllersWalked()
{
    BuildCatalogues();
    const CConfigDoc document;
    std::set<ProductClass> classes;
    std::vector<std::string> codes;
    for (const CProductType* row : document.GetControllerTypes()) {
        const bool falvoModel = row->IsFalvoFamily() && !row->HasFlag(TypeFlags::DabTuner);
        const bool firstOfClass = classes.insert(ClassifyProductType(row)).second;
        if ((firstOfClass || falvoModel) && std::find(codes.begin(), codes.end(), row->GetCode()) == codes.end() &&
            !kStoreNotYetRun.count(row->GetCode()))
            codes.emplace_back(row->GetCode());
    }
    return codes;
}

std::string CodeName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name;
    for (const char c : info.param)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}

const CSpeakerType* SpeakerTypeNamed(const QString& name)
{
    for (CProductType* type : CSpeaker::GetSpeakerTypes())
        if (QString::fromLatin1(CProductType::GetName(type).c_str()) == name)
            return static_cast<const CSpeakerType*>(type);
    return nullptr;
}

// What a place takes: a subwoofer or a main loudspeaker, active (not driven
// through an amplifier), digital or analogue as wanted.
bool Fits(const CSpeakerType& type, bool subwoofer, bool digital)
{
    return type.IsSubwoofer() == subwoofer && !type.HasFlag100() && type.IsDSP() == digital;
}

// Whether the controller has a digital output that feeds a loudspeaker.
bool HasDigitalLoudspeakerLinks(const CProduct& controller)
{
    const auto& connectors = controller.GetConnections();
    return std::any_of(connectors.begin(), connectors.end(), [](const CConnection* connector) {
        return connector->IsOutput() && connector->IsDigitalAudioKind() && connector->GetChannelMask() != 0;
    });
}

class RoadSetUpByHand : public RoadSteps, public ::testing::WithParamInterface<std::string> {
protected:
    // The controller is the one product on the line: no cable to move.
    void BeforeStart(COrletDialog&) override {}

    // Insert > Speaker, the type chosen with the keys: the first that Fits
    // the first kind wanted (digital or not), else the next; the place's
    // radio clicked. Cancel when the dialog offers none.
    void InsertByMenu(int radio, bool subwoofer, std::vector<bool> digitalWanted)
    {
        OnDialog<CInsertSpeakerDialog>([=](QWidget& dialog) {
            auto* types = qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(&dialog, CInsertSpeakerDialog::IDC_TYPE));
            auto* place = qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(&dialog, radio));
            ASSERT_TRUE(types && place);
            for (const bool digital : digitalWanted) {
                const auto fits = [&] {
                    const CSpeakerType* type = SpeakerTypeNamed(types->currentText());
                    return type && Fits(*type, subwoofer, digital) && place->isVisible() && place->isEnabled();
                };
                types->setFocus();
                QTest::keyClick(types, Qt::Key_Home);
                for (int step = 0; step < types->count() && !fits(); ++step)
                    QTest::keyClick(types, Qt::Key_Down);
                if (fits()) {
                    Click(place);
                    ClickId(dialog, MFCUtil::IDOK);
                    return;
                }
            }
            ClickId(dialog, MFCUtil::IDCANCEL);
        }, true);
        ClickMenu("InsertMenu", "Spea&ker...");
    }

    // The Loudspeakers palette's first row that Fits, dragged onto the
    // place's zone; false when it offers none there.
    bool DropFromPalette(int position, bool digital)
    {
        CSpeakerPalette& palette = Bar().GetSpeakerPalette();
        palette.Refresh();
        const auto& there = InsertableSpeakerTypesAt(position);
        for (int row = 0; row < palette.GetRowCount(); ++row) {
            const auto* type = static_cast<const CSpeakerType*>(palette.GetRowType(row));
            if (!type || !Fits(*type, false, digital) || std::find(there.begin(), there.end(), type) == there.end())
                continue;
            OnDialog<CInsertSpeakerDialog>([](QWidget& dialog) { ClickId(dialog, MFCUtil::IDOK); }, true);
            const Diagram::Box zone = Canvas().GetSpeakerZoneRect(position);
            DragRow(palette, row, QPoint((zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2));
            return true;
        }
        return false;
    }

    // The places a loudspeaker stands at, main ones and subwoofers.
    static std::vector<std::string> Placed()
    {
        std::vector<std::string> where;
        ForEachSpeaker([&where](CSpeaker& speaker) {
            where.push_back((speaker.IsSubwoofer() ? "sub " : "main ") + std::to_string(speaker.GetPosition()) + " " +
                            CProductType::GetName(speaker.GetProductType()).c_str());
        });
        std::sort(where.begin(), where.end());
        return where;
    }
};

TEST_P(RoadSetUpByHand, TheSystemReachesTheLastPageStoresAndFetchesBack)
{
    const CProductType* row = CProductType::Find(GetParam().c_str());
    ASSERT_NE(row, nullptr);
    controller = std::make_unique<ControllerOnLine>(GetParam());
    Start();
    AcceptInsertionDialogs();
    FinishWizardsEarly();
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    OnMessage("Insert Sources", MFCUtil::IDYES);
    OnMessage("Insert Quill", MFCUtil::IDNO);
    // The store comes at the end of the walk.
    OnMessage("Proceed without Storing?", MFCUtil::IDYES);
    OnDialog<CInsertCardDialog>([](QWidget& dialog) { ClickId(dialog, MFCUtil::IDOK); });
    OnDialog<CInsertDSPStyleChoiceDialog>([](QWidget& dialog) { ClickId(dialog, MFCUtil::IDOK); });
    if (Frame().GetCurrentPage() != &ProductsPart().GetPage())
        ClickTool(AppCommand::NextPage);
    const Diagram::Box equipment = Canvas().GetEquipmentRect();
    const int controllerRow = FindRow(Bar().GetControllerPalette(), row);
    ASSERT_GE(controllerRow, 0);
    DragRow(Bar().GetControllerPalette(), controllerRow,
            QPoint((equipment.left + equipment.right) / 2, equipment.top + 60));
    ASSERT_FALSE(SystemProducts().empty()) << ::testing::PrintToString(TakeAsked());
    ASSERT_EQ(SystemProducts().front()->GetProductType(), row);

    // The front pair where the program offers one, active analogue where it
    // can be; a Falvo-class unit, in surround, takes the centre, the
    // subwoofer and the rear pair too, digital where it has digital links (its
    // analogue outputs say which of its loudspeakers are analogue, the front
    // pair's first).
    constexpr int frontPair = 2190, centre = 2192;
    const bool offersFront = !InsertableSpeakerTypesAt(CSpeakerType::FrontLeft).empty();
    if (offersFront)
        InsertByMenu(frontPair, false, {false, true});
    if (row->IsFalvoFamily()) {
        ASSERT_TRUE(offersFront) << "no loudspeaker offered beside the " << GetParam();
        const bool digital = HasDigitalLoudspeakerLinks(*SystemProducts().front());
        const std::vector<bool> wanted = digital ? std::vector<bool>{true, false} : std::vector<bool>{false};
        InsertByMenu(centre, false, wanted);
        InsertByMenu(centre, true, wanted);
        if (!DropFromPalette(CSpeakerType::RearLeft, digital)) {
            EXPECT_TRUE(DropFromPalette(CSpeakerType::RearLeft, false)) << "no rear pair offered";
        }
        EXPECT_EQ(CountSpeakers(), 6) << ::testing::PrintToString(Placed()) << ::testing::PrintToString(TakeAsked());
    } else if (offersFront) {
        EXPECT_EQ(CountSpeakers(), 2) << ::testing::PrintToString(TakeAsked());
    }
    ForEachSpeaker([](CSpeaker& speaker) {
        EXPECT_TRUE(speaker.CanBeWired(false, nullptr)) << speaker.GetDisplayName().c_str();
    });
    const std::vector<std::string> placed = Placed();

    // Next through every page to the last.
    const std::vector<CPropertyPageInfo*>& pages = Frame().GetPages();
    const auto last = std::find_if(pages.rbegin(), pages.rend(), [](CPropertyPageInfo* page) { return page->IsAvailable(); });
    ASSERT_NE(last, pages.rend());
    ASSERT_TRUE(GoToPage([&](CPropertyPageInfo& page) { return &page == *last; }))
        << ::testing::PrintToString(TakeAsked());
    EXPECT_EQ(Placed(), placed);

    // A source to store, then the store from the diagram, where the system
    // was made; where the program offers no loudspeaker beside the
    // controller, the user stores without them when it asks.
    TickASourceWhereNoneIs();
    ASSERT_FALSE(HasFatalFailure());
    if (!offersFront)
        OnMessage("No Front Speakers", MFCUtil::IDYES);
    ASSERT_TRUE(GoToPage([this](CPropertyPageInfo& page) { return &page == &ProductsPart().GetPage(); }));
    TellControllerItsCards();
    StoreToEveryProduct();
    ASSERT_FALSE(HasFatalFailure()) << ::testing::PrintToString(TakeAsked());
    const SystemImage stored = CurrentSystem(true);

    AnswerFileName(sandbox / "built.ovl");
    ClickMenu("FileMenu", "Save &As...");
    ClickMenu("FileMenu", "&New");
    ASSERT_TRUE(SystemProducts().empty()) << ::testing::PrintToString(TakeAsked());
    operations.clear();
    OnDialog<CFetchDialog>([this](QWidget& dialog) { RunOperation(dialog); });
    ClickTool(AppCommand::Fetch);
    ASSERT_FALSE(operations.empty());
    for (const Operation& operation : operations)
        EXPECT_EQ(operation.completedRuns, 1) << ::testing::PrintToString(operation.status);
    const SystemImage fetched = CurrentSystem(true);
    EXPECT_EQ(fetched.products, stored.products);
    EXPECT_EQ(fetched.links, stored.links);
    EXPECT_EQ(Placed(), placed);
}

INSTANTIATE_TEST_SUITE_P(RoadSetUpByHandEach, RoadSetUpByHand, ::testing::ValuesIn(ControllersWalked()), CodeName);

}  // namespace
}  // namespace Road
