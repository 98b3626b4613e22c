/*
 * Pins down how text turns into numbers and numbers into text. Most tests walk a table of cases;
 * in the parsing tables a case without a value must be refused. The throwing parse functions are
 * checked through ErrorOf, which turns the thrown exception into text that can be compared with
 * IllegalMessage. The Try forms are checked by giving the output a starting value and seeing
 * whether it survives a refusal. One test switches the locale of the whole process and sets it
 * back to "C" at its end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <optional>
#include <string>

#include "foundation/String.h"

using Util::String;

namespace {

// The message every integer parse error carries.
String IllegalMessage(const char* type, const char* text)
{
    return String::Format("Illegal %s value \"%s\"", type, text);
}

// Gives the message of the Util::Exception that parse throws, or none when parse returns; its
// result is dropped. An empty optional equals no String, so a text that is wrongly accepted fails
// the caller's comparison. Exceptions of other types pass through to the test framework.
template <class Parse>
std::optional<String> ErrorOf(Parse parse, const char* text)
{
    try {
        parse(text);
    } catch (const Util::Exception& error) {
        // The text is copied because the exception object does not outlive the handler.
        return String(error.GetMessage());
    }
    return std::nullopt;
}

// long long holds both ranges tested with it, from -2147483648 up to 4294967295.
struct IntCase {
    const char* text;
    std::optional<long long> value;  // none: the text is refused
};

TEST(NumberConversionTest, ParseIntAcceptsAndRefusesAsDocumented)
{
    // Hexadecimal text is read as a 32-bit pattern, so 0xFFFFFFFF gives -1, while the decimal
    // 2147483648 is out of range. Commas between digits are skipped: "1,2,3" gives 123. White
    // space after the digits ends the number, so "12 34" gives 12, but a letter directly behind
    // them refuses the text. A sign is taken before decimal digits only, not before 0x.
    const IntCase cases[] = {
        {"  -2147483648", -2147483648LL},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"9999999999", std::nullopt},
        {"0x7fffffff", 2147483647},
        {"0xFFFFFFFF", -1},
        {"0x123456789", std::nullopt},
        {"0b101", 5},
        {"0b111111111111111111111111111111111", std::nullopt},  // 33 ones
        {"0b2", std::nullopt},
        {"+0x10", std::nullopt},
        {"-0x10", std::nullopt},
        {"+17", 17},
        {"1,2,3", 123},
        {"1,000", 1000},
        {"12 34", 12},
        {"12\tabc", 12},
        {"12x", std::nullopt},
        {"0", 0},
        {"007", 7},
        {"0x", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"0xabcDEF", 0xabcdef},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.text);
        // No case yields 12345, so a write during a failed parse would show.
        int value = 12345;
        const bool parsed = Util::TryParseInt(c.text, value);
        EXPECT_EQ(parsed, c.value.has_value());
        if (c.value) {
            EXPECT_EQ(value, *c.value);
            EXPECT_EQ(Util::ParseInt(c.text), *c.value);
        } else {
            EXPECT_EQ(value, 12345) << "a failed Try must leave the output alone";
            // The message repeats the text as it was passed in, so even the three blanks appear
            // between the quotes.
            EXPECT_EQ(ErrorOf(Util::ParseInt, c.text), IllegalMessage("signed 32-bit integer", c.text));
        }
    }
}

TEST(NumberConversionTest, ParseUIntAcceptsAndRefusesAsDocumented)
{
    // Any sign is refused here, even the plus that ParseInt takes in "+17". The 32 ones fill the
    // type exactly. In " 1,024 kB" the comma is skipped and the blank ends the number, so the unit
    // does not matter.
    const IntCase cases[] = {
        {"4294967295", 4294967295LL},
        {"4294967296", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"0xffffffff", 4294967295LL},
        {"0b11111111111111111111111111111111", 4294967295LL},
        {" 1,024 kB", 1024},
        {"", std::nullopt},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.text);
        unsigned value = 77;
        EXPECT_EQ(Util::TryParseUInt(c.text, value), c.value.has_value());
        if (c.value)
            EXPECT_EQ(value, *c.value);
        else
            EXPECT_EQ(ErrorOf(Util::ParseUInt, c.text), IllegalMessage("unsigned 32-bit integer", c.text));
    }
}

TEST(NumberConversionTest, ParseDoubleFallsBackToIntegerText)
{
    struct Case {
        const char* text;
        double value;
    };
    // "0x10" and "1,000" follow the integer rules for prefixes and commas.
    const Case cases[] = {
        {" 2.5 ", 2.5}, {"1e3", 1000}, {"0x10", 16}, {"0x1A", 26}, {"1,000", 1000}, {"-0.125", -0.125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(Util::ParseDouble(c.text), c.value);
    }
    // The message names the integer type, which shows that the text went on to the integer parser.
    // Empty and blank texts are refused before that step, so their message names double.
    EXPECT_EQ(ErrorOf(Util::ParseDouble, "abc"), IllegalMessage("signed 32-bit integer", "abc"));
    EXPECT_EQ(ErrorOf(Util::ParseDouble, ""), IllegalMessage("double", ""));
    EXPECT_EQ(ErrorOf(Util::ParseDouble, "  "), IllegalMessage("double", "  "));
    const auto infinite = ErrorOf(Util::ParseDouble, "inf");
    // Stops here when nothing was thrown, since the next line dereferences the optional.
    ASSERT_TRUE(infinite);
    // A find result of 0 means the message begins with this text; the limits that follow it are
    // left open.
    EXPECT_EQ(infinite->find("Illegal double value \"inf\" (not in range "), 0U) << *infinite;
}

// The rule a document's numbers are read by: the whole text is one number.
TEST(NumberConversionTest, WholeNumbersAreTheWholeTextAndNothingElse)
{
    using namespace std::string_literals;
    struct Case {
        // A std::string keeps its length past a NUL. "3\0" "9"s is three characters long; as a
        // const char* it would end after the 3 and pass for a valid number.
        std::string text;
        std::optional<double> value;  // none: refused, by the integer and the real reading alike
        bool integer = true;          // whether the integer reading takes it too
    };
    // These rules are stricter than those of ParseInt and ParseDouble: "1,000" is refused here
    // though both of them read it as 1000. White space is allowed around the number but not inside
    // it.
    const Case cases[] = {
        {"55", 55},
        {" 55\t", 55},
        {"-7", -7},
        {"0x1a", 26},
        {"0b101", 5},
        {"2.5", 2.5, false},
        {"-0.125", -0.125, false},
        {"55 12", std::nullopt},
        {"5,5", std::nullopt},
        {"1,000", std::nullopt},
        {"48000Hz", std::nullopt},
        {"100 200", std::nullopt},
        {"3\0" "9"s, std::nullopt},
        {"3\0"s, std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"x", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int integer = 12345;
        double real = 0.5;
        EXPECT_EQ(Util::TryParseWholeInt(c.text, integer), c.value && c.integer);
        EXPECT_EQ(Util::TryParseWholeDouble(c.text, real), c.value.has_value());
        // For "2.5" the real reading succeeds while the integer reading must fail and leave 12345
        // in place.
        if (c.value && c.integer)
            EXPECT_EQ(integer, static_cast<int>(*c.value));
        else
            EXPECT_EQ(integer, 12345) << "a refused text leaves the output alone";
        // One line covers both outcomes: an accepted text gives its value, a refused one leaves
        // the starting 0.5, which no case yields.
        EXPECT_EQ(real, c.value.value_or(0.5));
    }
}

TEST(NumberConversionTest, StringMembersUseTheTryForms)
{
    int i = 0;
    unsigned u = 0;
    double d = 0;
    EXPECT_TRUE(String("-42").ToInt(i));
    EXPECT_EQ(i, -42);
    EXPECT_TRUE(String("0x10").ToUInt(u));
    EXPECT_EQ(u, 16U);
    EXPECT_TRUE(String("0.5").ToDouble(d));
    EXPECT_EQ(d, 0.5);
    EXPECT_FALSE(String("x").ToDouble(d));
    // Still the value of the successful call above, so the failed one wrote nothing.
    EXPECT_EQ(d, 0.5);
}

// A process locale with a decimal comma must not change parsing or formatting.
// de_DE.UTF-8 comes with the locales-all package (scripts/packages.txt).
TEST(NumberConversionTest, ProcessLocaleDoesNotMatter)
{
    ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8")) << "install locales-all (scripts/packages.txt)";
    // Makes sure the decimal comma is really in force, as the checks below would prove nothing
    // without it.
    ASSERT_EQ(std::string(localeconv()->decimal_point), ",");
    EXPECT_EQ(Util::ParseDouble("2.5"), 2.5);
    EXPECT_EQ(String::Format("%.2f", 1.5), "1.50");
    EXPECT_EQ(String(0.25, "%g"), "0.25");
    EXPECT_EQ(Util::FormatByteSize(1500000, 1), "1.5 MB");
    // The locale belongs to the process, so later tests would inherit the German one.
    std::setlocale(LC_ALL, "C");
}

TEST(NumberConversionTest, FormatThousandsGroupsDigits)
{
    // Zeros inside a group stay, as in "1,005". INT64_MIN has no positive counterpart in long
    // long, so its digits cannot be had by simply negating it.
    const std::pair<long long, const char*> cases[] = {
        {0, "0"},         {999, "999"},           {1000, "1,000"},
        {1005, "1,005"},  {1234567, "1,234,567"}, {1000000000000LL, "1,000,000,000,000"},
        {-5, "-5"},       {-1234567, "-1,234,567"}, {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(Util::FormatThousands(count), text) << count;
}

TEST(NumberConversionTest, FormatByteSizeUsesDecimalUnits)
{
    struct Case {
        unsigned long long bytes;
        int precision;
        const char* text;
    };
    // Plain bytes ignore the precision: 3 with precision 1 is "3 bytes". The unit is chosen before
    // rounding: 999999 is below a million, so it stays in kB, and 999.999 then rounds to "1000.00
    // kB".
    const Case cases[] = {
        {0, 0, "0 bytes"},          {999, 0, "999 bytes"},       {1000, 0, "1 kB"},
        {3, 1, "3 bytes"},          {999, 2, "999 bytes"},       {1000, 1, "1.0 kB"},
        {1500000, 1, "1.5 MB"},     {999999, 2, "1000.00 kB"},   {2500000000ULL, 2, "2.50 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Util::FormatByteSize(c.bytes, c.precision), c.text) << c.bytes;
}

TEST(NumberConversionTest, HexToStringWritesWhatPrintfWrites)
{
    // The digit count is a minimum: 0xdeadbeef with 4 digits keeps all eight. 70 digits ask for
    // far more zeros than a 32-bit number has digits, and 0 digits must still write "0x0" for
    // zero.
    for (const unsigned number : {0u, 1u, 0xau, 0x2000000u, 0xdeadbeefu, 0xffffffffu})
        for (const int digits : {0, 1, 4, 8, 10, 70}) {
            SCOPED_TRACE(String::Format("%u, %d digits", number, digits));
            EXPECT_EQ(Util::HexToString(number, digits), String::Format("0x%0*x", digits, number));
            EXPECT_EQ(Util::HexToString(number, digits, true), String::Format("0x%0*X", digits, number));
        }
}

TEST(NumberConversionTest, NumberConstructorsAndIntToString)
{
    // Read as a signed int this value would come out as -1.
    EXPECT_EQ(String(4294967295U), "4294967295");
    EXPECT_EQ(Util::IntToString(-17), "-17");
    EXPECT_EQ(String(3.14159, "%.2f"), "3.14");
}

}  // namespace
