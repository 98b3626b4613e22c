/*
 * Converts between the number stored for a setting and the text shown for it. Format adds the
 * base, applies numerator/denominator and prints a fixed count of decimals; Parse takes the same
 * steps in reverse and holds the result against the limits, and IsValidText is a Parse whose value
 * is dropped. Parse and ReadsWholeText share ReadDecimal, so they agree on what a number looks
 * like. The limits can change after construction, so a method that needs both reads them as one
 * pair and works from that copy.
 */
#include "model/items/IntegerItemType.h"

#include "foundation/Stream.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <typeinfo>

namespace {

using Wide = __int128;

// Display numbers are worked out in 128-bit arithmetic, so no scale, base or
// number of decimals (at most kMaximumDecimals) can overflow.
constexpr int kMaximumDecimals = 9;
// Whole parts beyond this are out of every range; capping keeps Parse exact.
constexpr Wide kWholeCap = Wide{100000000000000000LL};

Wide PowerOfTen(int exponent)
{
    Wide power = 1;
    while (exponent-- > 0)
        power *= 10;
    return power;
}

Wide Magnitude(Wide value)
{
    return value < 0 ? -value : value;
}

// Built by hand because std::to_string has no overload for __int128. Zero is answered beforehand,
// since the loop would leave it an empty text.
Util::String ToText(Wide value)
{
    if (value == 0)
        return "0";
    const bool negative = value < 0;
    Util::String digits;
    for (Wide rest = Magnitude(value); rest > 0; rest /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
    return negative ? "-" + digits : digits;
}

// A decimal number at the start of a text (after white space): its sign, its
// whole part and the digits of its fraction, with any exponent applied to the
// digits exactly. The parts view the text itself unless an exponent moved
// digits between them (then they view the moved copies): most texts are
// plain numbers, read once per item made.
struct DecimalNumber {
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
    // After an exponent, whole and fraction point into these two strings, so a copied
    // DecimalNumber would still view the original's. Without one they point into the caller's
    // text, which must outlive the number.
    Util::String movedWhole;
    Util::String movedFraction;
};

// Needs a digit on at least one side of the point: "5." and ".5" are numbers, a lone point is not.
// On success end, when given, is set to the first character not read; on failure it is left alone.
bool ReadDecimal(const char* text, DecimalNumber& number, const char** end = nullptr)
{
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '+' || *p == '-')
        number.negative = *p++ == '-';
    const char* const wholeStart = p;
    while (std::isdigit(static_cast<unsigned char>(*p)))
        ++p;
    number.whole = std::string_view(wholeStart, static_cast<std::size_t>(p - wholeStart));
    if (*p == '.') {
        const char* const fractionStart = ++p;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
        number.fraction = std::string_view(fractionStart, static_cast<std::size_t>(p - fractionStart));
    }
    if (number.whole.empty() && number.fraction.empty())
        return false;
    // An e counts as an exponent if a digit follows it, directly or after one sign. Otherwise it
    // stays unread, so "5eV" is 5 with end at the e.
    if ((*p == 'e' || *p == 'E') && (std::isdigit(static_cast<unsigned char>(p[1])) ||
                                      ((p[1] == '+' || p[1] == '-') && std::isdigit(static_cast<unsigned char>(p[2]))))) {
        ++p;
        const bool negativeExponent = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        int exponent = 0;
        // The cap of 100 keeps the int from overflowing on a long run of digits and bounds the
        // loop below, which moves one digit per turn.
        while (std::isdigit(static_cast<unsigned char>(*p)))
            exponent = std::min(exponent * 10 + (*p++ - '0'), 100);
        Util::String& whole = number.movedWhole;
        Util::String& fraction = number.movedFraction;
        whole = Util::String(number.whole);
        fraction = Util::String(number.fraction);
        // Moves the decimal point by shifting digits across, with zeros filling in when a side
        // runs out: 1.25e1 becomes 12 and 5, and 5e-2 becomes an empty whole part and the fraction
        // 05.
        for (; exponent > 0; --exponent) {
            if (negativeExponent) {
                fraction.insert(fraction.begin(), whole.empty() ? '0' : whole.back());
                if (!whole.empty())
                    whole.pop_back();
            } else {
                whole += fraction.empty() ? '0' : fraction.front();
                if (!fraction.empty())
                    fraction.erase(fraction.begin());
            }
        }
        number.whole = whole;
        number.fraction = fraction;
    }
    if (end)
        *end = p;
    return true;
}

// A "scale" text read exactly as sscanf's "%d/%d" reads it, without its
// costly machinery: a number, a slash right after it and a number, each
// number after optional white space (as strtol reads it, then cut to int),
// anything after the second ignored.
bool ReadScale(const char* text, int& numerator, int& denominator)
{
    char* end = nullptr;
    const long first = std::strtol(text, &end, 10);
    if (end == text || *end != '/')
        return false;
    const char* const second = end + 1;
    const long last = std::strtol(second, &end, 10);
    if (end == second)
        return false;
    numerator = static_cast<int>(first);
    denominator = static_cast<int>(last);
    return true;
}

}  // namespace

// Members are initialised in the order the class declares them, so denominator is corrected before
// decimals is compared against it; this->denominator names the corrected member, not the
// parameter. With decimals -1, a scale of 1/10 gives one decimal and 3/2 gives none.
CIntegerItemType::CIntegerItemType(int32_t minimum, int32_t maximum, int32_t undefined,
                                   const Util::String& undefinedName, int32_t numerator, int32_t denominator,
                                   int32_t step, const Util::String& units, int32_t base, const char* name,
                                   bool leadingPlus, int32_t decimals)
    : CItemType(name),
      undefinedName(undefinedName),
      undefined(undefined),
      numerator(numerator),
      denominator(denominator == 0 ? 1 : denominator),
      step(step),
      base(base),
      leadingPlus(leadingPlus),
      units(units),
      decimals(decimals < 0 ? (numerator < this->denominator ? 1 : 0) : std::min(decimals, kMaximumDecimals)),
      limits(Pack({minimum, maximum}))
{
}

// Written out because std::atomic cannot be copied; a field added to the class has to be added
// here too.
CIntegerItemType::CIntegerItemType(const CIntegerItemType& other)
    : CItemType(other),
      undefinedName(other.undefinedName),
      undefined(other.undefined),
      numerator(other.numerator),
      denominator(other.denominator),
      step(other.step),
      base(other.base),
      leadingPlus(other.leadingPlus),
      units(other.units),
      decimals(other.decimals),
      limits(other.limits.load())
{
}

bool CIntegerItemType::HasUndefinedValue() const
{
    return undefined != kNoUndefined && !undefinedName.empty();
}

bool CIntegerItemType::IsUndefinedValue(int32_t value) const
{
    return HasUndefinedValue() && value == undefined;
}

// The undefined value passes even outside the limits, as long as it is not negative. Unlike
// HasUndefinedValue this asks for no name, and Parse applies the same test to the numbers it
// reads.
bool CIntegerItemType::IsInRange(int32_t value) const
{
    if (value >= 0 && undefined != kNoUndefined && value == undefined)
        return true;
    const auto [minimum, maximum] = GetLimits();
    return minimum <= value && value <= maximum;
}

// With limits 1..10 and a named undefined value 0, up from 0 gives 1 and down from 1 gives 0; with
// 255 instead, up from 10 gives 255 and down from 255 gives 10. An undefined value inside the
// limits is stepped like any other number.
bool CIntegerItemType::Step(int32_t value, bool up, int32_t& result) const
{
    const auto [minimum, maximum] = GetLimits();
    const bool undefinedBelow = HasUndefinedValue() && undefined < minimum;
    const bool undefinedAbove = HasUndefinedValue() && undefined > maximum;
    if (up && IsUndefinedValue(value) && undefinedBelow) {
        result = minimum;
        return true;
    }
    if (up && value == maximum && undefinedAbove) {
        result = undefined;
        return true;
    }
    if (!up && IsUndefinedValue(value) && undefinedAbove) {
        result = maximum;
        return true;
    }
    if (!up && value == minimum && undefinedBelow) {
        result = undefined;
        return true;
    }
    // Worked out in 64 bits, since value plus step can pass the int32_t range. An overshoot is
    // refused, not cut to the limit: with limits 0..10 and step 4, up from 8 fails and leaves
    // result untouched.
    const int64_t stepped = int64_t{value} + (up ? int64_t{step} : -int64_t{step});
    if (stepped < minimum || stepped > maximum)
        return false;
    result = static_cast<int32_t>(stepped);
    return true;
}

Util::String CIntegerItemType::Format(int32_t value) const
{
    if (IsUndefinedValue(value))
        return undefinedName;
    const Wide d = Wide{value} + base;
    const char* sign = d < 0 ? "-" : (leadingPlus && d > 0 ? "+" : "");
    Util::String text;
    if (decimals == 0) {
        // Division truncates toward zero. The minus comes from the scaled n, so -1 scaled by 1/2
        // shows as 0 and not as -0.
        const Wide n = d * numerator / denominator;
        text = (n < 0 ? "-" : (leadingPlus && d > 0 ? "+" : "")) + ToText(Magnitude(n));
    } else {
        const Wide p = PowerOfTen(decimals);
        // g is the displayed size counted in units of the last decimal. Stored 25 with base 0,
        // scale 1/10 and two decimals gives p = 100 and g = 100 * 25 / 10 = 250, shown as 2.50.
        const Wide g = Magnitude(Wide{numerator} * p * d) / Magnitude(denominator);
        Util::String fraction = ToText(g % p);
        // Restores the leading zeros lost in the conversion: with two decimals, g = 5 must show as
        // 0.05, not 0.5. The remainder is below p, so the pad count cannot go negative.
        fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
        text = sign + ToText(g / p) + "." + fraction;
    }
    if (!units.empty())
        text += (" " + units).c_str();
    return text;
}

bool CIntegerItemType::Parse(const Util::String& text, int32_t& value, Util::String* error) const
{
    if (HasUndefinedValue() && text == undefinedName) {
        value = undefined;
        return true;
    }
    DecimalNumber number;
    if (!ReadDecimal(text.c_str(), number)) {
        if (error)
            *error = "The format of the string is invalid";
        return false;
    }
    const Wide p = PowerOfTen(decimals);
    Wide whole = 0;
    // The cap bounds the products below to about 10^17 * 10^9 * 2^31, which fits in 128 bits
    // however many digits the text has.
    for (char digit : number.whole)
        whole = std::min(whole * 10 + (digit - '0'), kWholeCap);
    // result counts units of the last decimal, as g does in Format. Digits beyond the type's
    // decimals are dropped, not rounded: with one decimal, 2.59 gives 20 + 5 = 25.
    Wide result = p * whole;
    Wide weight = p;
    for (std::size_t i = 0; i < number.fraction.size() && i < static_cast<std::size_t>(decimals); ++i) {
        weight /= 10;
        result += weight * (number.fraction[i] - '0');
    }
    if (numerator == denominator) {
        // Unscaled (denominator is never 0): d * result / (p * d) is
        // result / p exactly, and most types have no decimals either.
        if (p != 1)
            result /= p;
    } else {
        const Wide divisor = p * numerator;
        // Undoes the scale: 25, read from 2.5 with scale 1/10, gives 10 * 25 / (10 * 1) = 25. A
        // numerator of 0 would make the divisor 0, so such a type reads any number as 0.
        result = divisor == 0 ? 0 : Wide{denominator} * result / divisor;
    }
    if (number.negative)
        result = -result;

    // Still 128 bits wide, so a number too large for int32_t fails the limits check instead of
    // wrapping into range when cast.
    const Wide stored = result - base;
    const bool isUndefined = undefined != kNoUndefined && stored >= 0 && stored == undefined;
    const auto [minimum, maximum] = GetLimits();
    if (isUndefined || (minimum <= stored && stored <= maximum)) {
        value = static_cast<int32_t>(stored);
        return true;
    }
    // The limits go through Format, so the message shows them as the user would type them, while
    // the undefined value appears as the raw stored number.
    if (error) {
        *error = Util::String::Format("The value read does not fit within the legal range %s..%s",
                                      Format(minimum).c_str(), Format(maximum).c_str());
        if (HasUndefinedValue())
            *error += Util::String::Format(" [undefined value=%d]", undefined).c_str();
    }
    return false;
}

// Judges the form alone: a number outside the limits still passes. With units V, both "2.5" and
// "2.5 V" pass, while "2.5 Vx" is refused for the x left over.
bool CIntegerItemType::ReadsWholeText(const Util::String& text) const
{
    if (HasUndefinedValue() && text == undefinedName)
        return true;
    DecimalNumber number;
    const char* rest = nullptr;
    if (!ReadDecimal(text.c_str(), number, &rest))
        return false;
    const auto skipBlanks = [&rest] {
        while (std::isspace(static_cast<unsigned char>(*rest)))
            ++rest;
    };
    skipBlanks();
    if (!units.empty() && std::string_view(rest).starts_with(units.c_str())) {
        rest += units.size();
        skipBlanks();
    }
    return *rest == '\0';
}

bool CIntegerItemType::IsValidText(const Util::String& text, Util::String* error) const
{
    int32_t scratch = 0;
    return Parse(text, scratch, error);
}

// A dynamic type is equal to nothing, itself included. The exact class is compared first, which
// makes the static_cast valid and keeps a derived type from matching this one.
bool CIntegerItemType::IsEqual(const CItemType& other) const
{
    if (typeid(other) != typeid(*this) || IsDynamic())
        return false;
    const auto& integer = static_cast<const CIntegerItemType&>(other);
    const Limits mine = GetLimits();
    const Limits theirs = integer.GetLimits();
    return mine.maximum == theirs.maximum && mine.minimum == theirs.minimum && step == integer.step &&
           denominator == integer.denominator && numerator == integer.numerator && units == integer.units;
}

ItemEditorDescription CIntegerItemType::DescribeEditor(bool) const
{
    ItemEditorDescription description;
    description.kind = ItemEditorKind::Integer;
    description.type = this;
    description.spinMinimum = INT32_MIN;
    description.spinMaximum = INT32_MAX;
    return description;
}

CItemType* CIntegerItemType::Clone() const
{
    return new CIntegerItemType(*this);
}

CIntegerItemType* CIntegerItemType::FromSpecification(const Util::XMLElement& element, const char* name)
{
    // The attributes in one pass: a type reads a dozen, most of them absent.
    const char* minimumText = nullptr;
    const char* maximumText = nullptr;
    const char* scaleText = nullptr;
    const char* stepText = nullptr;
    const char* baseText = nullptr;
    const char* undefinedText = nullptr;
    const char* undefinedNameText = nullptr;
    const char* unitsText = nullptr;
    const char* leadingPlusText = nullptr;
    const char* decimalsText = nullptr;
    for (const TiXmlAttribute* attribute = element.GetNode()->FirstAttribute(); attribute;
         attribute = attribute->Next()) {
        const char* attributeName = attribute->Name();
        const char* value = attribute->Value();
        if (Util::NameIs(attributeName, "min"))
            minimumText = value;
        else if (Util::NameIs(attributeName, "max"))
            maximumText = value;
        else if (Util::NameIs(attributeName, "scale"))
            scaleText = value;
        else if (Util::NameIs(attributeName, "step"))
            stepText = value;
        else if (Util::NameIs(attributeName, "base"))
            baseText = value;
        else if (Util::NameIs(attributeName, "undefined"))
            undefinedText = value;
        else if (Util::NameIs(attributeName, "undefinedname"))
            undefinedNameText = value;
        else if (Util::NameIs(attributeName, "units"))
            unitsText = value;
        else if (Util::NameIs(attributeName, "leadingplus"))
            leadingPlusText = value;
        else if (Util::NameIs(attributeName, "dp"))
            decimalsText = value;
    }
    const int minimum = element.IntAttributeText(minimumText, "min", 0);
    const int maximum = element.IntAttributeText(maximumText, "max", INT32_MAX);
    int numerator = 1;
    int denominator = 1;
    // An empty scale counts as absent. ReadScale can succeed with a denominator of 0, as for 1/0,
    // so both numbers are put back to 1; the type is still made, unlike with a bad dp.
    if (scaleText && *scaleText && (!ReadScale(scaleText, numerator, denominator) || denominator == 0)) {
        Util::Error("Illegal \"scale\" attribute value \"%s\" on type \"%s\"", scaleText, name);
        numerator = denominator = 1;
    }
    const int step = element.IntAttributeText(stepText, "step", 1);
    const int base = element.IntAttributeText(baseText, "base", 0);
    const int undefined = element.IntAttributeText(undefinedText, "undefined", kNoUndefined);
    Util::String undefinedName = undefinedNameText;
    if (undefinedName.empty())
        undefinedName = "<undefined>";
    const Util::String units = unitsText;
    const bool leadingPlus = element.BoolAttributeText(leadingPlusText, "leadingplus");
    const int decimals = element.IntAttributeText(decimalsText, "dp", -1);
    // -1 is let through because it leaves the number of decimals to the constructor. Callers must
    // be ready for null, and own the type otherwise.
    if (decimals < -1 || decimals > kMaximumDecimals) {
        Util::Error("Illegal \"dp\" attribute value \"%d\" on type \"%s\"", decimals, name);
        return nullptr;
    }
    return new CIntegerItemType(minimum, maximum, undefined, undefinedName, numerator, denominator, step, units,
                                base, name, leadingPlus, decimals);
}
