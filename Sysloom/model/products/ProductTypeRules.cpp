// The model predicates and the per-model answers of the catalogue rows. Every
// predicate compares the start of the code with the code of the row that
// stands for the model, never with a literal code.

#include "catalogues/Roles.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"

#include <cstring>
#include <strings.h>

namespace {

// Both codes have length characters and the first length agree. Product
// rules ask this of every product at every system change: the codes are not
// measured beyond length (when the first length agree, the row's code is as
// long as the searched one).
bool BeginsLike(const char* code, const CProductType* row, std::size_t length)
{
    // A null row answers false before its code is read. strnlen stops at length, so with length 3
    // a code of two characters gives 2 and fails without strncmp being asked.
    return row && strnlen(code, length) == length && std::strncmp(code, row->GetCode(), length) == 0;
}

// The rule of BeginsLike with letter case ignored: a "v" in the code matches a "V" in the row's
// code. The predicates that compare five characters or more mostly use this one.
bool BeginsLikeNoCase(const char* code, const CProductType* row, std::size_t length)
{
    return row && strnlen(code, length) == length && strncasecmp(code, row->GetCode(), length) == 0;
}

// Compares whole codes, case included, for answers that must not extend to longer codes with the
// same start. Neither argument may be null.
bool Equals(const char* code, const char* other)
{
    return std::strcmp(code, other) == 0;
}

}  // namespace

using namespace ProductRoles;

// Three characters are compared, so codes that differ from the fourth on get the same answer here;
// IsTavinV6 and IsTavinV8 compare five to tell such codes apart.
bool CProductType::IsTavin() const
{
    return BeginsLike(code, TavinV4(), 3);
}

bool CProductType::IsKalvo() const
{
    return BeginsLike(code, KalvoV3(), 3);
}

bool CProductType::IsMirta() const
{
    return BeginsLike(code, Mirta(), 3);
}

bool CProductType::IsMirtaV5() const
{
    return BeginsLikeNoCase(code, MirtaV5(), 5);
}

bool CProductType::IsMirtaV6() const
{
    return BeginsLikeNoCase(code, MirtaV6(), 5);
}

bool CProductType::IsVexa() const
{
    return BeginsLike(code, Vexa(), 3);
}

bool CProductType::IsSorvek() const
{
    return BeginsLike(code, Sorvek(), 3);
}

bool CProductType::IsSorvekV3() const
{
    return BeginsLikeNoCase(code, SorvekV3(), 5);
}

bool CProductType::IsSorvekV2() const
{
    return BeginsLikeNoCase(code, SorvekV2(), 5);
}

bool CProductType::IsTavinV6() const
{
    return BeginsLikeNoCase(code, TavinV6(), 5);
}

bool CProductType::IsTavinV8() const
{
    return BeginsLikeNoCase(code, TavinV8(), 5);
}

bool CProductType::IsKemro() const
{
    return BeginsLike(code, Kemro(), 4);
}

bool CProductType::IsJultz() const
{
    return BeginsLike(code, Jultz(), 4);
}

// Matches by the row's number, not by its start: the row's code from its first digit on is sought
// anywhere in this code. If the row's code were "AB12C", the text sought would be "12C" and
// "XY12C-2" would match. A row code without a digit matches nothing. The row itself must exist,
// since its code is read untested.
bool CProductType::IsCindro() const
{
    const char* cindro = Cindro()->GetCode();
    const char* number = std::strpbrk(cindro, "0123456789");
    return number && std::strstr(code, number) != nullptr;
}

bool CProductType::IsIstrel() const
{
    return BeginsLike(code, Istrel(), 3);
}

bool CProductType::IsDravik() const
{
    return BeginsLike(code, Dravik(), 3);
}

bool CProductType::IsLurvoModel1() const
{
    return BeginsLike(code, LurvoModel1(), 3);
}

bool CProductType::IsLurvoModel2() const
{
    return BeginsLike(code, LurvoModel2(), 3);
}

bool CProductType::IsLurvoModel3() const
{
    return BeginsLike(code, LurvoModel3(), 3);
}

bool CProductType::IsHovanModel2() const
{
    return BeginsLike(code, Pirel(), 3) || BeginsLike(code, HovanTessaroShort(), 3) ||
           BeginsLike(code, HovanModel2Form3(), 4);
}

bool CProductType::IsHovanModel3() const
{
    return BeginsLike(code, HovanModel3(), 3);
}

bool CProductType::IsHovanFamily() const
{
    return BeginsLike(code, Hovan(), 3) || IsHovanModel2() || IsHovanModel3();
}

// The tuner is left out by the address of its row, so its code may begin like the family's and it
// still answers false.
bool CProductType::IsFalvoFamily() const
{
    return (BeginsLike(code, Falvo(), 3) || BeginsLike(code, FalvoModel2(), 3) || IsIstrel()) && this != FalvoTuner();
}

// Does not leave the tuner out as IsFalvoFamily does; GetFamily therefore asks it after the family
// test has passed.
bool CProductType::IsFalvoVariant() const
{
    return BeginsLike(code, FirstFalvoVariant(), 4) || BeginsLike(code, FalvoModel2(), 3);
}

bool CProductType::IsGreltFamily() const
{
    return BeginsLike(code, Grelt(), 3) || BeginsLike(code, Ombrel(), 3);
}

bool CProductType::IsMavetModel2() const
{
    return BeginsLike(code, Mavet2(), 3);
}

// One shared first character is enough. The test for an empty code comes first, as two empty codes
// would otherwise agree on their terminating zero.
bool CProductType::IsNovraSeries() const
{
    return code[0] != '\0' && code[0] == TavinV4()->GetCode()[0];
}

bool CProductType::IsSlavePatchBox() const
{
    return Equals(code, SlavePatchBox()->GetCode());
}

bool CProductType::HasTessaroLink() const
{
    return BeginsLikeNoCase(code, TavinV6(), 5) || BeginsLikeNoCase(code, TavinV8(), 5) ||
           BeginsLikeNoCase(code, HovanTessaroLong(), 7) || BeginsLikeNoCase(code, HovanTessaroShort(), 6) ||
           IsHovanModel3() || BeginsLike(code, MirtaV3(), 5) || IsMirtaV5() || IsMirtaV6() || IsVexa() || IsSorvek();
}

int CProductType::GetFreeSourceIndex() const
{
    const auto& sources = SystemSources();
    // A model whose slot lies outside the table gets no key, and the table is not searched for it.
    if (sourceSlot < 0 || sourceSlot >= kSourceKeyCount)
        return kNoSourceKey;
    // Starts at the model's own slot and wraps round: with 12 slots and sourceSlot 10 the order is
    // 10, 11, 0 and so on to 9. The first unused slot wins.
    for (int step = 0; step < kSourceKeyCount; ++step) {
        const int slot = (sourceSlot + step) % kSourceKeyCount;
        if (!sources[slot].used)
            return slot;
    }
    return kNoSourceKey;
}

CConnectionType::InputInfo CProductType::GetDefaultInputInfo(std::uint32_t kindMask) const
{
    CConnectionType::InputInfo info;
    info.kind = kindMask;
    const bool audio = (kindMask & ConnectionKind::AudioMask) != 0;
    const bool video = (kindMask & ConnectionKind::VideoMask) != 0;
    const bool any = (kindMask & ConnectionKind::AnyButCommsMask) != 0;
    auto internalInput = [&](int number, const char* name, int cardId = -1, int cardInstance = -1) {
        info.inputNumber = number;
        info.name = name;
        info.cardId = cardId;
        info.cardInstance = cardInstance;
        info.internal = true;
    };
    // The tuner needs its own branch, because IsFalvoFamily answers false for it.
    if (this == FalvoTuner()) {
        if (audio)
            internalInput(8, "Tuner");
    } else if (IsFalvoFamily() || IsGreltFamily()) {
        if (audio)
            internalInput(7, "Disc");
        // A second call overwrites the first: a mask with both audio and video bits ends with
        // input 0, not 7.
        if (video)
            internalInput(0, "Disc");
    } else if (IsLurvoModel1() || IsLurvoModel3()) {
        if (audio)
            internalInput(7, "Tuner");
    } else if (IsHovanFamily()) {
        if (HasTuner() && audio)
            internalInput(0, "Tuner", 3);
    } else if (IsMirta()) {
        if (audio)
            internalInput(0, "Disc", 38, 0);
    } else if (IsKalvo()) {
        if (any)
            internalInput(0, "Disc", 22, 0);
    }
    // Where no branch applied, the caller gets the kind it asked for and the defaults of InputInfo
    // for the rest.
    return info;
}

// The first matching test decides, so the order of the tests is part of the answer; 0 means that
// none matched.
int CProductType::GetFamily() const
{
    if (BeginsLike(code, Hovan(), 3) || IsHovanModel2() || IsHovanModel3() || IsTavin() || IsKalvo())
        return 6;
    // Whole codes are compared here because IsMirta accepts whatever shares three characters, and
    // would also take codes of the next test that begin alike.
    if (Equals(code, Mirta()->GetCode()) || Equals(code, MirtaV3()->GetCode()) || Equals(code, MirtaDot2) ||
        IsMirtaV5() || IsVexa() || IsSorvek())
        return 2;
    if (Equals(code, MirtaI()->GetCode()) || Equals(code, MirtaIDot2) || Equals(code, MirtaIP))
        return 4;
    if (IsFalvoFamily())
        return IsFalvoVariant() || IsIstrel() ? 8 : 7;
    if (IsGreltFamily())
        return 5;
    if (IsMavetModel2())
        return 3;
    if (IsKemro() || IsJultz())
        return 4;
    return 0;
}

int CProductType::GetFirstUserTypeNumber() const
{
    return IsMavetModel2() || IsGreltFamily() ? 1 : 0;
}
