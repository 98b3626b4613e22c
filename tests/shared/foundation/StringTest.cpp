/*
 * Exercises String at its edges: null pointers, counts outside the text, bytes beyond ASCII, empty
 * fields and formatted texts of many lengths. It also covers the free functions that look up a
 * text in a table and fetch a system error text. Where a test runs several operations on one case,
 * each gets a String built anew, so that none sees the result of another. The tests of
 * FormatWithLastError set errno directly before the call, because that is where the error code
 * comes from.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <unordered_map>
#include <vector>

#include "foundation/ErrorText.h"
#include "foundation/String.h"

using Util::String;

namespace {

// Copies split results into standard types, so that a case can list its expected fields in braces
// and a mismatch prints readably.
std::vector<std::string> Fields(const Util::Vector<String>& fields)
{
    return std::vector<std::string>(fields.begin(), fields.end());
}

TEST(StringTest, ConstructionFromNullAndCountedText)
{
    // Null counts as empty text in construction, assignment and appending alike.
    EXPECT_EQ(String(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(String(nullptr, 0), "");
    EXPECT_EQ(String("abcdef", 3), "abc");
    String s;
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s, "");
    s += "x";
    s += static_cast<const char*>(nullptr);
    EXPECT_EQ(s, "x");
}

TEST(StringTest, StringsKeyHashedContainers)
{
    // Needs a std::hash for String that agrees with its equality, and both tell upper from lower
    // case.
    std::unordered_map<String, int> counts{{String("word"), 1}};
    EXPECT_EQ(counts.count(String("word")), 1U);
    EXPECT_EQ(counts.count(String("Word")), 0U);
}

TEST(StringTest, PiecesFollowTheirBounds)
{
    const String text("abcdef");
    struct Case {
        String actual;
        const char* expected;
    };
    // Negative counts give an empty text and counts that are too large are cut to what is there:
    // Mid(4, 10) of six characters gives "ef". A start beyond the end, as in Mid(9, 1), gives an
    // empty text and does not throw.
    const Case cases[] = {
        {text.Left(2), "ab"},      {text.Left(-1), ""},      {text.Left(6), "abcdef"}, {text.Left(99), "abcdef"},
        {text.Right(2), "ef"},     {text.Right(-3), ""},     {text.Right(99), "abcdef"}, {text.Mid(1, 3), "bcd"},
        {text.Mid(2, -1), ""},     {text.Mid(4, 10), "ef"},  {text.Mid(0, 6), "abcdef"}, {text.Mid(9, 1), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);

    String padded("ab");
    padded.SetLength(4);
    // Growing fills up with NUL characters that belong to the text. The expected value needs its
    // explicit length of 4, because a bare literal would end at the first NUL.
    EXPECT_EQ(padded, std::string("ab\0\0", 4));
    padded.TrimAtNul();
    EXPECT_EQ(padded, "ab");
    EXPECT_EQ(String("abc").SetLength(1), "a");
}

TEST(StringTest, CaseTouchesOnlyAsciiLetters)
{
    // In Latin-1 these two bytes are the small and capital form of one letter, so a conversion
    // that went beyond ASCII would change them.
    String text("aZ\xE9\xC9 1");
    EXPECT_EQ(String(text).MakeUpper(), "AZ\xE9\xC9 1");
    EXPECT_EQ(String(text).MakeLower(), "az\xE9\xC9 1");
    EXPECT_EQ(String("hello world").Capitalised(), "Hello world");
    EXPECT_EQ(String("").Capitalised(), "");
}

TEST(StringTest, CompareNoCaseAndItsOrdering)
{
    struct Case {
        const char* left;
        const char* right;
        int expected;
    };
    // The result is exactly -1, 0 or 1. A text that is the beginning of the other sorts first, and
    // null sorts before "a". With signed bytes 0xE9 would be negative and land before "a".
    const Case cases[] = {
        {"abc", "ABD", -1}, {"ab", "abc", -1}, {"abc", "ab", 1}, {"ABC", "abc", 0}, {"", "", 0},
        {"\xE9", "a", 1},  // bytes compare unsigned
        {"a", nullptr, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(String(c.left).CompareNoCase(c.right), c.expected) << c.left << " / " << (c.right ? c.right : "null");

    std::map<String, int, Util::NoCaseLess> map;
    map["Key"] = 1;
    // Finds the entry made for "Key" and overwrites its 1, so the map keeps one element.
    map["KEY"] = 2;
    EXPECT_EQ(map.size(), 1U);
    EXPECT_EQ(map["key"], 2);
}

TEST(StringTest, FindStringMatchesExactly)
{
    const char* const table[] = {"one", "Two", "two"};
    EXPECT_EQ(Util::FindString("two", table, 3), 2);
    EXPECT_EQ(Util::FindString("Two", table, 3), 1);
    EXPECT_EQ(Util::FindString("three", table, 3), -1);
    // The count limits the search to the first two entries, so the match at index 2 is out of
    // reach.
    EXPECT_EQ(Util::FindString("two", table, 2), -1);
}

TEST(StringTest, ReplaceAndReplaceAll)
{
    String text("a.b.c");
    EXPECT_EQ(text.Replace('.', '/'), 2);
    EXPECT_EQ(text, "a/b/c");

    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* result;
        int count;
    };
    // Inserted text is not searched again: each "a" of "aaa" becomes "aa" once, which gives six
    // letters and a count of 3. An empty replacement deletes the matches, and a search text longer
    // than the string matches nothing.
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa", 3},
        {"abcabc", "bc", "", "aa", 2},
        {"ab", "abc", "x", "ab", 0},
        {"x--y--", "--", "+", "x+y+", 2},
    };
    for (const Case& c : cases) {
        String s(c.text);
        EXPECT_EQ(s.ReplaceAll(c.search, c.replacement), c.count) << c.text;
        EXPECT_EQ(s, c.result);
    }
}

TEST(StringTest, ReplaceUnprintableKeepsPoundSignAndWhiteSpace)
{
    // 0xA3 is the pound sign in Latin-1 and stays, as do tab and line feed. 0x01, 0xE9 and 0x7F
    // each become one '?', so the length does not change.
    String text("a\x01\tb\xA3\xE9\x7F\n");
    text.ReplaceUnprintable('?');
    EXPECT_EQ(text, "a?\tb\xA3??\n");
}

TEST(StringTest, TrimmingAndCollapsing)
{
    struct Case {
        const char* text;
        const char* left;
        const char* right;
        const char* both;
        const char* collapsed;
    };
    // Trimming leaves white space between words alone. Collapsing trims both ends as well and
    // turns each inner run into a single blank, even when the run is one tab or line break: "x\ny"
    // becomes "x y".
    const Case cases[] = {
        {" \t a b \r\n", "a b \r\n", " \t a b", "a b", "a b"},
        {"   ", "", "", "", ""},
        {" a\t b ", "a\t b ", " a\t b", "a\t b", "a b"},
        {"x\ny", "x\ny", "x\ny", "x\ny", "x y"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(String(c.text).TrimLeft(), c.left);
        EXPECT_EQ(String(c.text).TrimRight(), c.right);
        EXPECT_EQ(String(c.text).Trim(), c.both);
        EXPECT_EQ(String(c.text).CollapseSpaces(), c.collapsed);
    }
}

TEST(StringTest, SplitKeepsEmptyFieldsButNotATrailingOne)
{
    struct Case {
        const char* text;
        bool quotes;
        std::vector<std::string> fields;
    };
    // Each comma ends a field, and what follows the last comma counts only if it is not empty. So
    // "," gives one empty field and "" gives none. With quotes on, the marks are dropped and a
    // comma between them is plain text; a quoted part may also begin inside a field, as in x"y"z.
    const Case cases[] = {
        {"a,,b,", false, {"a", "", "b"}},
        {",a", false, {"", "a"}},
        {"", false, {}},
        {",", false, {""}},
        {"\"a,b\",c", true, {"a,b", "c"}},
        {"\"a,b\",c", false, {"\"a", "b\"", "c"}},
        {"x\"y\"z", true, {"xyz"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fields(String(c.text).Split(',', c.quotes)), c.fields) << c.text;
}

TEST(StringTest, SplitWordsSkipsRunsOfWhiteSpace)
{
    struct Case {
        const char* text;
        bool quotes;
        std::vector<std::string> words;
    };
    // A run of white space acts as one separator. A run at the start still leaves an empty word in
    // front of it, while one at the end adds nothing.
    const Case cases[] = {
        {"  a  b ", false, {"", "a", "b"}},
        {"a\tb\nc", false, {"a", "b", "c"}},
        {"", false, {}},
        {"say \"two words\" now", true, {"say", "two words", "now"}},
        {"say \"two words\"", false, {"say", "\"two", "words\""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fields(String(c.text).SplitWords(c.quotes)), c.words) << c.text;
}

TEST(StringTest, FormatHandlesTextsLongerThanTheFirstBuffer)
{
    // The brackets and the terminating NUL add three bytes, so 253 needs exactly 256 bytes and 254
    // needs 257. The lengths thus lie on both sides of that size, and 5000 is far beyond it.
    for (const std::size_t length : {253, 254, 255, 256, 5000}) {
        const std::string longText(length, 'x');
        EXPECT_EQ(String::Format("<%s>", longText.c_str()), "<" + longText + ">");
    }
    const std::string longFormat = std::string(120, 'f') + "%d";
    EXPECT_EQ(String::Format(longFormat.c_str(), 42), std::string(120, 'f') + "42");
    String assigned("old");
    // The addresses are compared to show that the call returns the object itself and not a copy.
    EXPECT_EQ(&assigned.AssignFormat("%d-%s", 7, "z"), &assigned);
    EXPECT_EQ(assigned, "7-z");
}

TEST(StringTest, FormatStopsOnFormatterError)
{
    // A wide-character argument that cannot be converted makes vsnprintf fail.
    const wchar_t unconvertible[] = {static_cast<wchar_t>(0xD800), 0};
    String text("before");
    // vsnprintf reports the failure as a negative number, which must not be taken for a length.
    EXPECT_THROW(text.AssignFormat("%ls", unconvertible), Util::Exception);
}

TEST(StringTest, FormatWithLastErrorAppendsTheSystemText)
{
    errno = ENOENT;
    EXPECT_EQ(String::FormatWithLastError("Cannot open %s", "x"),
              "Cannot open x.\n" + Util::GetWin32ErrorText(ENOENT));
    // Set again, because the calls above may have changed errno.
    errno = ENOENT;
    // The first message gained a full stop before the line break; this one already ends in a full
    // stop and gets no second.
    EXPECT_EQ(String::FormatWithLastError("Cannot open x."), "Cannot open x.\n" + Util::GetWin32ErrorText(ENOENT));
    errno = 0;
    // With errno at zero the text stays as formatted, without full stop or line break.
    EXPECT_EQ(String::FormatWithLastError("Fine %d", 1), "Fine 1");
}

TEST(StringTest, ErrorTextIsTrimmedAndEmptyForZeroOrUnknownCodes)
{
    EXPECT_EQ(Util::GetWin32ErrorText(0), "");
    EXPECT_EQ(Util::GetWin32ErrorText(EACCES), "Permission denied");
    // The C library's strerror makes up a text for unknown codes; here the result must be empty.
    EXPECT_EQ(Util::GetWin32ErrorText(999999), "");
}

}  // namespace
