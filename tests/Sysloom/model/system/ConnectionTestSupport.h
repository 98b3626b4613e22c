#pragma once

// Products with connector sets of a test's own, made through the factory from
// rows that need no definition file.

#include "model/ModelTest.h"
#include "model/products/TypeFlags.h"
#include "model/system/Connection.h"

#include <memory>
#include <vector>

namespace TestFlags {
inline constexpr std::uint64_t In = ConnectorFlag::Input;
inline constexpr std::uint64_t Out = ConnectorFlag::Output;
inline constexpr std::uint64_t Group = ConnectorFlag::MultichannelGroup;
inline constexpr std::uint64_t Feed = ConnectorFlag::SpeakerFeed;
// The companion bit of an output that repeats the input at the index.
inline constexpr std::uint64_t Repeats(int index)
{
    return 1ull << (ConnectorFlag::CompanionShift + index);
}
}  // namespace TestFlags

class ConnectionTest : public ModelTest {
protected:
    // A product of a new row with the connectors in order (labels "<AUTO>"
    // unless given); the row lives as long as the test.
    CProduct* MakeProduct(std::uint32_t typeFlags, const std::vector<CConnectionType>& connectors,
                          const char* code = "TESTROW");
    static CConnectionType Descriptor(std::uint32_t kind, std::uint64_t flags, const char* label = "<AUTO>",
                                      const char* groupLabel = "")
    {
        return CConnectionType(kind, flags, label, -1, -1, groupLabel);
    }
    static CConnection* At(CProduct* product, int index) { return product->GetConnections()[index]; }

    void TearDown() override;

private:
    std::vector<std::unique_ptr<CProductType>> rows;
};
