/*
 * Tests the search for signal paths that start at a product's outputs and follow the links from
 * product to product. Each test builds a small network with MakeProduct and Link, then compares
 * the paths found for a given target and kind mask. A path is a list of output connectors, one for
 * each link it crosses.
 */
#include "ConnectionTestSupport.h"

#include "model/products/ConnectionPaths.h"

using namespace TestFlags;

namespace {

class ConnectionPathsTest : public ConnectionTest {
protected:
    // Takes connector indexes in the order of the descriptors given to MakeProduct, and links just
    // this pair, not a group.
    static void Link(CProduct* from, int output, CProduct* to, int input)
    {
        At(from, output)->Connect(At(to, input), false);
    }
    // The last connector of a path is the output that reaches its end, so its kind is what the
    // sorting goes by. Needs paths that are not empty.
    static std::vector<std::uint32_t> LastKinds(const Util::Vector<CConnections>& paths)
    {
        std::vector<std::uint32_t> kinds;
        for (const CConnections& path : paths)
            kinds.push_back(path.back()->GetKind());
        return kinds;
    }
};

}  // namespace

// Output 3 and the target's input 2 stay unlinked and must not show up in any result.
TEST_F(ConnectionPathsTest, PathsToATargetSortDigitalFirstAndSkipOtherEnds)
{
    CProduct* target = MakeProduct(TypeFlags::Source, {Descriptor(ConnectionKind::Analogue, In),
                                                      Descriptor(ConnectionKind::DigitalCoax, In),
                                                      Descriptor(ConnectionKind::Optical, In)});
    CProduct* other = MakeProduct(TypeFlags::Source, {Descriptor(ConnectionKind::Analogue, In)});
    CProduct* source = MakeProduct(TypeFlags::Source, {Descriptor(ConnectionKind::Analogue, Out),
                                                      Descriptor(ConnectionKind::Analogue, Out),
                                                      Descriptor(ConnectionKind::DigitalCoax, Out),
                                                      Descriptor(ConnectionKind::Composite, Out)});
    Link(source, 0, target, 0);
    Link(source, 1, other, 0);
    Link(source, 2, target, 1);

    const auto paths = source->GetConnectionPaths(target, ConnectionKind::AudioMask);
    // The analogue link was made first and has the lower index, so this order can come only from
    // the sorting.
    EXPECT_EQ(LastKinds(paths), (std::vector<std::uint32_t>{ConnectionKind::DigitalCoax, ConnectionKind::Analogue}));
    for (const CConnections& path : paths)
        EXPECT_EQ(path.size(), 1u);
    EXPECT_EQ(source->GetConnectionPaths(nullptr, ConnectionKind::AudioMask).size(), 3u) << "no target: every end";
    EXPECT_TRUE(source->GetConnectionPaths(target, ConnectionKind::VideoMask).empty()) << "kind mask";
    // The result is the connector at the far end of the link, on the other product.
    EXPECT_EQ(source->FindOutputTo(other), At(other, 0));
    EXPECT_EQ(other->FindOutputTo(source), nullptr);
}

TEST_F(ConnectionPathsTest, PathsPassThroughProductsAndEndAtLoops)
{
    CProduct* target = MakeProduct(TypeFlags::Source, {Descriptor(ConnectionKind::Optical, In)});
    CProduct* middle = MakeProduct(TypeFlags::Source, {Descriptor(ConnectionKind::Analogue, In),
                                                      Descriptor(ConnectionKind::Optical, Out),
                                                      Descriptor(ConnectionKind::Analogue, Out)});
    CProduct* source = MakeProduct(TypeFlags::Source, {Descriptor(ConnectionKind::Analogue, Out),
                                                      Descriptor(ConnectionKind::Analogue, In)});
    Link(source, 0, middle, 0);
    Link(middle, 1, target, 0);
    Link(middle, 2, source, 1);  // back to where the path began

    const auto all = source->GetConnectionPaths(nullptr, ConnectionKind::AudioMask);
    // The two paths end at the target and back at the source. Without a stop at the loop the
    // second would go round for ever.
    ASSERT_EQ(all.size(), 2u);
    for (const CConnections& path : all) {
        ASSERT_EQ(path.size(), 2u);
        EXPECT_EQ(path.front(), At(source, 0));
    }
    const auto toTarget = source->GetConnectionPaths(target, ConnectionKind::AudioMask);
    ASSERT_EQ(toTarget.size(), 1u);
    // Even at the end of the path the entry is the sending output, not the target's input.
    EXPECT_EQ(toTarget[0].back(), At(middle, 1));
    DumpConnectionPaths(toTarget[0]);
}
