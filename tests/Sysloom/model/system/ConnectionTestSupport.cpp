/*
 * Makes products from type rows built by the test, and puts each loudspeaker into the first free
 * place of the speaker table.
 */
#include "ConnectionTestSupport.h"

CProduct* ConnectionTest::MakeProduct(std::uint32_t typeFlags, const std::vector<CConnectionType>& connectors,
                                      const char* code)
{
    rows.push_back(std::make_unique<CProductType>(code, nullptr, typeFlags, 0u, connectors.data(),
                                                  static_cast<int>(connectors.size()), 12, code, WinUtil::CFileName(),
                                                  0));
    CProduct* product = Make(rows.back().get());
    EXPECT_NE(product, nullptr);
    if (product && product->IsSpeaker()) {
        for (auto& place : SpeakerTable())
            if (!place[0]) {
                place[0] = product;
                break;
            }
    }
    return product;
}

void ConnectionTest::TearDown()
{
    // The products go first, because they were made from pointers to the rows that are freed next.
    ModelTest::TearDown();
    rows.clear();
}
