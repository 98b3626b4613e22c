/*
 * Gives callers fixed names for particular rows of the product table, so that they need not know
 * positions or search by code. Each product accessor passes its ProductRow constant to Row, which
 * looks it up in ProductTypes at the time of the call. The catalogues must therefore be built
 * first, or the call throws. The pointers belong to the catalogues and die with them; within one
 * build the same accessor returns the same address each time, so products can be compared by
 * pointer.
 */
#include "catalogues/ProductRoles.h"

#include "catalogues/Catalogues.h"
#include "catalogues/ProductRows.h"

namespace {

// Positions count from 0 in the order of ProductTypeRows, so position 3 is the object made from
// the fourth row. Inserting, removing or moving a row there shifts those behind it, and the
// ProductRow constants must be changed along with it. The subscript of a span is not required to
// check its range, so the position must lie within the table.
const CProductType* Row(int position)
{
    return ProductTypes()[position];
}

// Plain text outside the catalogues; compare by content, not by address.
const char* const kReservedIdentityTexts[] = {"product", "Kalvo series product"};

}  // namespace

namespace ProductRoles {

// Nothing is cached here or in the accessors below, so a call after a rebuild finds the new row,
// while a pointer kept from the earlier build is stale.
const CProductType* TavinV4()
{
    return Row(ProductRow::TavinV4);
}

const CProductType* TavinV6()
{
    return Row(ProductRow::TavinV6);
}

const CProductType* TavinV8()
{
    return Row(ProductRow::TavinV8);
}

const CProductType* Bralo()
{
    return Row(ProductRow::Bralo);
}

const CProductType* LurvoModel1()
{
    return Row(ProductRow::LurvoModel1);
}

const CProductType* LurvoModel1Dab()
{
    return Row(ProductRow::LurvoModel1Dab);
}

const CProductType* LurvoModel2()
{
    return Row(ProductRow::LurvoModel2);
}

const CProductType* Mavet1()
{
    return Row(ProductRow::Mavet1);
}

const CProductType* Mavet2()
{
    return Row(ProductRow::Mavet2);
}

const CProductType* Velmar()
{
    return Row(ProductRow::Velmar);
}

const CProductType* Corrin()
{
    return Row(ProductRow::Corrin);
}

const CProductType* Pellor()
{
    return Row(ProductRow::Pellor);
}

const CProductType* LurvoModel3()
{
    return Row(ProductRow::LurvoModel3);
}

const CProductType* Dravik()
{
    return Row(ProductRow::Dravik);
}

const CProductType* LurvoModel3Dab()
{
    return Row(ProductRow::LurvoModel3Dab);
}

const CProductType* Pirel()
{
    return Row(ProductRow::Pirel);
}

const CProductType* HovanTessaroShort()
{
    return Row(ProductRow::HovanTessaroShort);
}

const CProductType* HovanTessaroLong()
{
    return Row(ProductRow::HovanTessaroLong);
}

const CProductType* HovanModel2Form3()
{
    return Row(ProductRow::HovanModel2Form3);
}

const CProductType* HovanModel3()
{
    return Row(ProductRow::HovanModel3);
}

const CProductType* Kemro()
{
    return Row(ProductRow::Kemro);
}

const CProductType* Jultz()
{
    return Row(ProductRow::Jultz);
}

const CProductType* Hovan()
{
    return Row(ProductRow::Hovan);
}

const CProductType* FirstHovanVariant()
{
    return Row(ProductRow::FirstHovanVariant);
}

const CProductType* Falvo()
{
    return Row(ProductRow::Falvo);
}

const CProductType* FalvoVariant()
{
    return Row(ProductRow::FalvoVariant);
}

const CProductType* FalvoModel2()
{
    return Row(ProductRow::FalvoModel2);
}

const CProductType* Istrel()
{
    return Row(ProductRow::Istrel);
}

const CProductType* Ombrel()
{
    return Row(ProductRow::Ombrel);
}

const CProductType* Grelt()
{
    return Row(ProductRow::Grelt);
}

const CProductType* Grelt2()
{
    return Row(ProductRow::Grelt2);
}

const CProductType* Wendal()
{
    return Row(ProductRow::Wendal);
}

const CProductType* Extender()
{
    return Row(ProductRow::Extender);
}

const CProductType* VideoSwitcher()
{
    return Row(ProductRow::VideoSwitcher);
}

const CProductType* FmTuner()
{
    return Row(ProductRow::FmTuner);
}

const CProductType* Cindro()
{
    return Row(ProductRow::Cindro);
}

const CProductType* SlavePatchBox()
{
    return Row(ProductRow::SlavePatchBox);
}

const CProductType* LaserdiscDemodulator()
{
    return Row(ProductRow::LaserdiscDemodulator);
}

const CProductType* KalvoV3()
{
    return Row(ProductRow::KalvoV3);
}

const CProductType* KalvoV4()
{
    return Row(ProductRow::KalvoV4);
}

const CProductType* KalvoV4Second()
{
    return Row(ProductRow::KalvoV4Second);
}

const CProductType* Mirta()
{
    return Row(ProductRow::Mirta);
}

const CProductType* MirtaI()
{
    return Row(ProductRow::MirtaI);
}

const CProductType* MirtaV3()
{
    return Row(ProductRow::MirtaV3);
}

const CProductType* MirtaV5()
{
    return Row(ProductRow::MirtaV5);
}

const CProductType* MirtaV6()
{
    return Row(ProductRow::MirtaV6);
}

const CProductType* Vexa()
{
    return Row(ProductRow::Vexa);
}

const CProductType* Sorvek()
{
    return Row(ProductRow::Sorvek);
}

const CProductType* SorvekV2()
{
    return Row(ProductRow::SorvekV2);
}

const CProductType* SorvekV3()
{
    return Row(ProductRow::SorvekV3);
}

// Taken from the product table like the others, not from the separate table behind SourceTypes, so
// a search of that table will not meet this pointer.
const CProductType* UserSource()
{
    return Row(ProductRow::UserSource);
}

const CProductType* FalvoTuner()
{
    return Row(ProductRow::FalvoTuner);
}

const CProductType* Pello()
{
    return Row(ProductRow::Pello);
}

// Works before the build and after the destruction too, since the texts are constant data that the
// span merely points at.
std::span<const char* const> ReservedIdentityTexts()
{
    return kReservedIdentityTexts;
}

}  // namespace ProductRoles
