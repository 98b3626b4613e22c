// The digital input cards of the Novra series that judge the quality of their
// digital sources themselves, so that a source fed through them has no "Poor
// digital audio source" setting. Invented data: every input of the two host-B
// digital input cards, and input 4 (their coaxial input) of the two 2-channel
// host-A cards.

#include "catalogues/CardRows.h"
#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/system/CardType.h"

#include <algorithm>
#include <array>

namespace CardRoles {

namespace {

constexpr std::array kEveryInputRows = {CardRow::Digital66, CardRow::Digital65};
constexpr std::array kInput4Rows = {CardRow::TwoDigital53, CardRow::TwoDigital59};
constexpr int kJudgedInput = 4;

template <std::size_t N>
bool HasCardId(int cardId, const std::array<int, N>& rows)
{
    return std::any_of(rows.begin(), rows.end(), [cardId](int row) {
        const CCardType* type = CardTypes()[row];
        return type && type->GetCardId() == cardId;
    });
}

}  // namespace

bool OmitsPoorSourceSetting(int cardId, int input)
{
    return HasCardId(cardId, kEveryInputRows) || (input == kJudgedInput && HasCardId(cardId, kInput4Rows));
}

}  // namespace CardRoles
