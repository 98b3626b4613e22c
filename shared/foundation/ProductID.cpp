/*
 * Turns a product's answer into a name, a number, a suffix and properties, and places the model in
 * the mask. Parse resets the identity, keeps the trimmed answer and reads it line by line; names
 * pass through NormaliseModelName, and the number and suffix are worked out from the name on each
 * call. GetModelMask compares the identity with every model of the two lists, and at most one bit
 * results.
 */
#include "foundation/ProductID.h"

#include "foundation/Exception.h"
#include "foundation/ProductModels.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

namespace Util {
namespace {

// The model name table by code: the first row of a code wins, as in a search
// in order. Every product made asks, so it is looked up rather than searched.
const std::unordered_map<std::string_view, const char*>& ModelNamesByCode()
{
    static const std::unordered_map<std::string_view, const char*> names = [] {
        std::unordered_map<std::string_view, const char*> byCode;
        // emplace leaves an existing key alone, which is what lets the first row of a code win.
        // The keys are views of the table's own strings, so those must last as long as this map.
        for (const ProductModels::ModelCode& row : ProductModels::ModelNameTable())
            byCode.emplace(row.code, row.name);
        return byCode;
    }();
    return names;
}

bool EqualNoCase(const String& a, const char* b)
{
    return a.CompareNoCase(b) == 0;
}

// Where the model number starts: after the leading letters and white space.
size_t NumberStart(const String& name)
{
    size_t position = 0;
    // The casts are needed because isalpha and isspace are undefined for negative char values.
    // "HVN10" gives 3, "H2VN22" gives 1 and "9TV40" gives 0.
    while (position < name.size() && std::isalpha(static_cast<unsigned char>(name[position])))
        ++position;
    while (position < name.size() && std::isspace(static_cast<unsigned char>(name[position])))
        ++position;
    return position;
}

bool SuffixesMatch(const String& entrySuffix, const String& answerSuffix)
{
    if (entrySuffix == answerSuffix)
        return true;
    ProductModels::SuffixVariant variant = ProductModels::EquivalentSuffixes();
    return entrySuffix == variant.entrySuffix && answerSuffix == variant.answerSuffix;
}

bool Matches(const ProductID& entry, const ProductID& identity)
{
    const String& entryName = entry.GetModelName();
    const String& identityName = identity.GetModelName();
    int number = entry.GetModelNumber();
    // The first letters are compared with case, so the placeholder "product", whose number is 0,
    // does not match "Pello". For numbers in the compared list the suffix decides: "9TV40" and
    // "9TV60" both read as 9 but differ in "TV40" and "TV60".
    if (number == identity.GetModelNumber() && !entryName.empty() && !identityName.empty() &&
        entryName[0] == identityName[0]) {
        auto compared = ProductModels::SuffixComparedNumbers();
        if (std::find(compared.begin(), compared.end(), number) == compared.end())
            return true;
        return SuffixesMatch(entry.GetModelSuffix(), identity.GetModelSuffix());
    }
    return entry.IsCodeModel() && identity.StartsWith(entryName);
}

}  // namespace

ProductID::ProductID(const String& modelName)
{
    NormaliseModelName(modelName);
}

void ProductID::NormaliseModelName(const String& modelName)
{
    name = modelName;
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    // The lookup is exact and comes after the hyphens are gone: "TAV-40" becomes "TAV40" and then
    // "9TV40". A name without a row stays as it is, less its hyphens.
    const auto& names = ModelNamesByCode();
    if (const auto found = names.find(std::string_view(name)); found != names.end())
        name = found->second;
}

void ProductID::Parse(const String& answer)
{
    *this = ProductID("product");
    // The answer must be stored before the lines are read, since IsIdentified below looks at its
    // first three characters through IsCodeModel.
    text = answer;
    text.Trim();
    for (String line : text.Split('\r')) {
        line.Trim();
        // Products end their lines with CR LF; the empty rest is no property.
        if (line.empty())
            continue;
        size_t blank = line.find(' ');
        String key = line;
        String value;
        if (blank == String::npos) {
            // Until a name identifies a product, each line without a blank replaces the name;
            // after that such a line becomes a property with an empty value. "TAV-40", CR, "S/N
            // 123" gives the name "9TV40" and "Serial number" = "123".
            if (!IsIdentified()) {
                NormaliseModelName(line);
                continue;
            }
        } else {
            key = line.substr(0, blank);
            value = line.substr(blank + 1);
        }
        if (EqualNoCase(key.Left(6), "serial") || key == "S/N")
            key = "Serial number";
        SetProperty(key, value);
    }
}

void ProductID::SetProperty(const String& key, const String& value)
{
    properties[key] = value;
}

String ProductID::GetProperty(const String& key) const
{
    auto found = properties.find(key);
    return found == properties.end() ? String() : found->second;
}

int ProductID::GetModelNumber() const
{
    // atoi stops at the first character that is no digit, so "9TV40" gives 9, and a name without a
    // number gives 0.
    return std::atoi(name.c_str() + NumberStart(name));
}

String ProductID::GetModelSuffix() const
{
    size_t position = NumberStart(name);
    while (position < name.size() && std::isdigit(static_cast<unsigned char>(name[position])))
        ++position;
    return name.substr(position);
}

bool ProductID::StartsWith(const String& other) const
{
    size_t length = std::min(text.size(), other.size());
    if (length < 3) {
        BreakIfDebugging();
        return false;
    }
    return String(text.Left(static_cast<int>(length))).CompareNoCase(other.Left(static_cast<int>(length)).c_str()) == 0;
}

bool ProductID::IsCodeModel() const
{
    const char* code = ProductModels::CodeModelFamily();
    // The second test serves an answer that begins with the code while the name is still the
    // placeholder.
    return name == code || (EqualNoCase(name, "product") && EqualNoCase(text.Left(3), code));
}

bool ProductID::IsIdentified() const
{
    if (GetModelNumber() != 0 || (!name.empty() && name[0] == 'H') || IsCodeModel() || EqualNoCase(name, "Vexa"))
        return true;
    auto numberless = ProductModels::NumberlessModels();
    return std::any_of(numberless.begin(), numberless.end(), [&](const char* model) { return EqualNoCase(name, model); });
}

Vector<unsigned long long> ProductID::GetModelMask() const
{
    Vector<unsigned long long> mask(3, 0);
    Vector<ProductID> candidates;
    for (auto list : {ProductModels::MaskListA(), ProductModels::MaskListB()})
        for (const char* model : list)
            candidates.push_back(ProductID(model));

    // List A fills the first word and list B starts at bit 64 whatever A's length. "HVX30", second
    // in list B, gets bit 65, so the mask is {0, 2, 0}.
    auto position = [&](size_t index) {
        return index < ProductModels::MaskListA().size() ? index : 64 + (index - ProductModels::MaskListA().size());
    };
    int chosen = -1;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!Matches(candidates[i], *this))
            continue;
        if (chosen < 0)
            chosen = static_cast<int>(i);
        // The first match stands unless a later entry has the very same name, which then wins.
        if (EqualNoCase(candidates[i].name, name.c_str())) {
            chosen = static_cast<int>(i);
            break;
        }
    }
    // Catches names that Matches turns down for the case of their first letter, such as "vexa" for
    // "Vexa".
    if (chosen < 0) {
        for (size_t i = 0; i < candidates.size() && chosen < 0; ++i) {
            if (EqualNoCase(candidates[i].name, name.c_str()))
                chosen = static_cast<int>(i);
        }
    }
    if (chosen >= 0) {
        size_t bit = position(static_cast<size_t>(chosen));
        mask[bit / 64] = 1ull << (bit % 64);
    }
    return mask;
}

void ProductID::FillMaskFields(const Vector<unsigned long long>& mask, unsigned long long (&fields)[3])
{
    for (size_t i = 0; i < mask.size() && i < 3; ++i)
        fields[i] = mask[i];
}

}  // namespace Util
