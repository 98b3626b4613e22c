#pragma once

// What each factory type of a model sets the product up for, as the types
// list describes it; "<predefined>" for a type or model without a text.

#include "foundation/String.h"

class CProductType;

Util::String DescribeFactoryType(const CProductType& type, int number);
// Whether the model numbers its factory types from 1 for the user.
bool CountsFactoryTypesFromOne(const CProductType& type);
