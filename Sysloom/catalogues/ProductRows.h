#pragma once

// Positions in the product table of the rows that rules single out by role.
namespace ProductRow {
inline constexpr int TavinV4 = 0;
inline constexpr int TavinV6 = 1;
inline constexpr int TavinV8 = 2;
inline constexpr int Bralo = 3;
inline constexpr int LurvoModel1 = 4;
inline constexpr int LurvoModel1Dab = 5;
inline constexpr int LurvoModel2 = 6;
inline constexpr int Mavet1 = 7;
inline constexpr int Mavet2 = 9;
inline constexpr int Velmar = 10;
inline constexpr int Corrin = 11;
inline constexpr int Pellor = 12;
inline constexpr int LurvoModel3 = 14;
inline constexpr int Dravik = 15;
inline constexpr int LurvoModel3Dab = 16;
inline constexpr int Pirel = 20;             // the second Hovan model, first form
inline constexpr int HovanTessaroShort = 21; // Tesmo: the second form, 6-character code
inline constexpr int HovanTessaroLong = 22;  // Tesmo: the second form, 7-character code
inline constexpr int HovanModel2Form3 = 23;
inline constexpr int HovanModel3 = 24;
inline constexpr int Kemro = 25;
inline constexpr int Jultz = 26;
inline constexpr int Hovan = 27;
inline constexpr int FirstHovanVariant = 28;
inline constexpr int HovanWithTessaro = 31;  // the Hovan variant with the Tessaro output card
inline constexpr int Falvo = 36;
// The Falvo model's two versions as the Falvo-family rules know them: the
// first variant's output groups say digital or analogue and it counts as a
// Falvo variant (with the second Falvo model); the second variant is the one
// with the "Audio\\Analogue Out" setting, whose groups say only treated or not.
inline constexpr int FirstFalvoVariant = 36;
inline constexpr int SecondFalvoVariant = 38;
inline constexpr int FalvoModel2 = 40;
inline constexpr int Istrel = 42;
inline constexpr int Ombrel = 44;
inline constexpr int Grelt = 45;
inline constexpr int Grelt2 = 46;
inline constexpr int Wendal = 47;
inline constexpr int Extender = 48;
inline constexpr int VideoSwitcher = 49;
inline constexpr int FmTuner = 50;
inline constexpr int Cindro = 52;
inline constexpr int SlavePatchBox = 53;
inline constexpr int LaserdiscDemodulator = 54;
inline constexpr int KalvoV3 = 62;
inline constexpr int KalvoV4 = 63;
inline constexpr int KalvoV4Second = 64;
inline constexpr int Mirta = 65;
inline constexpr int MirtaI = 66;
inline constexpr int MirtaV3 = 67;
inline constexpr int MirtaV5 = 68;
inline constexpr int MirtaV6 = 69;
inline constexpr int Vexa = 70;
inline constexpr int Sorvek = 71;
inline constexpr int SorvekV2 = 72;
inline constexpr int SorvekV3 = 73;
inline constexpr int UserSource = 74;
inline constexpr int FalvoTuner = 80;
inline constexpr int NetworkPlayer = 81;
inline constexpr int Terminator = 87;
}  // namespace ProductRow
