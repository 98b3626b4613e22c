/*
 * Checks the number parsers at each integer width, the float parser, and a case-blind table
 * search. One table gives each text's expected result in eight types, and a template runs every
 * entry through the throwing parser, the Try parser and the String member, so that the three ways
 * must agree. Refused texts must leave the output as it was and name the type and the text in the
 * message.
 */
#include "foundation/Exception.h"
#include "foundation/NumericTraits.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One text parsed at every width: the value each width gives, or nullopt-like
// "illegal" marked by ok=false.
struct Expect {
    bool ok;
    long long value;
};
constexpr Expect bad{false, 0};
// The value is held as a long long and cast to the type under test, so is(-1) also stands for the
// largest unsigned 64-bit value, 18446744073709551615.
constexpr Expect is(long long value) { return {true, value}; }

// The order of the eight results is fixed by the index each Check call below uses; a new width
// must be added in both places.
struct WidthCase {
    const char* text;
    // signed 64, unsigned 64, long, unsigned long, short, unsigned short, signed char, unsigned char
    Expect expected[8];
};

template <class T>
void Check(const char* text, const Expect& expected, T (*parse)(const char*), bool (*tryParse)(const char*, T&),
           bool (Util::String::*member)(T&) const)
{
    const std::string type = Util::NumericTraits<T>::Name();
    // No row expects 7, so an output of 7 shows that nothing was stored.
    T out = T(7);
    EXPECT_EQ(tryParse(text, out), expected.ok) << '"' << text << "\" as " << type;
    // Parses into the same variable again, so the value compared next is the one the String member
    // left; on a refusal it must still be 7.
    EXPECT_EQ((Util::String(text).*member)(out), expected.ok) << text;
    if (expected.ok) {
        EXPECT_EQ(out, static_cast<T>(expected.value)) << '"' << text << "\" as " << type;
        EXPECT_EQ(parse(text), static_cast<T>(expected.value));
    } else {
        EXPECT_EQ(out, T(7)) << "a failed parse leaves the output alone";
        try {
            parse(text);
            ADD_FAILURE() << '"' << text << "\" parsed as " << type;
        } catch (const Util::Exception& error) {
            // The text is quoted as given, with its leading blanks.
            EXPECT_EQ(error.GetMessage(), "Illegal " + type + " value \"" + text + "\"");
        }
    }
}

TEST(NumberWidths, EveryWidthByItsOwnRules)
{
    // Decimal texts are judged by value, hex and binary ones by their number of digits. 0xFFFF
    // fills a short exactly and gives -1, while 0x0FFFF has a fifth digit and is refused;
    // 0b000000001 has nine digits and is refused for a char though its value is 1. Unsigned types
    // refuse any sign, even "+5". Commas are passed over in decimal but not in hex, and parsing
    // stops at a blank, so "12 34" gives 12.
    const WidthCase cases[] = {
        {"  0x1F", {is(31), is(31), is(31), is(31), is(31), is(31), is(31), is(31)}},
        {"0x", {bad, bad, bad, bad, bad, bad, bad, bad}},
        {"0b", {bad, bad, bad, bad, bad, bad, bad, bad}},
        {"", {bad, bad, bad, bad, bad, bad, bad, bad}},
        {"   ", {bad, bad, bad, bad, bad, bad, bad, bad}},
        {"-", {bad, bad, bad, bad, bad, bad, bad, bad}},
        {"1,000", {is(1000), is(1000), is(1000), is(1000), is(1000), is(1000), bad, bad}},
        {"0x1,0", {bad, bad, bad, bad, bad, bad, bad, bad}},
        {"12 34", {is(12), is(12), is(12), is(12), is(12), is(12), is(12), is(12)}},
        {"-128", {is(-128), bad, is(-128), bad, is(-128), bad, is(-128), bad}},
        {"127", {is(127), is(127), is(127), is(127), is(127), is(127), is(127), is(127)}},
        {"128", {is(128), is(128), is(128), is(128), is(128), is(128), bad, is(128)}},
        {"-129", {is(-129), bad, is(-129), bad, is(-129), bad, bad, bad}},
        {"255", {is(255), is(255), is(255), is(255), is(255), is(255), bad, is(255)}},
        {"256", {is(256), is(256), is(256), is(256), is(256), is(256), bad, bad}},
        {"+5", {is(5), bad, is(5), bad, is(5), bad, is(5), bad}},
        {"0xFFFF", {is(65535), is(65535), is(65535), is(65535), is(-1), is(65535), bad, bad}},
        {"0x0FFFF", {is(65535), is(65535), is(65535), is(65535), bad, bad, bad, bad}},
        {"0x00FF", {is(255), is(255), is(255), is(255), is(255), is(255), bad, bad}},
        {"0xFF", {is(255), is(255), is(255), is(255), is(255), is(255), is(-1), is(255)}},
        {"0b000000001", {is(1), is(1), is(1), is(1), is(1), is(1), bad, bad}},
        {"0b10000000", {is(128), is(128), is(128), is(128), is(128), is(128), is(-128), is(128)}},
        {"0xg", {bad, bad, bad, bad, bad, bad, bad, bad}},
        {"-2147483648", {is(-2147483648LL), bad, is(-2147483648LL), bad, bad, bad, bad, bad}},
        {"2147483648", {is(2147483648LL), is(2147483648LL), bad, is(2147483648LL), bad, bad, bad, bad}},
        {"4294967296", {is(4294967296LL), is(4294967296LL), bad, bad, bad, bad, bad, bad}},
        {"0xFFFFFFFF", {is(4294967295LL), is(4294967295LL), is(-1), is(4294967295LL), bad, bad, bad, bad}},
        {"-9223372036854775808", {is(INT64_MIN), bad, bad, bad, bad, bad, bad, bad}},
        {"9223372036854775808", {bad, is(static_cast<long long>(9223372036854775808ULL)), bad, bad, bad, bad, bad, bad}},
        {"18446744073709551615", {bad, is(-1), bad, bad, bad, bad, bad, bad}},
        {"18446744073709551616", {bad, bad, bad, bad, bad, bad, bad, bad}},
        {"0xFFFFFFFFFFFFFFFF", {is(-1), is(-1), bad, bad, bad, bad, bad, bad}},
        {"0x1FFFFFFFFFFFFFFFF", {bad, bad, bad, bad, bad, bad, bad, bad}},
    };
    for (const WidthCase& entry : cases) {
        // Adds the text to each failure message, as the checks inside the template do not say
        // which row they came from.
        SCOPED_TRACE(entry.text);
        Check<long long>(entry.text, entry.expected[0], Util::ParseInt64, Util::TryParseInt64, &Util::String::ToInt64);
        Check<unsigned long long>(entry.text, entry.expected[1], Util::ParseUInt64, Util::TryParseUInt64,
                                  &Util::String::ToUInt64);
        Check<long>(entry.text, entry.expected[2], Util::ParseLong, Util::TryParseLong, &Util::String::ToLong);
        Check<unsigned long>(entry.text, entry.expected[3], Util::ParseULong, Util::TryParseULong,
                             &Util::String::ToULong);
        Check<short>(entry.text, entry.expected[4], Util::ParseShort, Util::TryParseShort, &Util::String::ToShort);
        Check<unsigned short>(entry.text, entry.expected[5], Util::ParseUShort, Util::TryParseUShort,
                              &Util::String::ToUShort);
        Check<signed char>(entry.text, entry.expected[6], Util::ParseSChar, Util::TryParseSChar,
                           &Util::String::ToSChar);
        Check<unsigned char>(entry.text, entry.expected[7], Util::ParseUChar, Util::TryParseUChar,
                             &Util::String::ToUChar);
    }
}

TEST(NumberWidths, LongKeepsTheThirtyTwoBitRangeAndItsNames)
{
    EXPECT_STREQ(Util::NumericTraits<long>::Name(), Util::NumericTraits<int>::Name());
    // long is held to 32 bits even where the platform's own type is wider, so 2147483648 is
    // refused above and 0xFFFFFFFF gives -1.
    EXPECT_EQ(Util::NumericTraits<long>::Lowest(), -2147483648L);
    EXPECT_STREQ(Util::NumericTraits<short>::Name(), "16-bit integer");
    EXPECT_EQ(Util::NumericTraits<float>::Max(), 3.4028234663852886e38);
    for (const char* text : {"0x80000000", "-1", "12345", "0b101"}) {
        long asLong = 0;
        int asInt = 0;
        EXPECT_EQ(Util::TryParseLong(text, asLong), Util::TryParseInt(text, asInt)) << text;
        // Both outputs start at 0, so they compare equal as well when both parsers refuse a text.
        EXPECT_EQ(asLong, asInt) << text;
    }
}

TEST(NumberWidths, FloatsWithinTheirRangeOrAsIntegers)
{
    EXPECT_EQ(Util::ParseFloat(" 1.5 "), 1.5f);
    // Text in hex form goes through the integer rules and is then converted.
    EXPECT_EQ(Util::ParseFloat("0x10"), 16.0f);
    EXPECT_EQ(Util::ParseFloat("1,000"), 1000.0f);
    EXPECT_EQ(Util::ParseFloat("3.4e38"), 3.4e38f);
    // A number out of range is printed back from its parsed value, so "1e39" appears as "1e+39"
    // together with the limits. Text that is no number at all is reported by the integer parser,
    // hence the integer type in the message for "abc"; empty text is reported as a float.
    const struct {
        const char* text;
        const char* message;
    } failures[] = {
        {"1e39", "Illegal float value \"1e+39\" (not in range -3.40282e+38..3.40282e+38)"},
        {"-1e39", "Illegal float value \"-1e+39\" (not in range -3.40282e+38..3.40282e+38)"},
        {"abc", "Illegal signed 32-bit integer value \"abc\""},
        {"", "Illegal float value \"\""},
    };
    for (const auto& entry : failures) {
        try {
            Util::ParseFloat(entry.text);
            ADD_FAILURE() << entry.text;
        } catch (const Util::Exception& error) {
            EXPECT_STREQ(error.GetMessage(), entry.message);
        }
        float out = 2.0f;
        EXPECT_FALSE(Util::TryParseFloat(entry.text, out));
        EXPECT_FALSE(Util::String(entry.text).ToFloat(out));
        EXPECT_EQ(out, 2.0f);
    }
}

TEST(NumberWidths, FindIgnoreCase)
{
    const char* table[] = {"x", "abc", "ABC"};
    // The first match wins even though the entry at index 2 has the same case.
    EXPECT_EQ(Util::FindIgnoreCase("ABC", table, 3), 1);
    EXPECT_EQ(Util::FindIgnoreCase("X", table, 3), 0);
    // Whole strings are compared, so an entry that is merely a prefix does not match.
    EXPECT_EQ(Util::FindIgnoreCase("abcd", table, 3), -1);
    EXPECT_EQ(Util::FindIgnoreCase("abc", table, 0), -1);
    // A null text is answered with -1, like a text that is not in the table.
    EXPECT_EQ(Util::FindIgnoreCase(nullptr, table, 3), -1);
}

}  // namespace
