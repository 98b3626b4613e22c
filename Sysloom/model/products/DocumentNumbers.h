#pragma once

#include "model/products/ModelDocument.h"

// The one check of every number a document gives, in an attribute or (with
// no attribute) as the element's text: within range, or told and noted as
// left out.
bool IsNumberWithin(const Util::XMLElement& element, const char* attribute, int value, NumberRange<int> range);
bool IsNumberWithin(const Util::XMLElement& element, const char* attribute, double value, NumberRange<double> range);

// The element's text as a whole integer within range; none when it is absent
// or no number (the caller tells that) or outside range (told here).
std::optional<int> ReadIntText(const Util::XMLElement& element, NumberRange<int> range);
