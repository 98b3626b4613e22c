// Every mix of analogue and DSP loudspeakers a Falvo-class controller with
// digital outputs can be given by hand: the front pair, the centre, the
// centre subwoofer and the rear pair, each analogue or DSP, taken from
// Insert > Speaker (the front pair, the centre and the subwoofer) and the
// Loudspeakers palette (the rear pair). A mix the program takes is stored
// into the controller on its line, at the product's own pace, and fetched
// into a new document: the same loudspeakers come back, each of its kind. A
// mix the controller cannot hold is not offered, or is told as the user
// leaves the Products page for the store: the row says which.
// And documents with loudspeakers their controller cannot keep (an earlier
// version's IST40 with DSP loudspeakers, an FLV20 with analogue front pair
// and subwoofer beside DSP centre and rear pair):
// the open keeps them and says so once, the store refuses them before it
// writes, and once the user has mended them on the Products page the
// document saves, stores and fetches back what it then holds.

#include "RoadByHand.h"
#include "RoadEarlierDocuments.h"

#include "app/AppCommands.h"
#include "app/MainFrame.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerType.h"
#include "ui/editors/SpeakerPropertiesSheet.h"
#include "ui/operations/StoreDialog.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductsPagePart.h"
#include "uiframework/core/StandardIds.h"
#include "support/TestFiles.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Road {
namespace {

struct Mix {
    const char* code;
    const char* kinds;    // the front pair, centre, subwoofer, rear pair: A analogue, D DSP
    const char* outcome;  // "stored", "not offered: <place>" or "told: <caption>: <first line>"
};

// The FLV20 keeps either every loudspeaker analogue, or only its front pair
// or only its rear pair: a mix that neither the value earlier versions wrote
// nor another gives back is refused at its first loudspeaker that leaves it
// none of these. A Tessaro subwoofer (the only DSP one offered beside
// analogue front and centre loudspeakers) cannot be linked beside a DSP rear
// pair.
const Mix kMixes[] = {
    {"FLV10", "AAAA", "stored"}, {"FLV10", "AAAD", "stored"}, {"FLV10", "AADA", "stored"},
    {"FLV10", "AADD", "told: Connect all Speakers: Not all speakers can be connected to the FLV10."},
    {"FLV10", "ADAA", "stored"}, {"FLV10", "ADAD", "stored"}, {"FLV10", "ADDA", "stored"},
    {"FLV10", "ADDD", "stored"}, {"FLV10", "DAAA", "stored"}, {"FLV10", "DAAD", "stored"},
    {"FLV10", "DADA", "stored"}, {"FLV10", "DADD", "stored"}, {"FLV10", "DDAA", "stored"},
    {"FLV10", "DDAD", "stored"}, {"FLV10", "DDDA", "stored"}, {"FLV10", "DDDD", "stored"},

    {"FLV20", "AAAA", "stored"}, {"FLV20", "AAAD", "not offered: rear"},
    {"FLV20", "AADA", "not offered: subwoofer"}, {"FLV20", "AADD", "not offered: subwoofer"},
    {"FLV20", "ADAA", "not offered: subwoofer"}, {"FLV20", "ADAD", "not offered: subwoofer"},
    {"FLV20", "ADDA", "not offered: rear"}, {"FLV20", "ADDD", "stored"},
    {"FLV20", "DAAA", "not offered: centre"}, {"FLV20", "DAAD", "not offered: centre"},
    {"FLV20", "DADA", "not offered: centre"}, {"FLV20", "DADD", "not offered: centre"},
    {"FLV20", "DDAA", "not offered: subwoofer"}, {"FLV20", "DDAD", "not offered: subwoofer"},
    {"FLV20", "DDDA", "stored"}, {"FLV20", "DDDD", "stored"},

    {"FLS30", "AAAA", "stored"}, {"FLS30", "AAAD", "stored"}, {"FLS30", "AADA", "stored"},
    {"FLS30", "AADD", "told: Connect all Speakers: Not all speakers can be connected to the FLS30."},
    {"FLS30", "ADAA", "stored"}, {"FLS30", "ADAD", "stored"}, {"FLS30", "ADDA", "stored"},
    {"FLS30", "ADDD", "stored"}, {"FLS30", "DAAA", "stored"}, {"FLS30", "DAAD", "stored"},
    {"FLS30", "DADA", "stored"}, {"FLS30", "DADD", "stored"}, {"FLS30", "DDAA", "stored"},
    {"FLS30", "DDAD", "stored"}, {"FLS30", "DDDA", "stored"}, {"FLS30", "DDDD", "stored"},
};

void PrintTo(const Mix& mix, std::ostream* out)
{
    *out << mix.code << " " << mix.kinds;
}

class RoadSpeakerKinds : public RoadByHand, public ::testing::WithParamInterface<Mix> {};

TEST_P(RoadSpeakerKinds, AMixOfferedIsStoredAndFetchedBackAndOneNotHeldIsNotOffered)
{
    const Mix& mix = GetParam();
    const CProductType* row = CProductType::Find(mix.code);
    ASSERT_NE(row, nullptr);
    StartOnTheProductsPage(mix.code, Pace::RealTime);
    PlaceController(*row);
    ASSERT_FALSE(HasFatalFailure());

    // Each place of the mix with the type a user of this controller takes
    // for its kind (another of the kind where that one is not offered).
    struct Place {
        const char* name;
        int position;
        bool subwoofer;
        const char* analogue;
        const char* digital;
    };
    const Place places[] = {{"front", CSpeakerType::FrontLeft, false, "Analogue [active]", "Veltra"},
                            {"centre", CSpeakerType::FrontCentre, false, "Analogue [active]", "Veltra HC"},
                            {"subwoofer", CSpeakerType::FrontCentre, true, "Subwoofer", "Grava"},
                            {"rear", CSpeakerType::RearLeft, false, "Analogue [active]", "Veltra"}};
    std::string refused;
    for (int at = 0; at < 4 && refused.empty(); ++at) {
        const Place& place = places[at];
        const bool digital = mix.kinds[at] == 'D';
        const std::string type = digital ? place.digital : place.analogue;
        const bool inserted =
            place.position == CSpeakerType::RearLeft
                ? DropFromPalette(place.position, digital, type)
                : InsertByMenu(place.position == CSpeakerType::FrontLeft ? kFrontPairRadio : kCentreRadio,
                               place.subwoofer, {digital}, type);
        if (!inserted)
            refused = place.name;
    }
    // Next, as the user leaves the Products page for the store: a message
    // that keeps them there tells what the controller cannot hold.
    std::string outcome = refused.empty() ? "" : "not offered: " + refused;
    if (outcome.empty()) {
        TakeAsked();
        ClickTool(AppCommand::NextPage);
        const bool kept = Frame().GetCurrentPage() == &ProductsPart().GetPage();
        for (const std::string& question : TakeAsked())
            if (kept && question.rfind("message ", 0) == 0)
                outcome = "told: " + question.substr(8, question.find('\n') - 8);
    }
    EXPECT_EQ(outcome.empty() ? "stored" : outcome, mix.outcome) << ::testing::PrintToString(Placed());
    if (!outcome.empty() || std::string(mix.outcome) != "stored")
        return;
    ASSERT_EQ(CountSpeakers(), 6) << ::testing::PrintToString(Placed()) << ::testing::PrintToString(TakeAsked());
    const std::vector<std::string> placed = Placed();

    StoreAndFetchBack();
    EXPECT_EQ(Placed(), placed);
}

std::string MixName(const ::testing::TestParamInfo<Mix>& info)
{
    return std::string(info.param.code) + "_" + info.param.kinds;
}

INSTANTIATE_TEST_SUITE_P(RoadSpeakerKindsEach, RoadSpeakerKinds, ::testing::ValuesIn(kMixes), MixName);

class RoadSpeakersNotKept : public RoadByHand {
protected:
    // The document written by an earlier version, opened with File > Open:
    // the one message the open shows.
    std::string OpenTold(const std::string& text)
    {
        const std::filesystem::path file = sandbox / "earlier.ovl";
        TestSupport::WriteFile(file, text);
        TakeAsked();
        AnswerFileName(file);
        ClickMenu("FileMenu", "&Open...");
        Idle();
        EXPECT_EQ(CountSpeakers(), 6) << ::testing::PrintToString(Placed());
        std::vector<std::string> asked = Messages();
        EXPECT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
        return asked.empty() ? std::string() : asked.front();
    }
    // The message boxes shown since the last look.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> asked = TakeAsked();
        std::erase_if(asked, [](const std::string& question) { return question.rfind("message ", 0) != 0; });
        return asked;
    }
    // The loudspeaker's Properties window, opened from its window's menu on
    // the diagram: the preferred type where its type list offers it, else
    // the first of the kind, chosen with the keys; OK.
    void ChangeType(CSpeaker& speaker, bool digital, const std::string& preferred)
    {
        bool chosen = false;
        const bool subwoofer = speaker.IsSubwoofer();
        OnDialog<CSpeakerPropertiesSheet>([&](CSpeakerPropertiesSheet& sheet) {
            QComboBox& types = *sheet.GetSpeakerPage()->GetTypeCombo();
            for (const bool onlyPreferred : {true, false}) {
                const auto fits = [&] {
                    const std::string name = types.currentText().toStdString();
                    const CSpeakerType* type = SpeakerTypeNamed(name);
                    return type && Fits(*type, subwoofer, digital) && (!onlyPreferred || name == preferred);
                };
                types.setFocus();
                QTest::keyClick(&types, Qt::Key_Home);
                for (int step = 0; step < types.count() && !fits(); ++step)
                    QTest::keyClick(&types, Qt::Key_Down);
                chosen = fits();
                if (chosen)
                    break;
            }
            ClickId(sheet, MFCUtil::IDOK);
        }, true);
        QWidget* window = Canvas().GetProductWindow(&speaker);
        ASSERT_NE(window, nullptr);
        Road::ChooseFromMenu(*window, window->rect().center(), QStringLiteral("P&roperties"));
        Idle();
        EXPECT_TRUE(chosen) << "no type of the kind offered for " << speaker.GetDisplayName().c_str();
    }
    static CSpeaker& At(int position, bool subwoofer)
    {
        CSpeaker* speaker = subwoofer ? CSpeaker::GetSubwooferAt(position) : CSpeaker::GetSpeakerAt(position);
        if (!speaker)
            throw std::runtime_error("no loudspeaker at " + std::to_string(position));
        return *speaker;
    }
};

TEST_F(RoadSpeakersNotKept, AnEarlierIstrelDocumentWithDigitalLoudspeakersIsToldMendedSavedAndStored)
{
    StartOnTheProductsPage("IST40");
    // An earlier version's document: five Veltra and a Grava, no settings.
    const std::string told = OpenTold(WithEveryFalvoPlaceTaken("IST40", "", {"Veltra", "Veltra", "Grava", "Veltra"}));
    EXPECT_NE(told.find("The IST40 drives analogue speakers only"), std::string::npos) << told;
    for (const char* line : {"The Front left Veltra", "The Front right Veltra", "The Front centre Veltra",
                             "The Front centre subwoofer Grava", "The Rear left Veltra", "The Rear right Veltra"})
        EXPECT_NE(told.find(std::string(line) + " would come back from it as an analogue speaker."),
                  std::string::npos)
            << line << " in " << told;

    // Mended on the Products page, the front pair last (a partner follows);
    // until the last, the loudspeakers not yet mended cannot be linked.
    OnMessage("Could not Connect Speakers", MFCUtil::IDOK);
    ChangeType(At(CSpeakerType::FrontCentre, true), false, "Subwoofer");
    ChangeType(At(CSpeakerType::FrontCentre, false), false, "Analogue [active]");
    ChangeType(At(CSpeakerType::RearLeft, false), false, "Analogue [active]");
    ChangeType(At(CSpeakerType::FrontLeft, false), false, "Analogue [active]");
    TakeAsked();
    ForEachSpeaker([](CSpeaker& speaker) { EXPECT_TRUE(speaker.IsAnalogue()) << speaker.GetDisplayName().c_str(); });
    EXPECT_EQ(CountSpeakers(), 6) << ::testing::PrintToString(Placed());

    // The save writes what the loudspeakers now are, and the store takes them.
    AnswerFileName(sandbox / "mended.ovl");
    ClickMenu("FileMenu", "Save &As...");
    EXPECT_EQ(SavedChoice(TestSupport::ReadFile(sandbox / "mended.ovl"), "FrontSpeakersAnalogue"), "Yes");
    const std::vector<std::string> placed = Placed();
    StoreAndFetchBack();
    EXPECT_EQ(Placed(), placed);
}

TEST_F(RoadSpeakersNotKept, AnFLV20DocumentWithAMixItCannotHoldIsToldRefusedByTheStoreThenMended)
{
    StartOnTheProductsPage("FLV20", Pace::RealTime);
    // Analogue front pair and subwoofer, DSP centre and rear pair: its
    // analogue outputs would give back every loudspeaker analogue.
    const std::string told =
        OpenTold(WithEveryFalvoPlaceTaken("FLV20", "", {"Analogue [active]", "Veltra HC", "Subwoofer", "Veltra"}));
    const std::string named = "The Front centre Veltra HC would come back from it as an analogue speaker.";
    EXPECT_NE(told.find("The FLV20 keeps either all its speakers analogue, or only its front pair or only its rear "
                        "pair analogue, so it cannot keep these speakers as they are:"),
              std::string::npos)
        << told;
    for (const std::string& line : {named, std::string("The Rear left Veltra would come back from it as an analogue "
                                                       "speaker."),
                                    std::string("The Rear right Veltra would come back from it as an analogue "
                                                "speaker.")})
        EXPECT_NE(told.find(line), std::string::npos) << line << " in " << told;
    EXPECT_EQ(told.find("subwoofer"), std::string::npos) << told;

    // The store names what the product would not keep, and writes nothing.
    TickASourceWhereNoneIs();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(GoToPage([this](CPropertyPageInfo& page) { return &page == &ProductsPart().GetPage(); }));
    OnMessage("Store to Product", MFCUtil::IDNO);
    const Operation refused = RunFromTheToolbar<CStoreDialog>(AppCommand::Store);
    EXPECT_EQ(refused.completedRuns, 0);
    EXPECT_TRUE(std::any_of(refused.status.begin(), refused.status.end(),
                            [&](const std::string& line) { return line.find(named) != std::string::npos; }))
        << ::testing::PrintToString(refused.status);
    EXPECT_TRUE(Has(refused.status, "Store failed.")) << ::testing::PrintToString(refused.status);
    EXPECT_TRUE(controller->Loader().Commands().empty()) << "the product was written to";

    // The subwoofer made a DSP one on the Products page: stored, and fetched
    // back as it is.
    ChangeType(At(CSpeakerType::FrontCentre, true), true, "Grava");
    const std::vector<std::string> placed = Placed();
    StoreAndFetchBack();
    EXPECT_EQ(Placed(), placed);
}

}  // namespace
}  // namespace Road
