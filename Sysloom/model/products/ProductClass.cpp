/*
 * Decides which class a catalogue type is made as, and constructs the object. Classification runs
 * the tests of an ordered table and remembers the answer on the type itself; the same table gives
 * the image size and, for some classes, the fixed type to build for. Construction tries a
 * registered maker first, then the built-in one, then a plain product. Makers are kept in one
 * array indexed by class, shared by the whole process.
 */
#include "model/products/ProductClass.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/products/Product.h"

#include <array>

namespace {

struct ClassRow {
    bool (*test)(const CProductType& type);
    ProductClass productClass;
    std::size_t imageSize;
    // The row a class that takes no type argument is always made for.
    const CProductType* (*ownRow)();
};

// A role that yields no row matches nothing, so a null from the catalogue is harmless in the tests
// below.
bool IsRow(const CProductType& type, const CProductType* row)
{
    return row && type.Is(row->GetCode());
}

// The factory's table: the first row whose test the type passes gives the class.
const ClassRow kClassRows[] = {
    {[](const CProductType& t) { return t.IsTavin(); }, ProductClass::Tavin, 1024, nullptr},
    {[](const CProductType& t) { return t.IsHovanFamily(); }, ProductClass::Hovan, 2048, nullptr},
    {[](const CProductType& t) {
         return IsRow(t, ProductRoles::KalvoV4()) || IsRow(t, ProductRoles::KalvoV4Second()) ||
                t.Is(ProductRoles::KalvoV4Third);
     },
     ProductClass::Kalvo4, 1024, nullptr},
    {[](const CProductType& t) { return IsRow(t, ProductRoles::KalvoV3()); }, ProductClass::Kalvo3, 1024,
     ProductRoles::KalvoV3},
    {[](const CProductType& t) { return t.IsMirta(); }, ProductClass::Mirta, 1024, nullptr},
    {[](const CProductType& t) { return t.IsVexa(); }, ProductClass::Vexa, 1024, nullptr},
    {[](const CProductType& t) { return t.IsSorvek(); }, ProductClass::Sorvek, 1024, nullptr},
    {[](const CProductType& t) { return IsRow(t, ProductRoles::Mavet1()) || IsRow(t, ProductRoles::Mavet2()); },
     ProductClass::Mavet, 2560, nullptr},
    {[](const CProductType& t) { return t.IsFalvoFamily(); }, ProductClass::Falvo, 2560, nullptr},
    {[](const CProductType& t) { return t.IsGreltFamily(); }, ProductClass::Grelt, 2560, nullptr},
    {[](const CProductType& t) { return t.IsLurvoModel1() || t.IsLurvoModel2() || t.IsLurvoModel3(); },
     ProductClass::Lurvo, 2048, nullptr},
    {[](const CProductType& t) { return t.IsCindro(); }, ProductClass::Cindro, 13, ProductRoles::Cindro},
    {[](const CProductType& t) { return IsRow(t, ProductRoles::Bralo()); }, ProductClass::Bralo, 13,
     ProductRoles::Bralo},
    {[](const CProductType& t) { return t.IsKemro(); }, ProductClass::Kemro, 1024, nullptr},
    {[](const CProductType& t) { return t.IsJultz(); }, ProductClass::Jultz, 1024, nullptr},
};

// Plain must stay the last enumerator, because this count sizes the maker array and is checked
// against the memo's bits.
constexpr std::size_t kClassCount = static_cast<std::size_t>(ProductClass::Plain) + 1;

std::array<ProductMaker, kClassCount>& Makers()
{
    // A function-local static is built on first use, so a maker can be registered during static
    // initialisation of another source file.
    static std::array<ProductMaker, kClassCount> makers;
    return makers;
}

const ClassRow* RowOf(ProductClass productClass)
{
    for (const ClassRow& row : kClassRows)
        if (row.productClass == productClass)
            return &row;
    return nullptr;
}

class PlainProduct : public CProduct {
public:
    PlainProduct(const CProductType* type, std::size_t imageSize) : CProduct(type, imageSize) {}
};

}  // namespace

ProductClass ClassifyProductType(const CProductType* type)
{
    if (!type)
        return ProductClass::Plain;
    // The tests look codes up in the catalogue, whose answers change only with
    // a new build of it or with developer mode: the row keeps its class for
    // those (every product a document makes is classified).
    const std::uint64_t dependsOn = CataloguesBuildCount() << 1 | (CProductType::IsDeveloperMode() ? 1 : 0);
    // The low five bits hold the class plus one, and the bits above hold dependsOn. With build
    // count 3 and developer mode off, dependsOn is 6; Mirta is class 4, so the memo is 6 * 32 + 5
    // = 197. Reading it back gives 197 >> 5 = 6 and (197 & 31) - 1 = 4.
    constexpr int kClassBits = 5;
    static_assert(kClassCount < (1u << kClassBits));
    const std::uint64_t memo = type->GetClassMemo();
    // Zero means nothing is stored yet, which is why the class is saved plus one. A memo from
    // another build or mode differs in its upper bits and is worked out again.
    if (memo != 0 && memo >> kClassBits == dependsOn)
        return static_cast<ProductClass>((memo & ((1u << kClassBits) - 1)) - 1);
    // Order matters, since a type may pass several tests and the first wins. One that passes none
    // stays Plain.
    ProductClass found = ProductClass::Plain;
    for (const ClassRow& row : kClassRows)
        if (row.test(*type)) {
            found = row.productClass;
            break;
        }
    type->SetClassMemo(dependsOn << kClassBits | (static_cast<std::uint64_t>(found) + 1));
    return found;
}

std::size_t ImageSizeOf(ProductClass productClass)
{
    const ClassRow* row = RowOf(productClass);
    // Plain has no row in the table, so its size is 0.
    return row ? row->imageSize : 0;
}

void SetProductMaker(ProductClass productClass, ProductMaker maker)
{
    Makers()[static_cast<std::size_t>(productClass)] = std::move(maker);
}

CProduct* MakePlainProduct(const CProductType* type, std::size_t imageSize)
{
    return new PlainProduct(type, imageSize);
}

CProduct* MakeProductOfClass(ProductClass productClass, const CProductType* type)
{
    const ClassRow* row = RowOf(productClass);
    // For Kalvo3, Cindro and Bralo the caller's type is replaced here, before any maker sees it.
    if (row && row->ownRow)
        type = row->ownRow();
    if (const ProductMaker& maker = Makers()[static_cast<std::size_t>(productClass)])
        return maker(type);
    // A null from the built-in step means the class is not built there, and the plain product
    // takes over with the class's size.
    if (CProduct* product = MakeBuiltInProduct(productClass, type))
        return product;
    return MakePlainProduct(type, ImageSizeOf(productClass));
}
