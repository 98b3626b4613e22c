#pragma once

// The product rows that model rules single out by role, as accessors into the
// built product table. The codes behind them are the maker's data
// (ProductTypeData.cpp, listed in the README's role table); rules compare
// against these rows, never against literal codes.

#include <span>

class CProductType;

namespace ProductRoles {

const CProductType* TavinV4();
const CProductType* TavinV6();
const CProductType* TavinV8();
const CProductType* Bralo();
const CProductType* LurvoModel1();
const CProductType* LurvoModel1Dab();
const CProductType* LurvoModel2();
const CProductType* Mavet1();
const CProductType* Mavet2();
const CProductType* Velmar();
const CProductType* Corrin();
const CProductType* Pellor();
const CProductType* LurvoModel3();
const CProductType* Dravik();
const CProductType* LurvoModel3Dab();
const CProductType* Pirel();
const CProductType* HovanTessaroShort();
const CProductType* HovanTessaroLong();
const CProductType* HovanModel2Form3();
const CProductType* HovanModel3();
const CProductType* Kemro();
const CProductType* Jultz();
const CProductType* Hovan();
const CProductType* FirstHovanVariant();
const CProductType* Falvo();
const CProductType* FalvoVariant();
const CProductType* FalvoModel2();
const CProductType* Istrel();
const CProductType* Ombrel();
const CProductType* Grelt();
const CProductType* Grelt2();
const CProductType* Wendal();
const CProductType* Extender();
const CProductType* VideoSwitcher();
const CProductType* FmTuner();
const CProductType* Cindro();
const CProductType* SlavePatchBox();
const CProductType* LaserdiscDemodulator();
const CProductType* KalvoV3();
const CProductType* KalvoV4();
const CProductType* KalvoV4Second();
const CProductType* Mirta();
const CProductType* MirtaI();
const CProductType* MirtaV3();
const CProductType* MirtaV5();
const CProductType* MirtaV6();
const CProductType* Vexa();
const CProductType* Sorvek();
const CProductType* SorvekV2();
const CProductType* SorvekV3();
const CProductType* UserSource();
const CProductType* FalvoTuner();
const CProductType* Pello();

// Model codes that products report and rules compare with, but that have no
// row of their own.
inline constexpr const char* KalvoV4Third = "9KL42";
inline constexpr const char* MirtaDot2 = "9MR20";
inline constexpr const char* MirtaIDot2 = "9MR20i";
inline constexpr const char* MirtaIP = "9MR10iP";

// Identity texts that stand for no product in particular.
std::span<const char* const> ReservedIdentityTexts();

}  // namespace ProductRoles
