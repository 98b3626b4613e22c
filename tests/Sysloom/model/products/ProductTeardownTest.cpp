/*
 * Checks the order in which a product is taken apart and what happens to a tuner part that another
 * product holds. TunerOwner stands in for the Falvo class and logs a line before and after the
 * base teardown; the fixture installs it as the maker of that class and clears the log for each
 * test. The tests then link products with SetTunerProduct, destroy one, and look at the log, the
 * product list and the links that remain.
 */
#include "ProductTestSupport.h"

#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/system/Connection.h"

#include <string>
#include <vector>

namespace {

// Kept outside the products because it is read after they have been destroyed. The fixture empties
// it before each test.
std::vector<std::string> teardownLog;

// A model class of the kind that owns another product: its own teardown step
// needs the whole object (a virtual call), as a Falvo's does.
class TunerOwner : public CProduct {
public:
    explicit TunerOwner(const CProductType* type) : CProduct(type, 0) {}
    CProduct* GetTunerProduct() const override { return tuner; }
    // The part held so far is destroyed only if the caller asks for it; otherwise the pointer is
    // simply replaced and the old part lives on.
    void SetTunerProduct(CProduct* part, bool deletePrevious) override
    {
        if (deletePrevious)
            Destroy(tuner);
        tuner = part;
    }

protected:
    // The first line is logged before the base steps, while the product still knows whether it is
    // the controller. The second needs the name after them, so it also shows that the object
    // outlives the base steps.
    void TearDown() override
    {
        teardownLog.push_back(std::string("own steps of ") + GetName() + (IsController() ? " (controller)" : ""));
        CProduct::TearDown();
        teardownLog.push_back(std::string("base steps of ") + GetName());
    }

private:
    CProduct* tuner = nullptr;
};

class ProductTeardownTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        teardownLog.clear();
        SetProductMaker(ProductClass::Falvo, [](const CProductType* type) { return new TunerOwner(type); });
    }
    void TearDown() override
    {
        // The base teardown runs while the replacement maker is still installed. The empty maker
        // set afterwards keeps later tests from getting a TunerOwner.
        ModelTest::TearDown();
        SetProductMaker(ProductClass::Falvo, {});
    }
};

}  // namespace

TEST_F(ProductTeardownTest, ModelStepsRunFirstWhileTheObjectIsWhole)
{
    // Made first, so the Falvo is the controller, which the "(controller)" in the expected log
    // confirms.
    CProduct* falvo = Make(ProductRoles::Falvo());
    ASSERT_NE(falvo, nullptr);
    CProduct* tuner = Make(ProductRoles::FalvoTuner());
    ASSERT_NE(tuner, nullptr);
    falvo->SetTunerProduct(tuner, false);
    falvo->SetName("Deck");
    CProduct::Destroy(falvo);
    EXPECT_EQ(teardownLog, (std::vector<std::string>{"own steps of Deck (controller)", "base steps of Deck"}));
    EXPECT_TRUE(SystemProducts().empty()) << "the controller took its tuner part with it";
}

TEST_F(ProductTeardownTest, DeletingATunerPartDetachesItFromItsOwner)
{
    // Takes the controller's place, so that the Falvo is an ordinary product and the list can keep
    // two entries after the tuner is destroyed.
    Make(CProductType::GetDefault());
    CProduct* falvo = Make(ProductRoles::Falvo());
    CProduct* tuner = Make(ProductRoles::FalvoTuner());
    ASSERT_TRUE(falvo && tuner);
    falvo->SetTunerProduct(tuner, false);
    EXPECT_TRUE(CProduct::IsSameUnit(falvo, tuner));
    CProduct::Destroy(tuner);
    // The owner must let go of its pointer, or it would refer to a product that no longer exists.
    EXPECT_EQ(falvo->GetTunerProduct(), nullptr);
    EXPECT_EQ(SystemProducts().size(), 2u);
}

// The controller takes every Falvo's tuner part with the system, each once,
// also one that two Falvos hold.
TEST_F(ProductTeardownTest, TheControllerTakesEachTunerPartOnce)
{
    CProduct* controller = Make(ProductRoles::Falvo());
    CProduct* first = Make(ProductRoles::Falvo());
    CProduct* second = Make(ProductRoles::Falvo());
    CProduct* shared = Make(ProductRoles::FalvoTuner());
    CProduct* own = Make(ProductRoles::FalvoTuner());
    ASSERT_TRUE(controller && first && second && shared && own);
    first->SetTunerProduct(shared, false);
    // Two owners now hold the same part. Going through the owners and destroying what each one
    // holds would delete it twice.
    second->SetTunerProduct(shared, false);
    controller->SetTunerProduct(own, false);
    CProduct::Destroy(controller);
    EXPECT_TRUE(SystemProducts().empty());
}

TEST_F(ProductTeardownTest, AmplifierWithConnectedLoudspeakersIsConfirmed)
{
    // One output and one input of the same kind, so that the two can be linked. Each row below has
    // a single connector, which is why index 0 is used throughout.
    const CConnectionType output(ConnectionKind::Analogue, ConnectorFlag::Output, "<AUTO>");
    const CConnectionType input(ConnectionKind::Analogue, ConnectorFlag::Input, "<AUTO>");
    CProductType amplifierRow("TESTAMP", nullptr, 0x1000000, 0, &output, 1, 12, "Test amplifier", {}, 0);
    CProductType speakerRow("TESTSPK", nullptr, 0x4000, 0, &input, 1, 12, "Test loudspeaker", {}, 0);
    Make(CProductType::GetDefault());
    CProduct* amplifier = Make(&amplifierRow);
    CProduct* speaker = Make(&speakerRow);
    SpeakerTable()[1][0] = speaker;
    amplifier->GetConnections()[0]->Connect(speaker->GetConnections()[0], false);
    ASSERT_TRUE(speaker->GetConnections()[0]->IsConnected());

    prompt.Expect("Confirm Delete Amplifier", WinUtil::IDNO);
    amplifier->ConfirmDelete();
    // The two are the default product and the amplifier; the loudspeaker is not in the list. After
    // the Yes only the default product remains.
    EXPECT_EQ(SystemProducts().size(), 2u);
    prompt.Expect("Confirm Delete Amplifier", WinUtil::IDYES);
    amplifier->ConfirmDelete();
    EXPECT_EQ(SystemProducts().size(), 1u);
    EXPECT_FALSE(speaker->GetConnections()[0]->IsConnected()) << "the loudspeaker's link went with the amplifier";
    // The products were made from type rows that are locals of this test, so they have to be
    // destroyed before the rows go out of scope at its end.
    DestroySystem();
}
