/*
 * Turns stored distances into text and back, in metres or in feet and inches as the application's
 * setting says. Format() and Parse() are counterparts: both work on a count that for variant 2
 * includes kEbcOffset, added before showing and taken off before storing, so a changed factor or
 * rounding term in one needs its match in the other. Parse() tries the forms of DistanceReader one
 * after another and keeps the first that fits. A second type here changes only how the editor of a
 * plain integer is described.
 */
#include "model/items/DistanceItemType.h"

#include "foundation/Stream.h"
#include "model/items/ItemApplication.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// Variant 2 counts its steps from 1.45 m (29 steps of 5 cm).
constexpr int64_t kEbcOffset = 29;

// Reads the number forms of distance texts from the start of a text, the way
// a scanf format would: a reading fits once its numbers are read, whatever
// follows the last one.
class DistanceReader {
public:
    explicit DistanceReader(const Util::String& text) : text(text) {}

    // Metres with a fraction ("%d.%dm"), in centimetres; the fraction is read
    // by its digits, so "1.5" is 150 cm and "1.05" is 105 cm.
    std::optional<int64_t> Metric()
    {
        // Every reading starts over from the first character, so a failed one leaves no trace for
        // the next.
        position = 0;
        SkipSpace();
        // The sign is noted apart from the number because Integer() returns 0 for "-0", which
        // would lose it: "-0.5" must give -50.
        const bool negative = position < text.size() && text[position] == '-';
        const std::optional<int64_t> metres = Integer();
        if (!metres || !Literal('.'))
            return std::nullopt;
        int digits = 0;
        int64_t centimetres = 0;
        for (; position < text.size() && std::isdigit(static_cast<unsigned char>(text[position])); ++position) {
            // The first digit counts tens of centimetres and the second single ones; further
            // digits are passed over, so "1.509" gives 150.
            if (digits < 2)
                centimetres += (text[position] - '0') * (digits == 0 ? 10 : 1);
            ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        // The length is built from magnitudes and the sign put back last, so that the fraction
        // extends away from zero: "-1.5" gives 100 * 1 + 50, then -150.
        const int64_t length = 100 * (negative ? -*metres : *metres) + centimetres;
        return negative ? -length : length;
    }

    // Feet and inches ("%d' %d\""), inches from 0 to 11.
    std::optional<std::pair<int64_t, int64_t>> FeetAndInches()
    {
        position = 0;
        const std::optional<int64_t> feet = Integer();
        if (!feet || !Literal('\''))
            return std::nullopt;
        const std::optional<int64_t> inches = Integer();
        if (!inches || *inches < 0 || *inches > 11)
            return std::nullopt;
        return std::make_pair(*feet, *inches);
    }

    // Feet ("%d'").
    std::optional<int64_t> Feet()
    {
        // The apostrophe is not checked, so a bare "10" reads as 10 feet too.
        position = 0;
        return Integer();
    }

private:
    void SkipSpace()
    {
        while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position])))
            ++position;
    }

    bool Literal(char ch)
    {
        if (position >= text.size() || text[position] != ch)
            return false;
        ++position;
        return true;
    }

    std::optional<int64_t> Integer()
    {
        SkipSpace();
        bool negative = false;
        if (position < text.size() && (text[position] == '-' || text[position] == '+'))
            negative = text[position++] == '-';
        int64_t number = 0;
        const std::size_t start = position;
        for (; position < text.size() && std::isdigit(static_cast<unsigned char>(text[position])); ++position) {
            number = number * 10 + (text[position] - '0');
            // Tested after every digit, so the number cannot overflow 64 bits. The limit is one
            // above INT32_MAX, which lets "-2147483648" through.
            if (number > 2147483648LL)
                return std::nullopt;
        }
        if (position == start)
            return std::nullopt;
        return negative ? -number : number;
    }

    // Held by reference: the text must outlive the reader.
    const Util::String& text;
    std::size_t position = 0;
};

}  // namespace

CDistanceItemType::CDistanceItemType(int32_t minimum, int32_t maximum, const char* name, int32_t unitVariant)
    : CIntegerItemType(std::max(minimum, 0), std::min(maximum, kLargest), kNoUndefined, Util::String(), 1, 2, 1,
                       Util::String(), 0, name, false, 1),
      unitVariant(unitVariant)
{
}

CItemType* CDistanceItemType::Clone() const
{
    return new CDistanceItemType(*this);
}

Util::String CDistanceItemType::Format(int32_t value) const
{
    int64_t a = value;
    if (unitVariant == 2)
        a += kEbcOffset;
    if (a == undefined && !undefinedName.empty())
        return undefinedName;
    if (GetItemApplication().UseMetricUnits()) {
        if (unitVariant == 0) {
            // A half foot is 1524 tenths of a millimetre, and 500 rounds to the nearest tenth of a
            // metre: 3 gives 5072, shown as "0.5m".
            const int64_t tenthsOfMillimetres = 1524 * a + 500;
            return Util::String::Format("%d.%1dm", static_cast<int>(tenthsOfMillimetres / 10000),
                                        static_cast<int>(tenthsOfMillimetres / 1000 % 10));
        }
        // An inch is 2.54 cm, rounded to whole centimetres: 10 gives 2590 / 100 = 25, shown as
        // "0.25m". For variant 2 a stored 0 has become 29 and gives 5 * 29 + 5 = 150, shown as
        // "1.50m".
        const int64_t centimetres = unitVariant == 1 ? (254 * a + 50) / 100 : 5 * a + 5;
        return Util::String::Format("%d.%1d%1dm", static_cast<int>(centimetres / 100),
                                    static_cast<int>(centimetres / 10 % 10), static_cast<int>(centimetres % 10));
    }
    // With half feet, 11 is 5 feet and one unit of 6 inches, shown as 5' 6".
    const int64_t unitsPerFoot = unitVariant == 0 ? 2 : unitVariant == 1 ? 12 : 6;
    const int64_t inchesPerUnit = 12 / unitsPerFoot;
    return Util::String::Format("%d' %d\"", static_cast<int>(a / unitsPerFoot),
                                static_cast<int>(a % unitsPerFoot * inchesPerUnit));
}

// The value is set only on success. The error text is written only when no form fits; a distance
// out of range returns false without one.
bool CDistanceItemType::Parse(const Util::String& text, int32_t& value, Util::String* error) const
{
    const bool metricDisplay = GetItemApplication().UseMetricUnits();
    const int64_t unitsPerFoot = unitVariant == 0 ? 2 : unitVariant == 1 ? 12 : 6;
    // Undoes the metric part of Format(). Variant 0 rounds to the nearest half foot: 50 cm gives
    // 5762 / 1524 = 3. Variant 1 rounds in metric display and cuts off otherwise: 25 cm gives 10
    // or 9. Variant 2 takes 150 cm to 1475 / 50 = 29.
    auto fromCentimetres = [&](int64_t centimetres) -> int64_t {
        switch (unitVariant) {
        case 0:
            return (100 * centimetres + 762) / 1524;
        case 1:
            return metricDisplay ? (100 * centimetres + 127) / 254 : 100 * centimetres / 254;
        default:
            return (10 * centimetres - 25) / 50;
        }
    };
    // Inches go to the nearest unit, a half upwards: 5' 9" is 10 + 2 = 12 half feet, and 5' 5" is
    // 30 + 3 = 33 two-inch steps.
    auto fromFeetAndInches = [&](int64_t feet, int64_t inches) -> int64_t {
        switch (unitVariant) {
        case 0:
            return 2 * feet + (inches + 3) / 6;
        case 1:
            return 12 * feet + inches;
        default:
            return 6 * feet + (inches + 1) / 2;
        }
    };

    DistanceReader reader(text);
    std::optional<int64_t> stored;
    int plainNumber = 0;
    if (metricDisplay) {
        if (auto centimetres = reader.Metric())
            stored = fromCentimetres(*centimetres);
        else if (text.ToInt(plainNumber))
            stored = fromCentimetres(100 * int64_t{plainNumber});
        else if (auto feetAndInches = reader.FeetAndInches())
            stored = fromFeetAndInches(feetAndInches->first, feetAndInches->second);
        else if (auto feet = reader.Feet())
            stored = unitsPerFoot * *feet;
    } else {
        const bool hasMetre = text.find('m') != Util::String::npos;
        const bool hasFoot = text.find('\'') != Util::String::npos;
        // Feet() would stop at the point of "1.5m" and return 1, so a text with an m and no
        // apostrophe skips the foot readings.
        if (!hasMetre || hasFoot) {
            if (auto feetAndInches = reader.FeetAndInches())
                stored = fromFeetAndInches(feetAndInches->first, feetAndInches->second);
            else if (auto feet = reader.Feet())
                stored = unitsPerFoot * *feet;
        }
        if (!stored) {
            if (text.ToInt(plainNumber))
                stored = unitsPerFoot * plainNumber;
            else if (auto centimetres = reader.Metric())
                stored = fromCentimetres(*centimetres);
        }
    }
    if (!stored) {
        if (error)
            *error = "The format of the string is incorrect";
        if (Util::IsDebuggerAttached())
            Util::GetTraceStream().Printf("The format of the string is incorrect - %s\n", text.c_str());
        return false;
    }
    // 1.00 m gives 975 / 50 = 19 steps and so -10 here, below the minimum, which is at least 0.
    if (unitVariant == 2)
        *stored -= kEbcOffset;
    // The 32-bit limits are tested before the cast, which would otherwise change a larger number
    // before IsInRange() saw it.
    if (*stored < INT32_MIN || *stored > INT32_MAX || !IsInRange(static_cast<int32_t>(*stored)))
        return false;
    value = static_cast<int32_t>(*stored);
    return true;
}

CDABFrequencyItemType::CDABFrequencyItemType(const char* name)
    : CIntegerItemType(0, 2147483647, kNoUndefined, Util::String(), 1, 1, 1, Util::String(), 0, name, false, 0)
{
}

CDABFrequencyItemType::CDABFrequencyItemType(const CIntegerItemType& other) : CIntegerItemType(other) {}

ItemEditorDescription CDABFrequencyItemType::DescribeEditor(bool checkBox) const
{
    ItemEditorDescription description = CIntegerItemType::DescribeEditor(checkBox);
    description.kind = ItemEditorKind::DABFrequency;
    description.buttonCaption = "...";
    return description;
}

CItemType* CDABFrequencyItemType::Clone() const
{
    return new CDABFrequencyItemType(*this);
}

CItemType* CDistanceItemType::FromSpecification(const Util::XMLElement& element, const char* name)
{
    // A missing bound becomes the int32 limit, which the constructor then narrows to 0 or
    // kLargest.
    const int32_t minimum = element.GetAttribute("min") ? element.GetIntAttribute("min") : INT32_MIN;
    const int32_t maximum = element.GetAttribute("max") ? element.GetIntAttribute("max") : INT32_MAX;
    const Util::String variant = element.GetAttribute("variant");
    const int32_t unitVariant = variant == "Falvo" ? 1 : variant == "EBC" ? 2 : 0;
    return new CDistanceItemType(minimum, maximum, name, unitVariant);
}
