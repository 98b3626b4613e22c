/*
 * Checks which loudspeaker types may stand at which position, the sentence given on refusal, and
 * that asking leaves the system unchanged. The answer is found by a trial on the live system, in
 * which loudspeakers are placed and wired for a moment, so the tests compare counts and wiring
 * before and after. A table of cases covers the rules, each case naming a system that is built
 * anew for it. The remaining tests cover the lists of insertable types, the redraws they cause, a
 * failure in mid-trial and an output borrowed from another product.
 */
#include "SpeakerWiringFixture.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/system/SpeakerInsertionRules.h"
#include "model/system/SpeakerWiring.h"

#include <algorithm>
#include <functional>
#include <map>

using namespace ConnectionKind;
using namespace TestFlags;
namespace Roles = SpeakerRoles;

namespace {

// Ten low bits, one for each of the ten positions. The subwoofer set is the same bits moved up by
// SubwooferShift, so one descriptor can carry both sets joined by OR; the 64-bit type keeps the
// shift from being done in a narrower one.
constexpr std::uint64_t kAllMains = 0x3FF;
constexpr std::uint64_t kAllSubs = kAllMains << ConnectorFlag::SubwooferShift;

class SpeakerInsertionRulesTest : public LoudspeakerSystemTest {
protected:
    // Line outputs for every loudspeaker, digital outputs for every
    // loudspeaker; a controller of the Novra series when novra.
    CProduct* MakeFullController(bool novra = false, std::uint32_t flags = 0x20000)
    {
        // Eight outputs of each kind match the limit of eight loudspeakers, so a refusal in these
        // systems comes from a placement rule and not from a shortage of outputs.
        std::vector<CConnectionType> outputs;
        for (int i = 0; i < 8; ++i)
            outputs.push_back(Descriptor(Analogue, Out | kAllMains | kAllSubs));
        for (int i = 0; i < 8; ++i)
            outputs.push_back(Descriptor(DigitalCoax, Out | kAllMains | kAllSubs));
        outputs.push_back(Descriptor(Comms, Out, "1"));
        outputs.push_back(Descriptor(Comms, Out, "2"));
        // The code is all that differs between the two controllers, so the rules must recognise
        // the Novra series by it.
        return MakeController(outputs, flags, novra ? "9CTL" : "CTL1");
    }
    // A controller with line outputs for the front pair only.
    CProduct* MakeFrontOnlyController()
    {
        // No output names a rear, side or centre channel, so a loudspeaker at position 5 finds
        // nothing to feed it and is refused.
        return MakeController({Descriptor(Analogue, Out | Channel(SP::FrontLeft)),
                               Descriptor(Analogue, Out | Channel(SP::FrontRight))});
    }
};

const CSpeakerType* Active()
{
    return Roles::GenericActive();
}
const CSpeakerType* Sub()
{
    return Roles::GenericSubwoofer();
}

struct System {
    const char* name;
    std::function<void(SpeakerInsertionRulesTest&)> build;
};

// One question and its answer. The system is a key into the map of builders, and the type is a
// function, so it is looked up when the case runs rather than when the table is built.
struct Case {
    const char* system;
    const CSpeakerType* (*type)();
    int position;
    const char* message;  // null: accepted
};

}  // namespace

TEST_F(SpeakerInsertionRulesTest, PlacementRulesAndTheirSentences)
{
    auto front = [this](SpeakerInsertionRulesTest&) {
        MakeFullController();
        Place(Active(), SP::FrontLeft);
    };
    // Builders by name. None runs until a case asks for it, after the previous system has been
    // destroyed, so a builder may assume an empty system.
    const std::map<std::string, std::function<void()>> systems = {
        {"empty", [] {}},
        {"controller", [this] { MakeFullController(); }},
        {"front", [&] { front(*this); }},
        {"front, pre-amp", [this] {
             // Flags of 0, without 0x20000, are what make this controller count as a pre-amp.
             MakeFullController(false, 0);
             Place(Active(), SP::FrontLeft);
         }},
        {"front, centre and subwoofer", [&] {
             front(*this);
             Place(Active(), SP::FrontCentre);
             Place(Sub(), SP::FrontCentre);
         }},
        {"seven", [&] {
             // Placing a left loudspeaker fills the right place too, so the count is 2 front + 1
             // centre + 1 subwoofer + 2 rear + 1 rear centre subwoofer = 7. A side pair would make
             // 9, above the limit of 8, although one place is still free.
             front(*this);
             Place(Active(), SP::FrontCentre);
             Place(Sub(), SP::FrontCentre);
             Place(Active(), SP::RearLeft);
             Place(Sub(), SP::RearCentre);
         }},
        {"side subwoofers", [&] {
             front(*this);
             Place(Sub(), SP::SideLeft);
         }},
        {"rear centre", [&] {
             front(*this);
             Place(Active(), SP::FrontCentre);
             Place(Sub(), SP::FrontCentre);
             Place(Sub(), SP::RearCentre);
         }},
        {"sides", [&] {
             front(*this);
             Place(Active(), SP::RearLeft);
             Place(Active(), SP::SideLeft);
         }},
        {"card slots, no card", [this] { MakeController({Descriptor(Comms, Out, "1")}, 0x20000 | 0x400000); }},
        {"front, Pellor", [&] {
             front(*this);
             Make(ProductRoles::Pellor());
         }},
        {"falvo, stereo", [this] {
             CProduct* falvo = MakeCatalogueController(ProductRoles::Falvo());
             // Application 0 is the stereo setting, in which a rear loudspeaker is refused
             // although the front pair is accepted.
             falvo->GetRootItem()->Find("Setup\\Audio\\Application")->SetValue(0);
             Place(Active(), SP::FrontLeft);
         }},
        {"FLV20, analogue front", [this] {
             MakeCatalogueController(ProductRoles::SecondFalvoVariant());
             Place(Active(), SP::FrontLeft);
         }},
        {"FLV20, analogue front and centre", [this] {
             MakeCatalogueController(ProductRoles::SecondFalvoVariant());
             Place(Active(), SP::FrontLeft);
             Place(Active(), SP::FrontCentre);
         }},
        {"FLV20, analogue front, DSP centre", [this] {
             // With the centre digital, the front pair is the one analogue pair. An analogue
             // subwoofer or rear pair would then make neither all analogue nor a single pair, so
             // both are refused, while a digital rear pair fits.
             MakeCatalogueController(ProductRoles::SecondFalvoVariant());
             Place(Active(), SP::FrontLeft);
             Place(Roles::DefaultDigitalCentre(), SP::FrontCentre);
         }},
        {"FLV20, DSP front", [this] {
             // Nothing is analogue yet, so an analogue rear pair is allowed as the only one. An
             // analogue centre or subwoofer is no pair and is refused.
             MakeCatalogueController(ProductRoles::SecondFalvoVariant());
             Place(Roles::DefaultDigitalLoudspeaker(), SP::FrontLeft);
         }},
        {"IST40", [this] { MakeCatalogueController(ProductRoles::Istrel()); }},
        {"novra", [this] {
             MakeFullController(true);
             Place(Active(), SP::FrontLeft);
         }},
        {"front-only outputs", [this] {
             MakeFrontOnlyController();
             Place(Active(), SP::FrontLeft);
         }},
        {"front-only outputs, passive", [this] {
             MakeFrontOnlyController();
             // Only the passive front pair differs from the system before, and it is what adds the
             // sentence about amplifiers to the refusal.
             Place(Roles::GenericPassive(), SP::FrontLeft);
         }},
    };
    const char* const kAllOrOnePairAnalogue =
        "The controller keeps either all its speakers analogue, or only its front pair or only its rear pair "
        "analogue, and a speaker of this type here fits none of these.";
    // Position 0 is front centre, 1 and 7 are the front pair, 6 is side left, and 8 and 9 are the
    // heights. Where several rules refuse, the sentence also fixes which one speaks first: in
    // "seven", position 9 breaks both the height rule and the limit, and the height sentence is
    // expected. Reordering the checks in the rules can therefore fail a case even though the
    // loudspeaker is still refused.
    const Case cases[] = {
        {"empty", &Active, 7, "You must first insert a controller."},
        {"controller", &Active, 7, nullptr},
        {"controller", &Active, 1, nullptr},
        {"controller", &Active, 0, "You must first insert front speakers."},
        {"controller", &Roles::DefaultDigitalSubwoofer, 0,
         "Cannot insert a digital subwoofer unless a DSP speaker is present."},
        {"controller", &Roles::DefaultDigitalCentre, 7, "Cannot insert a centre channel speaker at a non-centre location."},
        {"front", &Roles::DefaultDigitalLoudspeaker, 0, "Cannot insert a non-centre channel speaker at a centre location."},
        // A passive type is accepted when the type chosen for the place in its
        // stead could be wired.
        {"front", &Roles::FirstPassiveModule, 0, nullptr},
        {"front, Pellor", &Roles::FirstPassiveModule, 0,
         "The full range outputs of a Pellor cannot be used to drive low-impedance speakers such as the Truvel series."},
        {"front, Pellor", &Roles::FirstModule, 5, "Only passive rear speakers may be used."},
        {"falvo, stereo", &Active, 5, "A Falvo must be in surround mode to support more than two speakers."},
        {"front, pre-amp", &Active, 0, "Pre-amps can only support front left and right speakers."},
        {"front", &Active, 8, "Height speakers are not supported by Tarn products."},
        {"novra", &Active, 8,
         "You can only place a [small] speaker here if speakers are first placed at side and rear positions."},
        {"seven", &Active, 6,
         "You cannot place any more speakers - the maximum number of speakers (8) would be exceeded."},
        {"seven", &Active, 9, "Height speakers are not supported by Tarn products."},
        {"front", &Sub, 1, "You cannot place a subwoofer here."},
        {"front, centre and subwoofer", &Sub, 0, "You cannot place another subwoofer here."},
        {"front", &Active, 7, "You cannot place another speaker here."},
        {"side subwoofers", &Sub, 0, "You can only place a subwoofer here if you first place a main speaker here."},
        {"front", &Active, 4, "You can only place a subwoofer here."},
        {"front", &Sub, 4,
         "You can only place a subwoofer here if two speakers (one of which must be a subwoofer) are placed at the "
         "front centre position."},
        {"sides", &Sub, 0, nullptr},
        {"front", &Active, 6, "You can only place a main speaker here if speakers are first placed at the rear positions."},
        {"rear centre", &Sub, 6, "You cannot place a speaker here while a speaker is placed at the rear centre position."},
        {"front, centre and subwoofer", &Sub, 4, nullptr},
        {"front", &Active, 5, nullptr},
        {"front-only outputs", &Active, 5, "The controller cannot support a speaker in this position."},
        {"front-only outputs, passive", &Active, 5,
         "The controller cannot support a speaker in this position. Amplifiers are using the analogue outputs of the "
         "controller."},
        {"front", &Roles::YorrinSubwoofer, 0, nullptr},
        {"card slots, no card", &Active, 7, "No card can be added that would support the speaker."},
        // The FLV20 gives back every loudspeaker analogue, or only its front
        // pair or only its rear pair; the IST40 has no other kind.
        {"FLV20, analogue front", &Active, 0, nullptr},
        {"FLV20, analogue front", &Sub, 0, nullptr},
        {"FLV20, analogue front", &Active, 5, nullptr},
        {"FLV20, analogue front", &Roles::DefaultDigitalCentre, 0, nullptr},
        {"FLV20, analogue front and centre", &Active, 5, nullptr},
        {"FLV20, analogue front and centre", &Roles::DefaultDigitalLoudspeaker, 5, kAllOrOnePairAnalogue},
        {"FLV20, analogue front, DSP centre", &Sub, 0, kAllOrOnePairAnalogue},
        {"FLV20, analogue front, DSP centre", &Active, 5, kAllOrOnePairAnalogue},
        {"FLV20, analogue front, DSP centre", &Roles::DefaultDigitalLoudspeaker, 5, nullptr},
        {"FLV20, DSP front", &Active, 0, kAllOrOnePairAnalogue},
        {"FLV20, DSP front", &Sub, 0, kAllOrOnePairAnalogue},
        {"FLV20, DSP front", &Active, 5, nullptr},
        {"IST40", &Roles::DefaultDigitalLoudspeaker, 7, "The controller drives analogue speakers only."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " / " + c.type()->GetCode() + " at " + std::to_string(c.position));
        DestroySystem();
        // A name missing from the map makes at() throw, so a misspelt system fails the test
        // instead of quietly testing an empty one.
        systems.at(c.system)();
        const int speakers = CountSpeakers();
        // The marker shows whether the pointer was written: it must survive an acceptance and be
        // replaced on a refusal.
        const char* message = "untouched";
        const bool accepted = CanInsertSpeaker(c.position, c.type(), &message);
        EXPECT_EQ(accepted, c.message == nullptr);
        EXPECT_STREQ(message, c.message ? c.message : "untouched");
        EXPECT_EQ(CountSpeakers(), speakers) << "the trial leaves the table as it was";
    }
}

TEST_F(SpeakerInsertionRulesTest, InsertableListsFollowTheSystemAndTheDeveloperSwitch)
{
    // The lists are rebuilt by this call, so the test repeats it after each change and before
    // reading them.
    UpdateInsertableSpeakerTypes();
    EXPECT_TRUE(InsertableSpeakerTypes().empty()) << "no controller";
    for (int position = 0; position < kSpeakerPositionCount; ++position)
        EXPECT_TRUE(InsertableSpeakerTypesAt(position).empty());

    MakeFullController();
    UpdateInsertableSpeakerTypes();
    // Compares addresses, not names: a type is in the list only if the catalogue's own row is.
    const auto has = [](const Util::Vector<CProductType*>& list, const CSpeakerType* type) {
        return std::find(list.begin(), list.end(), type) != list.end();
    };
    // Only the front pair may be placed first.
    EXPECT_TRUE(has(InsertableSpeakerTypesAt(SP::FrontLeft), Active()));
    EXPECT_TRUE(has(InsertableSpeakerTypesAt(SP::FrontLeft), Roles::DefaultDigitalLoudspeaker()));
    EXPECT_FALSE(has(InsertableSpeakerTypesAt(SP::FrontLeft), Roles::DefaultDigitalCentre()));
    // With no front loudspeakers yet, the centre is refused for every type, which is the rule
    // behind "You must first insert front speakers."
    EXPECT_TRUE(InsertableSpeakerTypesAt(SP::FrontCentre).empty());
    // The comparison has to be strict for is_sorted; two names that compare equal may stand in
    // either order.
    EXPECT_TRUE(std::is_sorted(InsertableSpeakerTypes().begin(), InsertableSpeakerTypes().end(),
                               [](const CProductType* a, const CProductType* b) {
                                   return CompareSpeakerTypeNames(a, b) < 0;
                               }));
    // The list holds base pointers, and the cast relies on its entries being loudspeaker types.
    for (const CProductType* type : InsertableSpeakerTypes())
        EXPECT_FALSE(static_cast<const CSpeakerType*>(type)->IsVariant()) << type->GetCode();
    EXPECT_EQ(CountSpeakers(), 0);

    // A hidden row is offered only in developer mode.
    std::vector<const CSpeakerType*> hidden;
    // Collected from the full table before the switch, so the same rows are checked with developer
    // mode off and on.
    for (const CSpeakerType* row : SpeakerTypes())
        if (row->IsHidden())
            hidden.push_back(row);
    for (const CSpeakerType* row : hidden)
        EXPECT_FALSE(has(InsertableSpeakerTypes(), row));
    CProductType::SetDeveloperMode(true);
    UpdateInsertableSpeakerTypes();
    // Only rows that could stand at front left are checked. A subwoofer, for one, would be refused
    // there whether hidden or not, and prove nothing about the switch.
    for (const CSpeakerType* row : hidden)
        if (row->IsAnalogue() && !row->IsSubwoofer() && !row->HasFlag(0x200)) {
            EXPECT_TRUE(has(InsertableSpeakerTypesAt(SP::FrontLeft), row)) << row->GetCode();
        }
}

TEST_F(SpeakerInsertionRulesTest, ARebuildOfTheListsAsksForOneRedrawAtMost)
{
    MakeFullController();
    // A digital front pair and an analogue rear pair put both kinds of output in use, so the
    // trials have existing links of each kind to disturb.
    Place(Roles::DefaultDigitalLoudspeaker(), SP::FrontLeft);
    Place(Active(), SP::RearLeft);
    RewireAllSpeakers();
    const std::string wired = WhoFeedsWhom();
    // Cleared after the set-up, whose own calls must not count.
    shell.calls.clear();
    // This counter is not reset but remembered, so the check below is on the difference.
    const int changes = document.systemChanges;
    UpdateInsertableSpeakerTypes();
    // The three kinds of repaint share one allowance. The rebuild tries many types at many
    // positions, so a repaint for each trial would go far beyond 1.
    EXPECT_LE(shell.CountCalls("RedrawDiagram") + shell.CountCalls("InvalidateConnection") +
                  shell.CountCalls("RefreshProductWindow"),
              1);
    EXPECT_EQ(document.systemChanges, changes) << "the trials are no change of the system";
    EXPECT_EQ(WhoFeedsWhom(), wired) << "the trials leave the wiring as it was";
    // Two pairs, 2 + 2 = 4: no trial loudspeaker has stayed behind.
    EXPECT_EQ(CountSpeakers(), 4);
    EXPECT_TRUE(shell.pages.empty());
}

TEST_F(SpeakerInsertionRulesTest, TheTrialPutsTheSystemBackWhenSomethingThrows)
{
    // A shell whose window question fails once, in the middle of the trial.
    struct FailingShell : FakeShell {
        // Mutable because the overridden question is const yet has to count down.
        mutable int failures = 0;
        bool HasProductWindow(const CProduct& product) const override
        {
            // Zero means never fail, so building the system is undisturbed. Set to 3, it goes to
            // 2, then 1, and the third question reaches 0 and throws. After that it stays at 0, so
            // putting the system back may ask again without a second failure.
            if (failures > 0 && --failures == 0)
                throw std::runtime_error("no window");
            return FakeShell::HasProductWindow(product);
        }
    } failing;
    SetModelShell(&failing);
    const CProduct* controller = MakeFullController();
    // Counts the controller's own connectors that have a link, which would reveal one left
    // pointing at a removed trial loudspeaker.
    const auto linkedConnectors = [controller] {
        return std::count_if(controller->GetConnections().begin(), controller->GetConnections().end(),
                             [](const CConnection* connector) { return connector->IsConnected(); });
    };
    Place(Active(), SP::FrontLeft);
    RewireAllSpeakers();
    const std::string wired = WhoFeedsWhom();
    // Without any wiring to begin with, the comparison at the end would match two empty strings
    // and show nothing.
    ASSERT_FALSE(wired.empty());
    const auto linked = linkedConnectors();
    // Armed only now, after the wiring and the snapshots, so that the failure falls inside the
    // trial.
    failing.failures = 3;
    EXPECT_THROW(CanWireSpeakerAt(Active(), SP::RearLeft), std::runtime_error);
    EXPECT_EQ(failing.failures, 0) << "the failure came from the trial";
    EXPECT_EQ(linkedConnectors(), linked) << "the trial loudspeakers' links went with them";
    EXPECT_EQ(CountSpeakers(), 2);
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::RearLeft), nullptr);
    EXPECT_EQ(WhoFeedsWhom(), wired);
    // The failing shell is local to this test, so the fixture's shell must be back in place before
    // it goes out of scope.
    SetModelShell(&shell);
}

TEST_F(SpeakerInsertionRulesTest, TheTrialGivesBackAnOutputItTookFromAnotherProduct)
{
    // A is the only output that could feed a loudspeaker, and the recorder is about to occupy it,
    // so the trial has to take it from there.
    CProduct* controller = MakeController({Descriptor(DigitalCoax, Out | kAllMains | kAllSubs, "A"),
                                           Descriptor(Comms, Out, "1"), Descriptor(Comms, Out, "2")});
    CProduct* recorder = MakeProduct(TypeFlags::Source, {Descriptor(DigitalCoax, In, "R")}, "REC1");
    CConnection* output = controller->GetConnections()[0];
    CConnection* recorderInput = recorder->GetConnections()[0];
    output->Connect(recorderInput, false);
    ASSERT_TRUE(output->IsConnectedTo(recorderInput));
    // The answer is ignored on purpose: whether or not the wiring succeeds, the recorder must have
    // its link back.
    CanWireSpeakerAt(Roles::DefaultDigitalLoudspeaker(), SP::FrontLeft);
    EXPECT_TRUE(output->IsConnectedTo(recorderInput));
    EXPECT_EQ(CountSpeakers(), 0);
}
