// A system of each controller family the controller palette offers, and of
// every Falvo-class model, set up by hand as a user sets it up: the
// controller dragged onto the diagram, its loudspeakers from Insert > Speaker
// and the Loudspeakers palette (a Falvo-class unit also a centre, a
// subwoofer and a rear pair), linked by the program's own wiring; Next
// through every page to the last, a Store into the controller on its line,
// and a Fetch into a new document that gives back the same products and
// links.

#include "RoadByHand.h"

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
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/productspage/ProductsPagePart.h"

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

// Whether the controller has a digital output that feeds a loudspeaker.
bool HasDigitalLoudspeakerLinks(const CProduct& controller)
{
    const auto& connectors = controller.GetConnections();
    return std::any_of(connectors.begin(), connectors.end(), [](const CConnection* connector) {
        return connector->IsOutput() && connector->IsDigitalAudioKind() && connector->GetChannelMask() != 0;
    });
}

class RoadSetUpByHand : public RoadByHand, public ::testing::WithParamInterface<std::string> {};

TEST_P(RoadSetUpByHand, TheSystemReachesTheLastPageStoresAndFetchesBack)
{
    const CProductType* row = CProductType::Find(GetParam().c_str());
    ASSERT_NE(row, nullptr);
    StartOnTheProductsPage(GetParam());
    PlaceController(*row);
    ASSERT_FALSE(HasFatalFailure());

    // The front pair where the program offers one, active analogue where it
    // can be; a Falvo-class unit, in surround, takes the centre, the
    // subwoofer and the rear pair too, digital where it has digital links (its
    // analogue outputs say which of its loudspeakers are analogue, the front
    // pair's first).
    const bool offersFront = !InsertableSpeakerTypesAt(CSpeakerType::FrontLeft).empty();
    if (offersFront)
        InsertByMenu(kFrontPairRadio, false, {false, true});
    if (row->IsFalvoFamily()) {
        ASSERT_TRUE(offersFront) << "no loudspeaker offered beside the " << GetParam();
        const bool digital = HasDigitalLoudspeakerLinks(*SystemProducts().front());
        const std::vector<bool> wanted = digital ? std::vector<bool>{true, false} : std::vector<bool>{false};
        InsertByMenu(kCentreRadio, false, wanted);
        InsertByMenu(kCentreRadio, true, wanted);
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
    if (!offersFront)
        OnMessage("No Front Speakers", MFCUtil::IDYES);
    StoreAndFetchBack();
    EXPECT_EQ(Placed(), placed);
}

INSTANTIATE_TEST_SUITE_P(RoadSetUpByHandEach, RoadSetUpByHand, ::testing::ValuesIn(ControllersWalked()), CodeName);

}  // namespace
}  // namespace Road
