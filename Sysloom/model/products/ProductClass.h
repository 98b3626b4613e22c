#pragma once

// The product classes the factory chooses between, and the one test that
// decides which class a catalogue row is made as. Model rules that ask whether
// a product is of a class ask this test, so the answer is the same for every
// product the factory makes, whether or not the class itself is built yet.

#include <cstddef>
#include <functional>

class CProduct;
class CProductType;

enum class ProductClass {
    Tavin,
    Hovan,
    Kalvo4,
    Kalvo3,
    Mirta,
    Vexa,
    Sorvek,
    Mavet,
    Falvo,
    Grelt,
    Lurvo,
    Cindro,
    Bralo,
    Kemro,
    Jultz,
    Plain,
};

// The first class of the factory's table whose test the type passes.
ProductClass ClassifyProductType(const CProductType* type);
// The settings-image size of a class.
std::size_t ImageSizeOf(ProductClass productClass);

// Makes the object of a class for a type (the factory's step that constructs).
using ProductMaker = std::function<CProduct*(const CProductType* type)>;
// Registers the maker of a class (an empty maker restores the built-in one).
// A class without a maker of its own is made as a plain product with the
// class's image size.
void SetProductMaker(ProductClass productClass, ProductMaker maker);
// The object of a class this library builds; null for the others.
CProduct* MakeBuiltInProduct(ProductClass productClass, const CProductType* type);
// Makes a plain product of the type with the given image size.
CProduct* MakePlainProduct(const CProductType* type, std::size_t imageSize);
// Makes the object of the class (its registered maker, else a plain product
// with the class's image size); a class that takes no type argument is made
// for its own row.
CProduct* MakeProductOfClass(ProductClass productClass, const CProductType* type);
