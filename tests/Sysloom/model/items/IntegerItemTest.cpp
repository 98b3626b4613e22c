/*
 * Checks how integer settings turn between stored numbers, display texts and image bits. For the
 * type alone, a TypeShape states what differs from a plain 0 to 100 type, MakeType builds it, and
 * tables of cases run through formatting, parsing, range checks and stepping. The item tests put
 * such a type over the start of an eight-byte image and follow values in both directions, through
 * correction, defaults, revert values and reports. Items of one test share that image, so building
 * another item overwrites what the earlier one stored there.
 */
#include "ItemTestSupport.h"

#include "model/items/IntegerItem.h"

#include <climits>
#include <memory>

using ItemTest::ReportCapture;
using ItemTest::Xml;
using Bytes = std::vector<unsigned char>;

namespace {

constexpr int32_t kNone = CIntegerItemType::kNoUndefined;

// The displayed number is (stored + base) * numerator / denominator: with numerator 5 and base 2,
// a stored 3 shows as 25. Cases name the fields that differ from these defaults.
struct TypeShape {
    // Limits are in stored units: -48 to 48 with denominator 2 is shown as -24.0 to +24.0.
    int32_t minimum = 0;
    int32_t maximum = 100;
    // Takes effect only together with undefinedName: 255 without a name gives a type that has no
    // undefined value.
    int32_t undefined = kNone;
    const char* undefinedName = "";
    int32_t numerator = 1;
    int32_t denominator = 1;
    int32_t base = 0;
    const char* units = "";
    bool leadingPlus = false;
    // With -1 the scale decides: halves and tenths show one decimal, unscaled numbers none. From 0
    // up it is the exact number of decimals shown.
    int32_t decimals = -1;
};

std::unique_ptr<CIntegerItemType> MakeType(const TypeShape& shape)
{
    // The literal 1 is the step that Step adds or takes away; a test that needs another one calls
    // the constructor itself. "T" is the type name that range errors quote.
    return std::make_unique<CIntegerItemType>(shape.minimum, shape.maximum, shape.undefined, shape.undefinedName,
                                              shape.numerator, shape.denominator, 1, shape.units, shape.base, "T",
                                              shape.leadingPlus, shape.decimals);
}

// A stored 3 is +1.5 dB here, and a stored 15 is 1.5 in kTenths.
const TypeShape kHalfDecibels{.minimum = -48, .maximum = 48, .denominator = 2, .units = "dB", .leadingPlus = true};
const TypeShape kTenths{.minimum = -1000, .maximum = 1000, .denominator = 10};
// 255 lies outside 0 to 100, so no percentage can collide with Off.
const TypeShape kWithOff{.maximum = 100, .undefined = 255, .undefinedName = "Off", .units = "%"};
// Spans all of int32_t, so a refusal can come only from the text itself or from a number that does
// not fit 32 bits.
const TypeShape kWide{.minimum = INT32_MIN, .maximum = INT32_MAX};

TEST(IntegerTypeTest, FormatsStoredValuesForDisplay)
{
    struct FormatCase {
        TypeShape type;
        int32_t value;
        const char* text;
    };
    // 16777217 is the first whole number a float cannot hold, so it shows any detour through one.
    // Fractions are cut toward zero: 2/3 gives 0 and -4/3 gives -1. The sign must survive a zero
    // whole part, as in -0.25, and zero gets no plus. INT32_MAX squared needs 64 bits, and
    // multiplying such a product by 1000 to get three decimals would overflow even those.
    const FormatCase cases[] = {
        {kHalfDecibels, 3, "+1.5 dB"},
        {kHalfDecibels, -3, "-1.5 dB"},
        {kHalfDecibels, 0, "0.0 dB"},
        {kTenths, -5, "-0.5"},
        {kWide, 16777217, "16777217"},
        {kWide, INT32_MIN, "-2147483648"},
        {{.leadingPlus = true}, 5, "+5"},
        {{.leadingPlus = true}, 0, "0"},
        {{.numerator = 5, .base = 2}, 3, "25"},
        {{.numerator = 1, .denominator = 3, .decimals = 0}, 2, "0"},
        {{.numerator = 1, .denominator = 3, .decimals = 0}, -4, "-1"},
        {{.numerator = 1, .denominator = 4, .decimals = 2}, -1, "-0.25"},
        {{.numerator = 3, .denominator = 1, .decimals = 2}, 7, "21.00"},
        {{.numerator = INT32_MAX, .denominator = 1}, INT32_MAX, "4611686014132420609"},
        {{.numerator = INT32_MAX, .denominator = 1, .decimals = 3}, INT32_MIN, "-4611686016279904256.000"},
        {kWithOff, 255, "Off"},
        {kWithOff, 42, "42 %"},
        {{.maximum = INT32_MAX}, INT32_MAX, "2147483647"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(MakeType(c.type)->Format(c.value), c.text) << c.value << " as " << c.text;
}

TEST(IntegerTypeTest, ParsesDisplayTextsWithoutLosingDigits)
{
    struct ParseCase {
        TypeShape type;
        const char* text;
        bool valid;
        int32_t value;
    };
    // Parsing undoes the scale and cuts toward zero: 1.25 in tenths is 12.5 steps and gives 12,
    // and 27 with numerator 5 gives 5. The range is checked in stored units, so 100.1 becomes 1001
    // and is refused above 1000. Text after the number is ignored. The undefined name must match
    // in case. Its number is accepted for 255, but not for -1, which can be given only as None.
    const ParseCase cases[] = {
        {kWide, "16777217", true, 16777217},
        {kWide, "-2147483648", true, INT32_MIN},
        {kWide, "2147483648", false, 0},
        {kWide, " 7", true, 7},
        {kWide, "12abc", true, 12},
        {kWide, "1e2", true, 100},
        {kWide, "99999999999999999999999999", false, 0},
        {kTenths, "1.25", true, 12},
        {kTenths, "-0.5", true, -5},
        {kTenths, ".5", true, 5},
        {kTenths, "100.1", false, 0},
        {kHalfDecibels, "+1.5 dB", true, 3},
        {kHalfDecibels, "-1.5", true, -3},
        {kHalfDecibels, "1.7", true, 3},
        {{.base = 10}, "15", true, 5},
        {{.numerator = 5}, "27", true, 5},
        {{.decimals = 2}, "1.239", true, 1},  // decimals without a scale
        {{.minimum = -10, .decimals = 1}, "-2.5", true, -2},
        {kWithOff, "Off", true, 255},
        {kWithOff, "off", false, 0},
        {kWithOff, "255", true, 255},
        {kWithOff, "42 %", true, 42},
        {{.undefined = -1, .undefinedName = "None"}, "-1", false, 0},
        {{.undefined = -1, .undefinedName = "None"}, "None", true, -1},
    };
    for (const ParseCase& c : cases) {
        // Starting at 0 lets the second check show that a refused text leaves the caller's value
        // alone. The null argument means that no reason is wanted.
        int32_t value = 0;
        EXPECT_EQ(MakeType(c.type)->Parse(c.text, value, nullptr), c.valid) << c.text;
        EXPECT_EQ(value, c.valid ? c.value : 0) << c.text;
    }
}

// What a page takes as typed, a stored text holds whole: nothing after its
// number but its units.
TEST(IntegerTypeTest, TellsATextWithMoreAfterItsNumberThanItsUnits)
{
    struct WholeCase {
        TypeShape type;
        const char* text;
        bool whole;
    };
    // Parse accepts 12abc, yet here it is not whole. The units may be left out or follow without a
    // space, but other units, or letters after the right ones, are leftovers. An empty text holds
    // no number and so is not whole either.
    const WholeCase cases[] = {
        {kWide, " 12 ", true},         {kWide, "12abc", false},          {kWide, "5x", false},
        {kWide, "1e2", true},          {kHalfDecibels, "+1.5 dB", true}, {kHalfDecibels, "-1.5dB", true},
        {kHalfDecibels, "1.5 dBx", false}, {kHalfDecibels, "1.5 %", false}, {kWithOff, "Off", true},
        {kWithOff, "42 %", true},      {kWithOff, "", false},
    };
    for (const WholeCase& c : cases)
        EXPECT_EQ(MakeType(c.type)->ReadsWholeText(c.text), c.whole) << c.text;
}

TEST(IntegerTypeTest, RefusedTextsSayWhy)
{
    struct ErrorCase {
        TypeShape type;
        const char* text;
        const char* error;
    };
    // The range is quoted as the user would type it, with scale, sign and units, while the
    // undefined value is quoted as its stored number. 30 dB is a stored 60, above the maximum of
    // 48.
    const ErrorCase cases[] = {
        {kWide, "", "The format of the string is invalid"},
        {kWide, "abc", "The format of the string is invalid"},
        {kWide, "-", "The format of the string is invalid"},
        {{}, "101", "The value read does not fit within the legal range 0..100"},
        {kHalfDecibels, "30", "The value read does not fit within the legal range -24.0 dB..+24.0 dB"},
        {kWithOff, "-3", "The value read does not fit within the legal range 0 %..100 % [undefined value=255]"},
    };
    for (const ErrorCase& c : cases) {
        Util::String error;
        EXPECT_FALSE(MakeType(c.type)->IsValidText(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(IntegerTypeTest, RangeUndefinedValueAndEquality)
{
    const auto withOff = MakeType(kWithOff);
    EXPECT_TRUE(withOff->HasUndefinedValue());
    EXPECT_TRUE(withOff->IsUndefinedValue(255));
    // The undefined value passes the range check although it lies above the maximum of 100.
    EXPECT_TRUE(withOff->IsInRange(255));
    EXPECT_TRUE(withOff->IsInRange(0));
    EXPECT_FALSE(withOff->IsInRange(101));
    EXPECT_FALSE(MakeType({.undefined = 255})->HasUndefinedValue());
    // Here the undefined value lies below the minimum and is not in range, in line with Parse,
    // which refuses the text -1 for such a type.
    EXPECT_FALSE(MakeType({.undefined = -1, .undefinedName = "None"})->IsInRange(-1));

    const auto plain = MakeType({});
    // Equality ignores base, leading plus and decimals, but a different maximum, unit or
    // denominator makes types unequal.
    EXPECT_TRUE(plain->IsEqual(*MakeType({.base = 7, .leadingPlus = true, .decimals = 2})));
    EXPECT_FALSE(plain->IsEqual(*MakeType({.maximum = 99})));
    EXPECT_FALSE(plain->IsEqual(*MakeType({.units = "m"})));
    EXPECT_FALSE(plain->IsEqual(*MakeType({.denominator = 2})));
    std::unique_ptr<CItemType> copy(withOff->Clone());
    EXPECT_TRUE(withOff->IsEqual(*copy));
    EXPECT_EQ(copy->GetName(), "T");
    // A denominator of 0 is replaced by 1, which keeps the scaling from dividing by zero.
    EXPECT_EQ(MakeType({.denominator = 0})->GetDenominator(), 1);
}

// An integer item over the first bytes of its own image.
class IntegerItemTest : public ItemTest::RegistryTest {
protected:
    // The item gets plain pointers to the type and the document, so both are stored before it is
    // built. The vectors hold unique_ptr, so their growth moves no object, and references from
    // earlier calls stay valid until the fixture ends.
    CIntegerItem& Make(const TypeShape& shape, const char* element)
    {
        types.push_back(MakeType(shape));
        documents.push_back(std::make_unique<Xml>(element));
        items.push_back(std::make_unique<CIntegerItem>(nullptr, &image, documents.back()->Root(), nullptr,
                                                       types.back().get(), nullptr));
        return *items.back();
    }
    // Places the item at byte 0, bit 0. The formatted text is a temporary that lives until the
    // other Make returns.
    CIntegerItem& Make(const TypeShape& shape, int bits, bool msbFirst = false)
    {
        return Make(shape, Util::String::Format("<item name=\"X\" MSBFirst=\"%s\"><address byte=\"0\" bit=\"0\" "
                                               "length=\"%d\"/></item>", msbFirst ? "true" : "false", bits)
                              .c_str());
    }
    // Clears the image first so that no byte of an earlier case remains. The copy has no bound of
    // its own: bytes must not hold more than the 8 the image has room for.
    void SetImage(const Bytes& bytes)
    {
        image.Fill(0);
        std::copy(bytes.begin(), bytes.end(), image.begin());
    }
    Bytes ImageStart(std::size_t count) const { return Bytes(image.begin(), image.begin() + count); }

    // Members are destroyed in reverse order: items go first, then the documents, types and image
    // they refer to. Keep items last.
    Util::Buffer image = Util::Buffer(8);
    std::vector<std::unique_ptr<CIntegerItemType>> types;
    std::vector<std::unique_ptr<Xml>> documents;
    std::vector<std::unique_ptr<CIntegerItem>> items;
};

TEST_F(IntegerItemTest, ReadsAndWritesTheImageInTheItemsByteOrder)
{
    struct ImageCase {
        const char* what;
        TypeShape type;
        int bits;
        bool msbFirst;
        Bytes bytes;
        int32_t value;
    };
    // The range decides about the sign: 0x0F in four bits reads as -1 for -8..7 and as 15 for
    // 0..15. In the 12-bit case the bytes 00 08 give 0x800, whose top bit is set, hence -2048.
    const ImageCase cases[] = {
        {"signed 4 bits", {.minimum = -8, .maximum = 7}, 4, false, {0x0F}, -1},
        {"unsigned 4 bits", {.maximum = 15}, 4, false, {0x0F}, 15},
        {"16 bits", {.maximum = 65535}, 16, false, {0x34, 0x12}, 0x1234},
        {"16 bits high byte first", {.maximum = 65535}, 16, true, {0x12, 0x34}, 0x1234},
        {"signed 16 bits high byte first", {.minimum = -32768, .maximum = 32767}, 16, true, {0xFF, 0xFE}, -2},
        {"32 bits high byte first", kWide, 32, true, {0x12, 0x34, 0x56, 0x78}, 0x12345678},
        {"32 bits", kWide, 32, false, {0x01, 0x00, 0x00, 0x01}, 16777217},
        {"signed 12 bits", {.minimum = -2048, .maximum = 2047}, 12, false, {0x00, 0x08}, -2048},
    };
    for (const ImageCase& c : cases) {
        CIntegerItem& item = Make(c.type, c.bits, c.msbFirst);
        SetImage(c.bytes);
        EXPECT_TRUE(item.ReadFromImage()) << c.what;
        EXPECT_EQ(item.GetValue(), c.value) << c.what;

        // The item already holds the value from the read, so this also demands that SetValue
        // writes when the value does not change.
        SetImage({});
        item.SetValue(c.value);
        EXPECT_EQ(ImageStart(c.bytes.size()), c.bytes) << c.what;
    }
}

TEST_F(IntegerItemTest, AValueReadOutOfRangeIsCorrectedAndTheReadFails)
{
    struct CorrectionCase {
        const char* what;
        TypeShape type;
        const char* element;
        int32_t corrected;
    };
    // 200 is out of range in each case. The undefined value is the replacement where the type has
    // one, and forcevalidmax picks the maximum instead of the default.
    const CorrectionCase cases[] = {
        {"to the default", {.maximum = 10}, "<item name=\"X\"><address byte=\"0\" bit=\"0\" length=\"8\"/></item>", 0},
        {"to the undefined value", kWithOff, "<item name=\"X\"><address byte=\"0\" bit=\"0\" length=\"8\"/></item>", 255},
        {"to the maximum", {.maximum = 10},
         "<item name=\"X\" forcevalidmax=\"true\"><address byte=\"0\" bit=\"0\" length=\"8\"/></item>", 10},
    };
    for (const CorrectionCase& c : cases) {
        CIntegerItem& item = Make(c.type, c.element);
        SetImage({200});
        EXPECT_FALSE(item.ReadFromImage()) << c.what;
        EXPECT_EQ(item.GetValue(), c.corrected) << c.what;
        // The correction goes into the image too, so a second read would find a legal value.
        EXPECT_EQ(image[0], c.corrected) << c.what;
    }
}

TEST_F(IntegerItemTest, ForceValidClampsWithoutWritingAndItsGuardLetsValuesThrough)
{
    CIntegerItem& item = Make({.maximum = 10}, 8);
    item.SetValue(4);
    // 15 is clamped to 10 in the item, but the image keeps the 4 written before. Item and image
    // differ until a legal value is set.
    item.SetValue(15);
    EXPECT_EQ(item.GetValue(), 10);
    EXPECT_EQ(image[0], 4);
    item.SetValue(-3);
    EXPECT_EQ(item.GetValue(), 0);
    {
        // While the guard lives, 15 is neither clamped nor kept from the image. Its end does not
        // correct the value afterwards.
        CItem::CPushForceValid guard;
        item.SetValue(15);
    }
    EXPECT_EQ(item.GetValue(), 15);
    EXPECT_EQ(image[0], 15);

    CIntegerItem& withOff = Make(kWithOff, 8);
    withOff.SetValue(255);
    EXPECT_TRUE(withOff.IsUndefined());
    EXPECT_EQ(withOff.GetText(), "Off");
    // The maximum is the 100 of the range and not the larger undefined value 255.
    withOff.SetToMaximum();
    EXPECT_EQ(withOff.GetValue(), 100);
    withOff.SetUndefined();
    EXPECT_EQ(image[0], 255);
}

TEST_F(IntegerItemTest, TextsRoundTripThroughTheImage)
{
    CIntegerItem& item = Make(kWide, 32);
    item.SetText("16777217");
    EXPECT_EQ(item.GetValue(), 16777217);
    EXPECT_EQ(ImageStart(4), (Bytes{0x01, 0x00, 0x00, 0x01}));
    EXPECT_EQ(item.GetText(), "16777217");

    item.SetValue(-2);
    // The raw text holds the stored number in decimal and, in brackets, its 32-bit two's
    // complement in hex.
    EXPECT_EQ(item.GetRawText(), "-2 [0xfffffffe]");
    // Where both forms are given, the bracketed hex wins: 0x10 makes 16 and the 5 is ignored. A
    // plain number is read as decimal, and an unreadable text leaves the value as it was.
    item.SetRawText("5 [0x10]");
    EXPECT_EQ(item.GetValue(), 16);
    EXPECT_EQ(image[0], 16);
    item.SetRawText("7");
    EXPECT_EQ(item.GetValue(), 7);
    item.SetRawText("x");
    EXPECT_EQ(item.GetValue(), 7);
}

TEST_F(IntegerItemTest, InitialTextsAreRawWithAHexPrefixAndDisplayTextsOtherwise)
{
    using enum CItem::InitialText;
    struct InitialCase {
        const char* text;
        int32_t value;
        CItem::InitialText outcome;
    };
    // In tenths, 0x10 is the stored 16, but a plain 16 is a display text and becomes 160. Empty
    // and unreadable texts both end at the minimum of -1000, told apart by their outcome. 0x7d0 is
    // 2000 and is clamped to 1000. 0x5z ends as 0 and not as 5.
    const InitialCase cases[] = {{"0x10", 16, Taken}, {" 16 ", 160, Taken}, {"0X1f", 31, Taken},
                                 {"1.5", 15, Taken},  {"", -1000, Taken},   {"junk", -1000, Refused},
                                 {"0x7d0", 1000, Clamped},  // forced valid: the maximum
                                 {" 0x10\n", 16, Taken},
                                 // a number with more after it: read, and said so
                                 {"5x", 50, TakenInPart},   {"0x5z", 0, TakenInPart}};
    for (const InitialCase& c : cases) {
        CIntegerItem& item = Make(kTenths, 16);
        EXPECT_EQ(item.SetInitialText(c.text), c.outcome) << c.text;
        EXPECT_EQ(item.GetValue(), c.value) << c.text;
        // Moving the value away shows that the initial text also became the default, which later
        // changes do not touch.
        item.SetValue(0);
        EXPECT_EQ(item.GetDefaultText(), MakeType(kTenths)->Format(c.value)) << c.text;
    }
}

TEST_F(IntegerItemTest, RevertAndDefaultValuesAreKeptAndWrittenBack)
{
    CIntegerItem& item = Make({}, 8);
    item.SetValue(3);
    item.SaveRevertValue();
    item.SaveDefault();
    EXPECT_EQ(item.GetRevertText(), "3");
    item.SetValue(5);
    EXPECT_TRUE(item.IsModified());
    item.Revert();
    EXPECT_EQ(item.GetValue(), 3);
    EXPECT_EQ(image[0], 3);
    EXPECT_FALSE(item.IsModified());

    item.SetValue(9);
    item.RestoreDefault();
    EXPECT_EQ(item.GetValue(), 3);
    EXPECT_EQ(image[0], 3);

    // This changes the stored revert value and not the current one: the item stays at 3 and counts
    // as modified because 3 differs from 7.
    item.SetRevertText("7");
    EXPECT_TRUE(item.IsModified());
    EXPECT_EQ(item.GetRevertText(), "7");
    EXPECT_EQ(item.GetValue(), 3);
    item.SetValue(8);
    item.SaveDefault();
    item.SetValue(1);
    // The value goes back to the default of 8 and not to the revert value, which is still 7.
    item.ResetValue();
    EXPECT_EQ(item.GetValue(), 8);
    EXPECT_EQ(image[0], 8);
    EXPECT_EQ(item.GetDefaultText(), "8");
}

TEST_F(IntegerItemTest, ATypeThatAllowsOneValueHidesItsItems)
{
    // One legal value leaves nothing to choose. A named undefined value is a second choice, so the
    // next item stays visible.
    EXPECT_FALSE(Make({.minimum = 4, .maximum = 4}, 8).IsVisible());
    EXPECT_TRUE(Make({.minimum = 4, .maximum = 4, .undefined = 9, .undefinedName = "None"}, 8).IsVisible());
    EXPECT_TRUE(Make({}, 8).IsVisible());
}

TEST_F(IntegerItemTest, TheTooltipNamesTheRange)
{
    // The description comes first, then the limits in display form, and the undefined name as a
    // further choice.
    EXPECT_EQ(Make(kWithOff, "<item name=\"X\" description=\"Level\"><address byte=\"0\" bit=\"0\" length=\"8\"/></item>")
                  .GetTooltip(),
              "Level This property can be set to a value between 0 % and 100 % or Off.");
    EXPECT_EQ(Make({}, 8).GetTooltip(), "This property can be set to a value between 0 and 100.");
    // A range that spans all 32 bits tells the user nothing, so just the description remains.
    EXPECT_EQ(Make(kWide, "<item name=\"X\" description=\"Any\"><address byte=\"0\" bit=\"0\" length=\"32\"/></item>")
                  .GetTooltip(),
              "Any");
}

TEST_F(IntegerItemTest, ARangeWiderThanTheBitsIsReportedAtConstruction)
{
    struct RangeCase {
        TypeShape type;
        const char* element;
        const char* error;
    };
    const char* threeBits = "<item name=\"X\"><address byte=\"0\" bit=\"0\" length=\"3\"/></item>";
    // Three bits hold -4..3 or 0..7, so -8..7 is too wide. The undefined value must fit as well:
    // 255 stretches the range to 0..255. An invisible item, or an internal one without an address,
    // is not reported.
    const RangeCase cases[] = {
        {{.minimum = -8, .maximum = 7}, threeBits, "Range of \"X\" (type \"T\") -8..7 exceeds available bits for address (3)"},
        {{.minimum = -4, .maximum = 3}, threeBits, nullptr},
        {{.maximum = 7, .undefined = 255, .undefinedName = "Off"}, threeBits,
         "Range of \"X\" (type \"T\") 0..255 exceeds available bits for address (3)"},
        {{.minimum = -8, .maximum = 7}, "<item name=\"X\" visible=\"false\"><address byte=\"0\" bit=\"0\" length=\"3\"/></item>",
         nullptr},
        {kWide, "<item name=\"X\"><address byte=\"0\" bit=\"0\" length=\"32\"/></item>", nullptr},
        {kWide, "<item name=\"X\" internal=\"true\"/>", nullptr},
    };
    for (const RangeCase& c : cases) {
        // The capture must exist before Make, since the error is raised during construction. A new
        // one for each case keeps errors from carrying over.
        ReportCapture reports;
        Make(c.type, c.element);
        // The whole list is compared, so a second error would fail the case too.
        if (c.error)
            EXPECT_EQ(reports.errors, std::vector<std::string>{c.error}) << c.element;
        else
            EXPECT_TRUE(reports.errors.empty()) << c.element;
    }
}

TEST_F(IntegerItemTest, ConstructionStartsAtTheUndefinedValueOrTheMinimum)
{
    // Construction also writes the starting value to the image, the undefined value if the type
    // has one and else the minimum.
    EXPECT_EQ(Make(kWithOff, 8).GetValue(), 255);
    EXPECT_EQ(image[0], 255);
    EXPECT_EQ(Make({.minimum = 3, .maximum = 9}, 8).GetValue(), 3);
    EXPECT_EQ(image[0], 3);
    CIntegerItem& item = Make({}, 8);
    EXPECT_EQ(item.GetImageIndex(), 0x1AB);
    std::unique_ptr<CItem> copy(item.Clone());
    ASSERT_NE(copy->AsInteger(), nullptr);
    // The clone points to the same type object and does not own a copy, so the type must outlive
    // both items.
    EXPECT_EQ(copy->AsInteger()->GetIntegerType(), types.back().get());
}

TEST_F(IntegerItemTest, TheDocumentFormShowsPlainNumbersAndHexWithACommentOtherwise)
{
    struct ReportCase {
        TypeShape type;
        int32_t value;
        const char* text;
        const char* comment;
    };
    // A decimal number appears only where the stored and the shown value are the same. With a
    // scale, a base or an undefined name in play, the stored value is written in hex and its
    // display text goes into the comment: a stored 2 with base 1 is 0x2, shown as 3.
    const ReportCase cases[] = {
        {{}, 42, "42", nullptr},
        {kHalfDecibels, 3, "0x3", "<!-- +1.5 dB -->"},
        {kWithOff, 255, "0xff", "<!-- Off -->"},
        {{.base = 1}, 2, "0x2", "<!-- 3 -->"},
    };
    for (const ReportCase& c : cases) {
        CIntegerItem& item = Make(c.type, 8);
        item.SetValue(c.value);
        ItemTest::MemoryStream stream(Util::Stream::FORMAT_XML);
        {
            // The inner block ends the element before the stream is read, so the text is complete.
            Util::XHTML::Element element(stream.GetWriter(), "item");
            item.AddToReport(stream.GetWriter());
        }
        const std::string text = stream.Text();
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        if (c.comment)
            EXPECT_NE(text.find(c.comment), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("<!--"), std::string::npos) << text;
    }
}

}  // namespace

namespace {

TEST(IntegerTypeTest, StepsWithinTheLimitsAndPutsTheUndefinedValueBesideItsLimit)
{
    struct StepCase {
        TypeShape type;
        int32_t from;
        bool up;
        bool stepped;
        int32_t to;
    };
    // The undefined value acts as one more step beyond the nearer limit: below goes from 0 down to
    // -1, and above goes from 10 straight to 255, with no stop in between.
    const TypeShape below{.minimum = 0, .maximum = 10, .undefined = -1, .undefinedName = "Auto"};
    const TypeShape above{.minimum = 0, .maximum = 10, .undefined = 255, .undefinedName = "Off"};
    const TypeShape wide{.minimum = INT32_MIN, .maximum = INT32_MAX};
    // A refused step leaves the result at 0. In the wide type, adding 1 to INT32_MAX or taking 1
    // from INT32_MIN would overflow, so the limit has to be tested before the arithmetic or in a
    // wider type.
    const StepCase cases[] = {
        {{}, 5, true, true, 6},
        {{}, 5, false, true, 4},
        {{}, 100, true, false, 0},
        {{}, 0, false, false, 0},
        {below, -1, true, true, 0},
        {below, 0, false, true, -1},
        {below, -1, false, false, 0},
        {below, 10, true, false, 0},
        {above, 10, true, true, 255},
        {above, 255, false, true, 10},
        {above, 255, true, false, 0},
        {above, 0, false, false, 0},
        {wide, INT32_MAX, true, false, 0},
        {wide, INT32_MIN, false, false, 0},
    };
    for (const StepCase& c : cases) {
        int32_t to = 0;
        EXPECT_EQ(MakeType(c.type)->Step(c.from, c.up, to), c.stepped) << c.from << (c.up ? " up" : " down");
        EXPECT_EQ(to, c.to) << c.from << (c.up ? " up" : " down");
    }
    int32_t to = 0;
    CIntegerItemType stepOfFive(0, 20, kNone, "", 1, 1, 5, "", 0, "Five", false);
    EXPECT_TRUE(stepOfFive.Step(10, true, to));
    EXPECT_EQ(to, 15);
    // A step from 18 would reach 23. It is refused and not shortened to the maximum of 20.
    EXPECT_FALSE(stepOfFive.Step(18, true, to));
}

}  // namespace
