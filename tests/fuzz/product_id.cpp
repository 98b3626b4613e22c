// Product identity: any answer to "ID" parses, and every question about the
// identity it gives has an answer.

#include "FuzzInput.h"
#include "foundation/ProductID.h"

namespace ProductIdFuzz {

int TestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Util::String answer = FuzzInput::Text(data, size);
    Util::ProductID identity;
    identity.Parse(answer);
    (void)identity.GetModelNumber();
    (void)identity.GetModelSuffix();
    (void)identity.IsCodeModel();
    (void)identity.IsIdentified();
    (void)identity.StartsWith(answer);
    (void)identity.GetProperty("Serial number");
    unsigned long long fields[3] = {};
    Util::ProductID::FillMaskFields(identity.GetModelMask(), fields);

    Util::ProductID named(answer);
    (void)named.GetModelNumber();
    (void)named.GetModelSuffix();
    return 0;
}

}  // namespace ProductIdFuzz
