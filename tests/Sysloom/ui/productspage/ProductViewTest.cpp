// The Products page as a page: its information text, done and ready flags,
// entering it, the status text, and the checks when the user moves on (front
// loudspeakers, wiring, room correction).

#include "ProductsPageFixture.h"

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerType.h"
#include "model/system/SpeakerInsertionRules.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "uiframework/app/Commands.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// Drives the whole page through the fixture: products go in through Insert, which also runs the
// idle pass, and then the view's calls and the canvas's status query are checked against the state
// of the model. Questions to the user get scripted answers, set before OnLeave is called and
// counted after it. Tests that loop over rows with questions destroy the system and clear the
// record of questions at the start of each round, so a count of one speaks for that round alone.
class ProductViewTest : public ProductsPageTest {};

TEST_F(ProductViewTest, TheInformationTextAsksForWhatIsMissing)
{
    const std::string empty = View().GetInfoText().c_str();
    // A result of 0 from rfind with position 0 means the text starts with this sentence; what
    // follows it may vary.
    EXPECT_EQ(empty.rfind("This page allows you to insert <a helpid=\"32458\">products</a>", 0), 0u);
    EXPECT_NE(empty.find(" To begin, you must <a cmdid=\"32423\">fetch from</a> or <a cmdid=\"32260\">insert</a> a "
                         "controller."),
              std::string::npos);
    EXPECT_FALSE(View().IsReady());

    CProduct* controller = Insert(ProductRoles::KalvoV4());
    CProduct* player = Insert(CProductType::Find("CDP10"));
    ASSERT_NE(player, nullptr);
    Bar().UpdateTabs();
    EXPECT_TRUE(View().IsReady());
    std::string text = View().GetInfoText().c_str();
    EXPECT_NE(text.find(" You can <a cmdid=\"458\">insert a source</a>"), std::string::npos);
    // The controller has no link either, yet only the player is listed.
    EXPECT_EQ(GetProductsWithUnconnectedAudio(), std::vector<CProduct*>{player});
    // The audio source connections are shown: drag from the outputs.
    EXPECT_NE(text.find(" Drag from source outputs to connect them to the " + std::string(controller->GetDefaultName().c_str()) +
                        "."),
              std::string::npos);
    // The player is still unlinked, so the text must go on asking, now with the command that shows
    // the source connections.
    pageShell->SetViewOption(ViewOption::AudioSource, false);
    text = View().GetInfoText().c_str();
    EXPECT_NE(text.find("<a cmdid=\"32237\">showing source connections</a> [toolbar button <img src=\"32237\"/>]"),
              std::string::npos);
    ASSERT_NE(LinkFirstPair(player, controller), nullptr);
    EXPECT_TRUE(GetProductsWithUnconnectedAudio().empty());
    text = View().GetInfoText().c_str();
    // The view option is still off, so the phrase can only have gone because of the link just
    // made.
    EXPECT_EQ(text.find("showing source connections"), std::string::npos);
}

// The text asks for a source's links as long as one has none, whatever made
// or took away a link (the user, the program) or a product: the walk of the
// products it rests on is made again once the system changed.
TEST_F(ProductViewTest, TheInformationTextFollowsEachLinkAndEachProduct)
{
    CProduct* controller = Insert(ProductRoles::KalvoV4());
    CProduct* player = Insert(CProductType::Find("CDP10"));
    ASSERT_NE(player, nullptr);
    // Each call fetches the text anew, so the answer belongs to the system at that moment. The
    // fragment stops before the controller's name.
    const auto asks = [this] {
        return View().GetInfoText().find(" Drag from source outputs to connect them") != Util::String::npos;
    };
    EXPECT_TRUE(asks());
    EXPECT_TRUE(asks()) << "asked again, nothing changed";
    CConnection* output = LinkFirstPair(player, controller);
    ASSERT_NE(output, nullptr);
    EXPECT_FALSE(asks()) << "linked";
    // The link is cut in the model directly, not by a command of the page, so the text has to
    // notice a change the page did not make.
    output->Disconnect();
    EXPECT_TRUE(asks()) << "unlinked";
    // The first player is linked again so that the second one is the only possible reason for the
    // next request.
    ASSERT_NE(LinkFirstPair(player, controller), nullptr);
    EXPECT_FALSE(asks());
    CProduct* second = Insert(CProductType::Find("CDP10"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(asks()) << "a second player, not linked";
    CProduct::Destroy(second);
    EXPECT_FALSE(asks()) << "the second player taken away";
}

// No product is inserted here: an empty system does not keep the page from being done once it has
// been entered.
TEST_F(ProductViewTest, EnteringMarksItDoneAndAsksForTheConnectionButtons)
{
    EXPECT_FALSE(View().IsDone());
    EXPECT_TRUE(View().OnEnter(1));
    EXPECT_TRUE(View().IsDone());
    // The recorded requests add up in order: 300 after entering, then 300 and 302 after leaving.
    EXPECT_EQ(services.toolbars, std::vector<int>{300});
    EXPECT_EQ(View().GetTitle(), "Products");
    // Leaving takes the buttons away again, for a next page that has none.
    EXPECT_TRUE(View().OnLeave(-1));
    EXPECT_EQ(services.toolbars, (std::vector<int>{300, 302}));
}

TEST_F(ProductViewTest, TheStatusTextAsksForFrontSpeakers)
{
    Util::String text;
    EXPECT_EQ(Canvas().OnPageQuery(text), 0);
    Insert(ProductRoles::KalvoV4());
    EXPECT_EQ(Canvas().OnPageQuery(text), 1);
    EXPECT_EQ(text, "You must add front speakers");
    ASSERT_NE(InsertSpeaker(SpeakerRoles::GenericActive(), CSpeakerType::FrontLeft, true, false), nullptr);
    // The text still holds the message of the query before. It is emptied first so that the last
    // check shows that a query returning 0 adds nothing.
    text.clear();
    EXPECT_EQ(Canvas().OnPageQuery(text), 0);
    EXPECT_TRUE(text.empty());
}

TEST_F(ProductViewTest, MovingOnWithoutFrontSpeakersOfAHovanControllerIsRefused)
{
    // The HVX30 has outputs a front pair can use, the HVN10 alone has none.
    struct Case {
        const CProductType* controller;
        bool canInsert;
    };
    // Both rows must be refused, but for different reasons: the first controller leads to a
    // question that Yes can act on, the second only to a notice.
    for (const Case& row : {Case{ProductRoles::HovanModel3(), true}, Case{ProductRoles::Hovan(), false}}) {
        SCOPED_TRACE(CProductType::GetName(row.controller).c_str());
        DestroySystem();
        // Without this the second row would still see the first row's question and the count of
        // one would fail.
        MFCUtil::CResponder::Instance().Reset();
        Insert(row.controller);
        ASSERT_TRUE(SystemProducts().front()->IsHovanFamily());
        // The idle pass in Insert does not include this call, so it is made here before
        // CanInsertSpeakerAt is relied on.
        UpdateInsertableSpeakerTypes();
        ASSERT_EQ(CProductCtrl::CanInsertSpeakerAt(CSpeakerType::FrontLeft), row.canInsert);
        int opened = 0;
        // The replacement inserts nothing and returns false, so the front left stays empty after a
        // Yes and the IsDone check below holds for both rows. It refers to this row's counter; the
        // next row puts a new one in its place and TearDown clears the last.
        GetProductWindowDialogs().insertSpeaker = [&opened](QWidget*, int position, const CProductType*) {
            EXPECT_EQ(position, CSpeakerType::FrontLeft);
            ++opened;
            return false;
        };
        // Yes is scripted for both rows. In the second it must open nothing, since no front
        // position can be filled.
        MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDYES);
        EXPECT_FALSE(View().OnLeave(1));
        const auto& asked = MFCUtil::CResponder::Instance().Asked();
        ASSERT_EQ(asked.size(), 1u);
        if (row.canInsert) {
            EXPECT_EQ(asked[0].text.toStdString(),
                      "You must place speakers at the front left and right positions.\nDo you wish to do this now?");
            EXPECT_EQ(opened, 1) << "Yes opens the loudspeaker insertion at the front left";
        } else {
            EXPECT_EQ(asked[0].caption.toStdString(), "Cannot Insert Front Speakers");
            EXPECT_EQ(opened, 0);
        }
        // Going back checks nothing of it.
        EXPECT_TRUE(View().OnLeave(-1));
        EXPECT_EQ(MFCUtil::CResponder::Instance().Asked().size(), 1u);
        // Not done while the front left loudspeaker is missing.
        View().SetDone(true);
        // IsDone weighs the system as well as the flag: the flag was set on the line above and the
        // answer is still no.
        EXPECT_FALSE(View().IsDone());
    }
}

TEST_F(ProductViewTest, MovingOnNeedsEveryLoudspeakerWired)
{
    // Passive loudspeakers need an amplifier the system does not have: the
    // page says so and stays. Active ones are wired: the page lets the user on,
    // and asks nothing of sources, since the controller is a product of the
    // system.
    struct Case {
        const CSpeakerType* type;
        bool wired;
    };
    for (const Case& row : {Case{SpeakerRoles::GenericPassive(), false}, Case{SpeakerRoles::GenericActive(), true}}) {
        SCOPED_TRACE(row.wired ? "active" : "passive");
        DestroySystem();
        MFCUtil::CResponder::Instance().Reset();
        Insert(ProductRoles::HovanModel3());
        UpdateInsertableSpeakerTypes();
        ASSERT_NE(InsertSpeaker(row.type, CSpeakerType::FrontLeft, true, false), nullptr);
        // Inserting at the front left is expected to fill the front right too, so the missing pair
        // cannot be what OnLeave complains about.
        ASSERT_NE(CSpeaker::GetSpeakerAt(CSpeakerType::FrontRight), nullptr);
        // The answer is used only in the passive row; the active row must ask nothing at all.
        MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDNO);
        EXPECT_EQ(View().OnLeave(1), row.wired);
        const auto& asked = MFCUtil::CResponder::Instance().Asked();
        if (row.wired) {
            EXPECT_TRUE(asked.empty());
        } else {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].caption.toStdString(), "Connect all Speakers");
            EXPECT_EQ(asked[0].text.toStdString().rfind("Not all speakers can be connected to the HVX30.", 0), 0u);
        }
    }
}

// The reverse of the refused case above: there the flag is set and the loudspeakers are missing,
// here the loudspeakers are wired and the flag is missing until OnEnter sets it.
TEST_F(ProductViewTest, AWiredSystemIsDoneOnlyOnceThePageWasVisited)
{
    Insert(ProductRoles::Hovan());
    CProduct* amplifier = Insert(ProductRoles::Velmar());
    ASSERT_NE(amplifier, nullptr);
    ASSERT_NE(InsertSpeaker(SpeakerRoles::GenericPassive(), CSpeakerType::FrontLeft, true, false), nullptr);
    // A place in the table can hold null, and a loudspeaker that already has a link is passed
    // over, so LinkFirstPair is called only where a link is still needed.
    for (const auto& place : SpeakerTable())
        for (CProduct* speaker : place)
            if (speaker && speaker->GetConnections().CountConnected(-1) < 1) {
                ASSERT_NE(LinkFirstPair(amplifier, speaker), nullptr) << "every loudspeaker is wired";
            }
    EXPECT_FALSE(View().IsDone());
    View().OnEnter(1);
    EXPECT_TRUE(View().IsDone());
}

TEST_F(ProductViewTest, TheConnectionViewsNeedAControllerAndTheSourceButtonShowsEitherKind)
{
    // Returns enabled and checked, in that order. A handler that sets neither leaves the defaults:
    // enabled, not checked.
    const auto state = [this](int id) {
        MFCUtil::CCmdUI ui(id);
        EXPECT_TRUE(MFCUtil::CCommands::Instance().Update(ui, &View())) << id;
        return std::make_pair(ui.enabled.value_or(true), ui.checked.value_or(false));
    };
    const int views[] = {CProductCtrl::ID_VIEW_AUDIO_SOURCE, CProductCtrl::ID_VIEW_VIDEO, CProductCtrl::ID_VIEW_SPEAKER,
                         CProductCtrl::ID_VIEW_COMMS, CProductCtrl::ID_VIEW_SOURCE_CONNECTIONS};
    // Without a controller each of the five commands must be greyed; the same list is asked again
    // once one is inserted.
    for (const int id : views)
        EXPECT_FALSE(state(id).first) << id;
    Insert(ProductRoles::KalvoV4());
    for (const int id : views)
        EXPECT_TRUE(state(id).first) << id;

    struct Case {
        bool source;
        bool video;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        pageShell->SetViewOption(ViewOption::AudioSource, c.source);
        pageShell->SetViewOption(ViewOption::Video, c.video);
        EXPECT_EQ(state(CProductCtrl::ID_VIEW_AUDIO_SOURCE).second, c.source);
        EXPECT_EQ(state(CProductCtrl::ID_VIEW_VIDEO).second, c.video);
        // The shared button is checked when at least one kind is shown: with source off and video
        // on, false || true gives checked, and only the last row leaves it unchecked.
        EXPECT_EQ(state(CProductCtrl::ID_VIEW_SOURCE_CONNECTIONS).second, c.source || c.video)
            << c.source << c.video;
    }
}

TEST_F(ProductViewTest, LeavingARoomCorrectionSystemInEitherDirectionChecksItsCards)
{
    // A Tavin without input cards cannot measure: the user may stay; a Lurvo
    // has no room correction and is not asked.
    struct Case {
        const CProductType* controller;
        int step;
        // Empty means that no question may come up, so nothing is scripted for that row.
        std::optional<int> answer;
        bool leaves;
    };
    const Case cases[] = {
        {ProductRoles::TavinV4(), -1, WinUtil::IDCANCEL, false},
        {ProductRoles::TavinV4(), 0, WinUtil::IDOK, true},
        {ProductRoles::LurvoModel1(), -1, std::nullopt, true},
    };
    // Steps -1 and 0 both lead to the question, unlike the front loudspeaker check, which a step
    // of -1 passes without one. Cancel keeps the user on the page, OK lets them leave.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CProductType::GetName(c.controller).c_str()) + " " + std::to_string(c.step));
        DestroySystem();
        prompt.asked.clear();
        Insert(c.controller);
        if (c.answer)
            prompt.Expect("No Input Cards", *c.answer);
        EXPECT_EQ(View().OnLeave(c.step), c.leaves);
        // Shows that the scripted answer was used up; the count after it shows that nothing was
        // asked beyond it, or nothing at all for the last row.
        prompt.ExpectScriptDone();
        EXPECT_EQ(prompt.asked.size(), c.answer ? 1u : 0u);
    }
}
