/*
 * Tests the names that connectors get and the texts built from them. A name is a letter for the
 * kind followed by a label or a number, and the number is given only where several connectors of
 * one kind and direction need telling apart. Full names add the product's code and change to the
 * group label while a group link is active. Lead types depend on the link and, for loudspeakers,
 * on which one is the master.
 */
#include "ConnectionTestSupport.h"

#include "model/system/SpeakerFacts.h"

using namespace ConnectionKind;
using namespace TestFlags;

namespace {

class ConnectorNamesTest : public ConnectionTest {};

// Lists the names in connector order, so a position in the result is also the connector's index.
std::vector<std::string> Names(const CProduct* product)
{
    std::vector<std::string> names;
    for (const CConnection* connector : product->GetConnections())
        names.push_back(connector->GetName());
    return names;
}

}  // namespace

TEST_F(ConnectorNamesTest, AutoNamesAreNumberedPerKindAndDirection)
{
    CProduct* product = MakeProduct(TypeFlags::Source, {
                                                          Descriptor(Analogue, Out),
                                                          Descriptor(Analogue, In),
                                                          Descriptor(Analogue, Out),
                                                          Descriptor(Analogue, Out, "5"),
                                                          Descriptor(Analogue, Out),
                                                          Descriptor(HDMI, Out),
                                                          Descriptor(Comms, In | Out, "I"),
                                                          Descriptor(Optical, In),
                                                          Descriptor(Optical, In),
                                                      });
    // The analogue outputs with automatic labels become A1, A2 and A3; the fixed A5 between them
    // does not move the count. The single analogue input and the single HDMI output need no
    // number, while the two optical inputs do.
    EXPECT_EQ(Names(product), (std::vector<std::string>{"A1", "A", "A2", "A5", "A3", "H", "CI", "O1", "O2"}));
    EXPECT_EQ(At(product, 0)->GetType().GetLabel(), "<AUTO>") << "only the name changes";
}

TEST_F(ConnectorNamesTest, UniqueNamesForNewAndExistingConnectors)
{
    CProduct* product = MakeProduct(TypeFlags::Source, {
                                                          Descriptor(Analogue, Out, "1"),
                                                          Descriptor(Analogue, Out, "3"),
                                                          Descriptor(Analogue, Out, "x"),
                                                          Descriptor(Analogue, In, "7"),
                                                          Descriptor(HDMI, Out),
                                                          Descriptor(Optical, Out, "99999999999"),
                                                          Descriptor(Optical, Out, ""),
                                                      });
    const CConnections& list = product->GetConnections();
    // The member form counts the connector itself and reads every other name.
    EXPECT_EQ(At(product, 2)->MakeUniqueName(), "A8") << "the input's 7 counts for the number";
    EXPECT_EQ(At(product, 4)->MakeUniqueName(), "H") << "the only HDMI output";
    // A number too large for the counter and a name without digits count as none.
    EXPECT_EQ(At(product, 6)->MakeUniqueName(), "O1");

    CConnections outputs;
    outputs.push_back(list[0]);
    outputs.push_back(list[1]);
    // Two outputs, with 3 as the highest number, give 4.
    EXPECT_EQ(outputs.MakeUniqueName(Analogue, Out), "A4");
    CConnections inputOnly;
    inputOnly.push_back(list[3]);
    // No analogue output is in the list, so no number is added and the input's 7 plays no part.
    EXPECT_EQ(inputOnly.MakeUniqueName(Analogue, Out), "A") << "the count looks only at outputs";
    EXPECT_EQ(CConnections().MakeUniqueName(HDMI, In), "H");
}

TEST_F(ConnectorNamesTest, FullNamesAndDirections)
{
    CProduct* product = MakeProduct(TypeFlags::Source, {Descriptor(DigitalCoax, Out | Group, "<AUTO>", "A1"),
                                                       Descriptor(DigitalCoax, Out | Group, "<AUTO>", "A1"),
                                                       Descriptor(DigitalCoax, Out | Group, "<AUTO>", "A1"),
                                                       Descriptor(Comms, In | Out, "I")},
                                    "SRC1");
    CProduct* receiver = MakeProduct(TypeFlags::Source, {Descriptor(DigitalCoax, In | Group, "<AUTO>", "B"),
                                                        Descriptor(DigitalCoax, In | Group, "<AUTO>", "B"),
                                                        Descriptor(DigitalCoax, In | Group, "<AUTO>", "B")},
                                     "DST1");
    CConnection* coax = At(product, 0);
    EXPECT_EQ(coax->GetFullName(), "D1");
    EXPECT_EQ(coax->GetFullName(true), "SRC1[D1]");
    // The third argument drops the connector's name and leaves only the product with empty
    // brackets.
    EXPECT_EQ(coax->GetFullName(true, false, true), "SRC1[]");
    coax->Connect(At(receiver, 0), true);
    ASSERT_TRUE(coax->IsActive());
    // An active group link replaces D1 with M and the group label A1, which all three members
    // share.
    EXPECT_EQ(coax->GetFullName(), "MA1");
    EXPECT_EQ(coax->GetFullName(false, true), "D1") << "the short form keeps the name";
    EXPECT_EQ(At(product, 3)->GetDirectionText(), "input/output");
    EXPECT_EQ(coax->GetDirectionText(), "output");
    // The peer is the second coax output, named D2, but the active link makes it appear under the
    // group label.
    EXPECT_EQ(At(receiver, 1)->GetPeerNames(), "SRC1[MA1]");
    const CConnection unowned(Descriptor(Analogue, In, "9"));
    // The product was asked for, but this connector has none, so just the name is returned.
    EXPECT_EQ(unowned.GetFullName(true), "A9");
}

TEST_F(ConnectorNamesTest, LeadTypes)
{
    CProduct* controller = MakeProduct(TypeFlags::Source, {Descriptor(Analogue, Out), Descriptor(Balanced, Out),
                                                          Descriptor(Comms, In | Out, "I"), Descriptor(HDMI, Out),
                                                          Descriptor(Comms, In | Out, "O"), Descriptor(Comms, In | Out, "P")});
    CProduct* source = MakeProduct(TypeFlags::Source, {Descriptor(Analogue, In), Descriptor(Balanced, In),
                                                      Descriptor(Comms, In | Out, "I"), Descriptor(HDMI, In)});
    CProduct* master = MakeProduct(TypeFlags::Loudspeaker, {Descriptor(Comms, In | Out, "I")}, "SPK1");
    CProduct* slave = MakeProduct(TypeFlags::Loudspeaker, {Descriptor(Comms, In | Out, "I")}, "SPK2");
    SpeakerFacts::Answers answers;
    // Static, so that the lambda can read it without a capture.
    static const CProduct* masterSpeaker = nullptr;
    masterSpeaker = master;
    answers.getMasterSpeaker = [] { return masterSpeaker; };
    SpeakerFacts::SetAnswers(answers);

    // Must come before the links are made, since the same connector then reports its plug type.
    EXPECT_EQ(At(controller, 0)->GetLeadType(), "Analogue") << "unlinked: the kind";
    for (int i = 0; i < 4; ++i)
        At(controller, i)->Connect(At(source, i), false);
    At(master, 0)->Connect(At(controller, 4), false);
    At(slave, 0)->Connect(At(controller, 5), false);
    EXPECT_EQ(At(controller, 0)->GetLeadType(), "RCA (Phono)");
    EXPECT_EQ(At(controller, 1)->GetLeadType(), "XLR (Balanced)");
    EXPECT_EQ(At(controller, 2)->GetLeadType(), "C5 [comms]");
    EXPECT_EQ(At(controller, 3)->GetLeadType(), "HDMI");
    // The two loudspeakers have equal connectors and equal links; only the answer about the master
    // makes one lead M5 and the other S5.
    EXPECT_EQ(At(master, 0)->GetLeadType(), "M5 [master]");
    EXPECT_EQ(At(slave, 0)->GetLeadType(), "S5 [slave]");
    // The answers are shared beyond this test, so they are put back to empty before the master
    // speaker they point to goes away.
    SpeakerFacts::SetAnswers({});
}
