#include "SpeakerWiringFixture.h"

#include "catalogues/Roles.h"

using namespace ConnectionKind;
using namespace TestFlags;

namespace {

// The three links a controller's Tessaro output may take beyond the usual
// rules: a coax input once the output is at its limit, a coax input that is
// at its own limit, and the partner subwoofer of the loudspeaker it drives. Each is
// answered for a controller of the test's own connectors under a code that
// drives loudspeakers over Tessaro or one that does not.
class TessaroOwnerLinkTest : public LoudspeakerSystemTest {
public:
    CConnection* TessaroOutput(const char* code)
    {
        return At(MakeController({Descriptor(Tessaro, Out, "T")}, 0x20000, code), 0);
    }
    CConnection* Input(std::uint32_t typeFlags, std::uint32_t kind, std::uint64_t flags = 0)
    {
        return At(MakeProduct(typeFlags, {Descriptor(kind, In | flags)}), 0);
    }

    // The output drives two loudspeakers already, its limit (their
    // speaker-level inputs count one load each).
    bool ThirdLinkOfAFullOutput(const char* code)
    {
        CConnection* output = TessaroOutput(code);
        output->Connect(Input(TypeFlags::Loudspeaker, Tessaro, Feed), false);
        output->Connect(Input(TypeFlags::Loudspeaker, Tessaro, Feed), false);
        EXPECT_EQ(output->GetConnections().GetCount(), 2) << code;
        EXPECT_EQ(output->GetMaxLinks(), 2) << code;
        return output->IsCompatibleWith(Input(TypeFlags::Source, DigitalCoax));
    }

    // The coax input takes a source already, its limit.
    bool SecondLinkOfAFullInput(const char* code)
    {
        CConnection* output = TessaroOutput(code);
        CConnection* input = Input(TypeFlags::Source, DigitalCoax);
        At(MakeProduct(TypeFlags::Source, {Descriptor(DigitalCoax, Out)}), 0)->Connect(input, false);
        EXPECT_EQ(input->GetConnections().GetCount(), 1) << code;
        EXPECT_EQ(input->GetMaxLinks(), 1) << code;
        return output->IsCompatibleWith(input);
    }

    // The output drives the centre loudspeaker; the subwoofer beside it is
    // the centre's partner, and one more load than an output may drive.
    bool PartnerOfTheDrivenLoudspeaker(const char* code)
    {
        CConnection* output = TessaroOutput(code);
        CSpeaker* centre = Place(SpeakerRoles::Flagship(), SP::FrontCentre, false);
        CSpeaker* subwoofer = Place(SpeakerRoles::DigitalSubwoofer(), SP::FrontCentre, false);
        EXPECT_EQ(centre->GetDigitalPartner(), subwoofer);
        output->Connect(centre->GetConnections().Find(Tessaro, In), false);
        EXPECT_TRUE(output->IsConnected()) << code;
        EXPECT_GT(output->CountSpeakerLoads(), 0) << code;
        return output->IsCompatibleWith(subwoofer->GetConnections().Find(Tessaro, In));
    }
};

}  // namespace

TEST_F(TessaroOwnerLinkTest, OnlyAControllerDrivingLoudspeakersOverTessaroTakesTheExtraLinks)
{
    const char* const tessaroCode = ProductRoles::TavinV6()->GetCode();
    ASSERT_TRUE(ProductRoles::TavinV6()->HasTessaroLink());
    const struct {
        const char* name;
        bool (TessaroOwnerLinkTest::*ask)(const char*);
    } cases[] = {
        {"a third link of a full output", &TessaroOwnerLinkTest::ThirdLinkOfAFullOutput},
        {"a second link of a full coax input", &TessaroOwnerLinkTest::SecondLinkOfAFullInput},
        {"the partner of the driven loudspeaker", &TessaroOwnerLinkTest::PartnerOfTheDrivenLoudspeaker},
    };
    for (const auto& test : cases) {
        EXPECT_TRUE((this->*test.ask)(tessaroCode)) << test.name;
        DestroySystem();
        EXPECT_FALSE((this->*test.ask)("CTL1")) << test.name << ", without Tessaro";
        DestroySystem();
    }
}
