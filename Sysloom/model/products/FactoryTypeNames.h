#pragma once

// What each factory type of a model sets the product up for, as the types
// list describes it; "<predefined>" for a type or model without a text. And
// the number under which the user knows each factory type.

#include "foundation/String.h"

class CProductType;

Util::String DescribeFactoryType(const CProductType& type, int number);
// The number the user knows factory type `number` by: some models count
// their factory types from 1.
int ShownFactoryTypeNumber(const CProductType* type, int number);
