#pragma once

// The identity of a product as it answers the text command "ID": the model name
// (normalised through the maker's table of model codes), named properties such
// as "Serial number", and the whole answer for display.

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <map>

namespace Util {

class ProductID {
public:
    using Properties = std::map<String, String, NoCaseLess>;

    // An identity of the given model name (normalised); "product" while nothing
    // better is known.
    explicit ProductID(const String& name = "product");

    // Sets the name: every "-" removed, then looked up in the model-name table.
    void NormaliseModelName(const String& name);
    // Replaces the whole identity by a parsed answer (lines separated by CR).
    void Parse(const String& answer);

    void SetProperty(const String& key, const String& value);
    // The property's value; "" when there is none. Keys compare without case.
    String GetProperty(const String& key) const;
    const Properties& GetProperties() const { return properties; }

    // The whole answer as received, trimmed; "" when no product answered.
    String GetName() const { return text; }
    const String& GetModelName() const { return name; }
    // The decimal number after the name's leading letters and blanks; 0 when none.
    int GetModelNumber() const;
    // What follows the name's leading letters, blanks and digits.
    String GetModelSuffix() const;

    // True when the answer and text agree without case over the shorter of the
    // two, and that is at least 3 characters.
    bool StartsWith(const String& text) const;
    // The family that answers with its code instead of a model number.
    bool IsCodeModel() const;
    // Whether the answer named a product at all.
    bool IsIdentified() const;

    // Three words with the bit of this model's place in the maker's model lists
    // set; all 0 for a model in neither list.
    Vector<unsigned long long> GetModelMask() const;
    // The model mask under the name the product link's simulation files use.
    Vector<unsigned long long> GetMemoryAreas() const { return GetModelMask(); }
    // Copies up to three mask words into a header's mask fields; fields beyond
    // the mask's words stay as they are.
    static void FillMaskFields(const Vector<unsigned long long>& mask, unsigned long long (&fields)[3]);

private:
    String name;
    Properties properties;
    String text;
};

}  // namespace Util
