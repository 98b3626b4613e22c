/*
 * These tests pin down how the description of an input is built and when two descriptions count as
 * the same input. A description is made either from bare values (kind, input number, card, card
 * instance, product) or from a connector on a product, whose answer depends on how it is linked at
 * that moment. The first test covers the group flag, the second the comparison, and the third the
 * reading from a connector before and after a link is made.
 */
#include "ConnectionTestSupport.h"

#include "catalogues/Roles.h"

using namespace ConnectionKind;
using Info = CConnectionType::InputInfo;

namespace {

class InputInfoTest : public ConnectionTest {};

}  // namespace

TEST_F(InputInfoTest, GroupFlagFromTheCard)
{
    CProduct* mirta = Make(ProductRoles::MirtaV5());
    CProduct* plain = Make(CProductType::GetDefault());
    struct Case {
        int cardId;
        int input;
        std::uint32_t kind;
        const CProduct* product;
        bool group;
    };
    // Card, input, kind and product all count. Card 0 has a group from input 16 for analogue but
    // not for optical, card 36 stops between inputs 1 and 2, and card 1's input 0 loses its group
    // on the mirta product yet keeps it with no product at all.
    const Case cases[] = {
        {0, 15, Analogue, plain, false}, {0, 16, Analogue, plain, true}, {0, 16, Optical, plain, false},
        {0, 20, USBAudio, plain, false}, {1, 0, Analogue, plain, true},  {1, 1, Analogue, plain, true},
        {1, 2, Analogue, plain, false},  {1, 0, Analogue, mirta, false}, {4, 16, Analogue, plain, true},
        {36, 1, Analogue, plain, true},  {36, 2, Analogue, plain, false}, {40, 7, Analogue, plain, false},
        {40, 8, Analogue, plain, true},  {42, 9, Analogue, plain, false}, {42, 10, Analogue, plain, true},
        {46, 4, Analogue, plain, true},  {46, 5, Analogue, plain, false}, {69, 16, Analogue, plain, true},
        {7, 30, Analogue, plain, false}, {1, 0, Analogue, nullptr, true},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Info(test.kind, test.input, test.cardId, -1, test.product).group, test.group)
            << "card " << test.cardId << " input " << test.input;
}

TEST_F(InputInfoTest, EqualityByNumberAndAgreeingCards)
{
    struct Case {
        int cardA, instanceA, cardB, instanceB;
        bool equal;
    };
    // A card or instance of -1 agrees with whatever stands opposite. Cards 24 and 70 agree
    // although their numbers and instances differ, whereas card 25 is told apart by instance: 2
    // against 3 is unequal.
    const Case cases[] = {
        {24, 0, 70, 1, true},  {24, 0, 25, 0, false}, {-1, -1, 25, 3, true}, {25, 2, 25, -1, true},
        {25, 2, 25, 3, false}, {22, 0, 38, 1, true},  {38, 4, 22, 0, true},  {22, 0, 24, 0, false},
        {2, 1, 69, 7, true},   {33, 0, 33, 0, true},
    };
    for (const Case& test : cases) {
        // The two sides differ in kind, and soon in name, so an expected match also shows that
        // neither takes part in the comparison.
        const Info a(Analogue, 3, test.cardA, test.instanceA, nullptr);
        Info b(HDMI, 3, test.cardB, test.instanceB, nullptr);
        b.name = "elsewhere";
        EXPECT_EQ(a == b, test.equal) << test.cardA << "/" << test.cardB;
        // A different input number (3 against 4) makes even the agreeing cards unequal.
        b.inputNumber = 4;
        EXPECT_FALSE(a == b);
    }
}

TEST_F(InputInfoTest, FromAConnectorAsItIsLinked)
{
    CProduct* source = MakeProduct(TypeFlags::Source, std::vector<CConnectionType>(
                                                         3, CConnectionType(DigitalCoax, TestFlags::Out | TestFlags::Group,
                                                                            "<AUTO>", 5, 2, "A")));
    // Each sink connector carries two numbers, 7 and 1; which one is reported tells whether it was
    // read as a single input or as a group.
    CProduct* sink = MakeProduct(TypeFlags::Source, std::vector<CConnectionType>(
                                                       3, CConnectionType(DigitalCoax, TestFlags::In | TestFlags::Group,
                                                                          "<AUTO>", 7, 1, "B")));
    const Info single(*At(sink, 0), -1);
    EXPECT_FALSE(single.group);
    EXPECT_EQ(single.inputNumber, 7);
    EXPECT_EQ(single.name, "D1");
    EXPECT_EQ(single.cardId, -1);
    // The same connector is read again after this link, so the change from 7 to 1 comes from the
    // link alone.
    At(source, 0)->Connect(At(sink, 0), true);
    const Info grouped(*At(sink, 0), -1);
    EXPECT_TRUE(grouped.group);
    EXPECT_EQ(grouped.inputNumber, 1);
    // Passing 0 in place of -1 overrides the group link and brings back 7.
    EXPECT_EQ(Info(*At(sink, 0), 0).inputNumber, 7) << "asked as a single input";
}
