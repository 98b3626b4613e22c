#pragma once

#include "model/items/ItemType.h"

#include <atomic>
#include <cstdint>

// A number kept in a few bits of the image: a stored range, an optional named
// undefined value outside it, a rational scale with decimal places, an offset
// (base), units and an optional leading plus.
class CIntegerItemType : public CItemType {
public:
    // The stored value that means "no undefined value".
    static constexpr int32_t kNoUndefined = 2147483647;

    // decimals -1: one decimal place when numerator < denominator, else none.
    // A denominator of 0 is taken as 1.
    CIntegerItemType(int32_t minimum, int32_t maximum, int32_t undefined, const Util::String& undefinedName,
                     int32_t numerator, int32_t denominator, int32_t step, const Util::String& units,
                     int32_t base, const char* name, bool leadingPlus, int32_t decimals = -1);
    CIntegerItemType(const CIntegerItemType& other);

    bool IsValidText(const Util::String& text, Util::String* error) const override;
    bool IsEqual(const CItemType& other) const override;
    ItemEditorDescription DescribeEditor(bool checkBox) const override;
    CItemType* Clone() const override;
    CIntegerItemType* AsIntegerType() override { return this; }

    // The display text of a stored value.
    virtual Util::String Format(int32_t value) const;
    // The stored value of a display text; false (with error, when given) when
    // the text is unreadable or out of range.
    virtual bool Parse(const Util::String& text, int32_t& value, Util::String* error) const;
    // Whether Parse reads all of the text: the undefined name, or a number
    // followed by nothing but blanks and the units. A typed text may go on
    // after its number; a stored one never does.
    virtual bool ReadsWholeText(const Util::String& text) const;

    // The value one step up or down from value, as the property lists step
    // it: the undefined value sits next to the limit it lies beyond. False
    // when the step would leave the limits.
    bool Step(int32_t value, bool up, int32_t& result) const;

    // The stored range, read as one pair: a shared dynamic type gets new
    // limits while another thread checks values against them.
    struct Limits {
        int32_t minimum;
        int32_t maximum;
    };
    Limits GetLimits() const { return Unpack(limits.load()); }
    int32_t GetMinimum() const { return GetLimits().minimum; }
    int32_t GetMaximum() const { return GetLimits().maximum; }
    // Publishes both limits at once.
    void SetLimits(int32_t minimum, int32_t maximum) { limits.store(Pack({minimum, maximum})); }
    int32_t GetStep() const { return step; }
    int32_t GetOffset() const { return base; }
    int32_t GetNumerator() const { return numerator; }
    int32_t GetDenominator() const { return denominator; }
    int32_t GetDecimals() const { return decimals; }
    Util::String GetUnits() const { return units; }
    bool HasLeadingPlus() const { return leadingPlus; }
    int32_t GetUndefined() const { return undefined; }
    Util::String GetSpecialText() const { return undefinedName; }
    bool HasUndefinedValue() const;
    bool IsUndefinedValue(int32_t value) const;
    bool IsInRange(int32_t value) const;

    // The "int" kind of a type specification (attributes "min", "max",
    // "scale", "step", "base", "undefined", "undefinedname", "units",
    // "leadingplus", "dp"); null after reporting an error.
    static CIntegerItemType* FromSpecification(const Util::XMLElement& element, const char* name);

protected:
    Util::String undefinedName;
    int32_t undefined;
    int32_t numerator;
    int32_t denominator;
    int32_t step;
    int32_t base;
    bool leadingPlus;
    Util::String units;
    int32_t decimals;

private:
    static uint64_t Pack(Limits pair)
    {
        return uint64_t{static_cast<uint32_t>(pair.minimum)} | uint64_t{static_cast<uint32_t>(pair.maximum)} << 32;
    }
    static Limits Unpack(uint64_t packed)
    {
        return {static_cast<int32_t>(static_cast<uint32_t>(packed)), static_cast<int32_t>(packed >> 32)};
    }

    std::atomic<uint64_t> limits;
};
