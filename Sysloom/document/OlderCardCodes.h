#pragma once

// Card codes of older documents: each is read as a current card when its
// product is one of the listed types, or its type's code begins (five
// characters, without case) like the code of a listed prefix type.

#include <array>
#include <vector>

class CCardType;
class CProductType;

struct OlderCardCode {
    const char* code;
    const CCardType* current;
    std::vector<const CProductType*> owners;
    std::vector<const CProductType*> ownerPrefixes;
};

// Read from the catalogues, which must be built.
std::array<OlderCardCode, 2> OlderCardCodes();
