// Which card rows the diagram and the card picture treat apart. Invented data:
// the two 192 kHz output cards of the older layout share one group, and the
// two jumpered 192 kHz output cards and the jumpered analogue input card
// count their jumpers from the other end of the block.

#include "catalogues/CardRows.h"
#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"

#include <algorithm>
#include <array>

namespace CardRoles {

namespace {

constexpr std::array kSharedGroupRows = {CardRow::Lw33, CardRow::Lw43};
constexpr std::array kReversedJumperRows = {CardRow::Jumper55, CardRow::Jumper56, CardRow::Analogue4};

template <std::size_t N>
bool IsRowOf(const CCardType* type, const std::array<int, N>& rows)
{
    return type && std::any_of(rows.begin(), rows.end(), [type](int row) { return CardTypes()[row] == type; });
}

}  // namespace

bool SharesDiagramGroup(const CCardType* type)
{
    return IsRowOf(type, kSharedGroupRows);
}

bool CountsJumpersFromOtherEnd(const CCardType* type)
{
    return IsRowOf(type, kReversedJumperRows);
}

}  // namespace CardRoles
