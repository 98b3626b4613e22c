#pragma once

#include "model/items/IntegerItemType.h"

#include <cstdint>

// A loudspeaker distance, stored in one of three units and shown in metres or
// in feet and inches as the main window's distance-units option says:
// variant 0 half feet, variant 1 inches, variant 2 steps of 5 cm (or 2
// inches) counted from 1.45 m.
class CDistanceItemType : public CIntegerItemType {
public:
    // The largest stored distance: one third of 2147483647.
    static constexpr int32_t kLargest = 715827882;

    // The minimum is at least 0 and the maximum at most kLargest.
    CDistanceItemType(int32_t minimum, int32_t maximum, const char* name, int32_t unitVariant);
    CDistanceItemType(const CDistanceItemType& other) = default;

    CItemType* Clone() const override;
    Util::String Format(int32_t value) const override;
    // Metres ("1.5m", "2"), feet ("10'") or feet and inches ("5' 6\""), in
    // either display system; false when nothing fits or out of range.
    bool Parse(const Util::String& text, int32_t& value, Util::String* error) const override;
    // Not told: a distance is stored as its raw number ("0x..."), and its
    // display readings end where what they fit ends.
    bool ReadsWholeText(const Util::String&) const override { return true; }

    int32_t GetUnitVariant() const { return unitVariant; }

    // The "distance" kind of a type specification ("min", "max", "variant").
    static CItemType* FromSpecification(const Util::XMLElement& element, const char* name);

private:
    int32_t unitVariant;
};

// A plain integer type whose in-place editor has a "..." button for choosing
// a DAB station.
class CDABFrequencyItemType : public CIntegerItemType {
public:
    explicit CDABFrequencyItemType(const char* name = nullptr);
    explicit CDABFrequencyItemType(const CIntegerItemType& other);

    ItemEditorDescription DescribeEditor(bool checkBox) const override;
    CItemType* Clone() const override;
};
