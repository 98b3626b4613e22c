// The factory's constructors of the model classes.

#include "model/products/families/Bralo.h"
#include "model/products/families/Cindro.h"
#include "model/products/families/Falvo.h"
#include "model/products/families/Grelt.h"
#include "model/products/families/Hovan.h"
#include "model/products/families/Kalvo.h"
#include "model/products/families/Kemro.h"
#include "model/products/families/Lurvo.h"
#include "model/products/families/Mirta.h"
#include "model/products/ProductClass.h"
#include "model/products/families/Quenra.h"
#include "model/products/families/Sorvek.h"
#include "model/products/families/Tavin.h"
#include "model/products/families/Vexa.h"

// Maps a ProductClass value to a heap object of the matching model class and returns it as a
// CProduct pointer. Nothing here keeps the object, so whoever calls holds the sole pointer to it.
// The choice rests on productClass alone: type is handed on to the constructors that take it and
// is never compared with the class.
CProduct* MakeBuiltInProduct(ProductClass productClass, const CProductType* type)
{
    switch (productClass) {
    case ProductClass::Hovan:
        return new CHovan(type);
    case ProductClass::Kalvo3:
        return new CKalvo_3(type);
    case ProductClass::Kalvo4:
        return new CKalvo_4(type);
    case ProductClass::Lurvo:
        return new CLurvo(type);
    case ProductClass::Mavet:
        return new CMavet(type);
    case ProductClass::Falvo:
        return new CFalvo(type);
    case ProductClass::Grelt:
        return new CGrelt(type);
    case ProductClass::Kemro:
        return new CKemro(type);
    case ProductClass::Jultz:
        return new CJultz(type);
    case ProductClass::Bralo:
        // This constructor and CCindro's take no type, so the type argument has no effect for
        // these two classes.
        return new CBralo();
    case ProductClass::Cindro:
        return new CCindro();
    case ProductClass::Tavin:
        return new CTavin(type);
    case ProductClass::Mirta:
        return new CMirta(type);
    case ProductClass::Sorvek:
        return new CSorvek(type);
    case ProductClass::Vexa:
        return new CVexa(type);
    default:
        // A class without a case gives null instead of an object, so callers have to test the
        // result.
        return nullptr;
    }
}
