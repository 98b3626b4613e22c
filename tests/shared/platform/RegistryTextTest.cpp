/*
 * Checks the hive's text format on strings in memory, with no files or locks involved. Parse turns
 * a text into a tree of keys, Serialize writes such a tree back, and the tests look at the tree
 * through its sub-key list and its lookups by name. They cover how repeated names merge without
 * regard to case, which order sub-keys and values end up in, and the depth at which a text counts
 * as damaged. Several run once with few entries and once with many, since a key looks its entries
 * up differently as it grows.
 */
#include "platform/RegistryText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Platform::RegistryValue;
using Platform::RegistryText::DamagedError;
using Platform::RegistryText::Key;
using Platform::RegistryText::kMaxKeyDepth;
using Platform::RegistryText::Parse;
using Platform::RegistryText::Serialize;

// The root name the section lines must begin with; it is given to Parse and Serialize and is not a
// key in the tree.
constexpr const char* kHive = "HKEY_CURRENT_USER";

// Builds one section line with depth equal names below the root: a depth of 2 gives
// [HKEY_CURRENT_USER\k\k].
std::string Section(std::size_t depth, const std::string& name = "k")
{
    std::string section = "[HKEY_CURRENT_USER";
    for (std::size_t i = 0; i < depth; ++i)
        section += "\\" + name;
    return section + "]\n";
}

// Follows the first sub-key down until a key has none, so it gives the true depth only for a tree
// that does not branch. A root without sub-keys gives 0.
std::size_t DepthOf(const Key& root)
{
    std::size_t depth = 0;
    for (const Key* key = &root; !key->subKeys.empty(); key = &key->subKeys.front())
        ++depth;
    return depth;
}

TEST(RegistryText, KeyPathsDeeperThanTheLimitMakeTheHiveDamaged)
{
    // The root does not count towards the limit: exactly kMaxKeyDepth names pass and one more is
    // refused. In the third case a valid section with a value comes first, and the text must still
    // be refused as a whole.
    const struct {
        std::string text;
        bool damaged;
    } cases[] = {
        {Section(kMaxKeyDepth), false},
        {Section(kMaxKeyDepth + 1), true},
        {Section(kMaxKeyDepth) + "\"v\"=dword:1\n" + Section(kMaxKeyDepth + 1, "other"), true},
        {Section(50'000, "a"), true},  // a 100 KB section line
    };
    for (const auto& entry : cases) {
        // Names the case by its length, since printing the text itself could fill the output with
        // 100 KB.
        SCOPED_TRACE(entry.text.size());
        if (!entry.damaged) {
            Key root = Parse(entry.text, kHive);
            EXPECT_EQ(DepthOf(root), kMaxKeyDepth);
            // Writing, reading and writing again must give the same text, so nothing is lost or
            // added on the way.
            EXPECT_EQ(Serialize(root, kHive), Serialize(Parse(Serialize(root, kHive), kHive), kHive));
            continue;
        }
        // Only DamagedError is caught here; any other exception leaves the loop and fails the
        // test.
        try {
            Parse(entry.text, kHive);
            ADD_FAILURE() << "parsed";
        } catch (const DamagedError& error) {
            EXPECT_NE(std::string(error.what()).find("deeper than 512 levels"), std::string::npos) << error.what();
        }
    }
}

TEST(RegistryText, SectionsInAnyOrderAndCaseMergeIntoOneOrderedTree)
{
    // Zeta comes before its own section, brought in by the path to Inner. The two beta sections
    // become one key: X replaces the value of x with 2 and keeps the name x, then y is added
    // behind it.
    Key root = Parse("[HKEY_CURRENT_USER\\Zeta\\Inner]\n\"a\"=dword:1\n"
                     "[HKEY_CURRENT_USER\\beta]\n\"x\"=\"1\"\n"
                     "[hkey_current_user\\ZETA]\n@=\"z\"\n"
                     "[HKEY_CURRENT_USER\\Alpha]\n"
                     "[HKEY_CURRENT_USER\\BETA]\n\"X\"=\"2\"\n\"y\"=\"3\"\n",
                     kHive);
    ASSERT_EQ(root.subKeys.size(), 3u);
    EXPECT_EQ(root.subKeys[0].name, "Alpha");
    EXPECT_EQ(root.subKeys[1].name, "beta") << "the first spelling stays";
    EXPECT_EQ(root.subKeys[2].name, "Zeta");
    const Key& beta = root.subKeys[1];
    ASSERT_EQ(beta.Values().size(), 2u);
    EXPECT_EQ(beta.Values()[0].name, "x");
    EXPECT_EQ(beta.Values()[0].value, RegistryValue::String("2")) << "a later line replaces, keeping the place";
    // A line that begins with @ sets the value whose name is empty.
    EXPECT_EQ(*root.subKeys[2].FindValue(""), RegistryValue::String("z"));
    ASSERT_NE(root.subKeys[2].FindSubKey("inner"), nullptr);
    EXPECT_EQ(*root.subKeys[2].FindSubKey("INNER")->FindValue("A"), RegistryValue::Dword(1));
}

// A key named again after other sections, in another case, keeps its first
// spelling and gathers its values and its sub-keys (themselves named again)
// in the order read; a key of the same name under another parent stays apart.
TEST(RegistryText, KeysNamedAgainAfterOtherSectionsGatherEverythingInTheOrderRead)
{
    // For A\B, x starts as 1 and becomes 3 in the same place when X is read, then z follows. D
    // gets y from one section and w from a later one spelled d. The B below C holds only u, so a
    // lookup by name must also heed the parent.
    const Key root = Parse("[HKEY_CURRENT_USER\\A\\B]\n\"x\"=dword:1\n"
                           "[HKEY_CURRENT_USER\\C]\n"
                           "[HKEY_CURRENT_USER\\a\\b\\D]\n\"y\"=dword:2\n"
                           "[HKEY_CURRENT_USER\\A\\B]\n\"X\"=dword:3\n\"z\"=dword:4\n"
                           "[HKEY_CURRENT_USER\\C\\B]\n\"u\"=dword:6\n"
                           "[HKEY_CURRENT_USER\\C\\E]\n"
                           "[HKEY_CURRENT_USER\\A\\b\\d]\n\"w\"=dword:5\n"
                           "[HKEY_CURRENT_USER\\c\\e]\n\"v\"=\"e\"\n",
                           kHive);
    const std::string written = Serialize(root, kHive);
    // Leaves out the first line of the text and compares the rest in full, including the blank
    // line before each section and the section written for A although the input has none.
    EXPECT_EQ(written.substr(written.find('\n') + 1), "\n[HKEY_CURRENT_USER\\A]\n"
                                                       "\n[HKEY_CURRENT_USER\\A\\B]\n\"x\"=dword:00000003\n\"z\"=dword:00000004\n"
                                                       "\n[HKEY_CURRENT_USER\\A\\B\\D]\n\"y\"=dword:00000002\n\"w\"=dword:00000005\n"
                                                       "\n[HKEY_CURRENT_USER\\C]\n"
                                                       "\n[HKEY_CURRENT_USER\\C\\B]\n\"u\"=dword:00000006\n"
                                                       "\n[HKEY_CURRENT_USER\\C\\E]\n\"v\"=\"e\"\n");
}

// Sub-keys listed neither in order nor in reverse order come out ordered by
// name without case, a short list and one long enough for the table alike.
TEST(RegistryText, SubKeysListedInNoOrderComeOutOrdered)
{
    for (const int count : {5, 40}) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            // Neither 5 nor 40 shares a factor with 7, so each number below count turns up exactly
            // once. For 5 the order is 3, 0, 2, 4, 1.
            const int shuffled = (i * 7 + 3) % count;
            // The number becomes two letters after a k whose case depends on odd or even: 27 gives
            // Kbb. Comparing without case therefore sorts by the number, while comparing bytes
            // would put the capital K names first.
            text += std::string("[HKEY_CURRENT_USER\\Mixed\\") + (shuffled % 2 ? "K" : "k") + char('a' + shuffled / 26) +
                    char('a' + shuffled % 26) + "]\n";
        }
        const Key root = Parse(text, kHive);
        const Key* mixed = root.FindSubKey("mixed");
        ASSERT_NE(mixed, nullptr);
        ASSERT_EQ(mixed->subKeys.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const std::string expected = std::string(1, i % 2 ? 'K' : 'k') + char('a' + i / 26) + char('a' + i % 26);
            EXPECT_EQ(mixed->subKeys[i].name, expected) << count << " keys, at " << i;
        }
    }
}

TEST(RegistryText, ValuesAreFoundByNameThroughChangesAndRemovals)
{
    // The entries go from a, B, c, D to a, c, D, then c changes in place, e joins the end and a
    // leaves, which gives c, D, e. SetValue and RemoveValue return whether they changed anything.
    Key key;
    for (const char* name : {"a", "B", "c", "D"})
        EXPECT_TRUE(key.SetValue(name, RegistryValue::Dword(1)));
    EXPECT_FALSE(key.SetValue("b", RegistryValue::Dword(1))) << "same value under another case";
    EXPECT_TRUE(key.RemoveValue("b"));
    EXPECT_FALSE(key.RemoveValue("B"));
    EXPECT_TRUE(key.SetValue("C", RegistryValue::String("changed")));
    EXPECT_TRUE(key.SetValue("e", RegistryValue::Dword(5)));
    EXPECT_TRUE(key.RemoveValue("A"));

    std::vector<std::string> names;
    for (const auto& entry : key.Values())
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"c", "D", "e"}));
    EXPECT_EQ(key.FindValue("a"), nullptr);
    EXPECT_EQ(key.FindValue("b"), nullptr);
    EXPECT_EQ(*key.FindValue("c"), RegistryValue::String("changed"));
    EXPECT_EQ(*key.FindValue("d"), RegistryValue::Dword(1));
    EXPECT_EQ(*key.FindValue("E"), RegistryValue::Dword(5));
}

// Past a few entries a key finds its values and sub-keys through a table:
// case, repeats and removals behave as in a short key.
TEST(RegistryText, KeysOfManyEntriesMergeRepeatsWithoutCase)
{
    std::string text;
    // The first round writes k39 down to k0 with the value 0, the second writes them as K39 down
    // to K0 with 1. The sections for the sub-keys and for their parent alternate, so the parser
    // has to return to a known key again and again.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 40; ++i) {
            const std::string name = (round ? "K" : "k") + std::to_string(39 - i);
            text += "[HKEY_CURRENT_USER\\Many\\" + name + "]\n\"" + (round ? "V" : "v") + "\"=dword:" +
                    std::to_string(round) + "\n";
            text += "[HKEY_CURRENT_USER\\many]\n\"" + name + "\"=\"" + std::to_string(round) + "\"\n";
        }
    Key root = Parse(text, kHive);
    Key* many = root.FindSubKey("MANY");
    ASSERT_NE(many, nullptr);
    ASSERT_EQ(many->subKeys.size(), 40u);
    ASSERT_EQ(many->Values().size(), 40u);
    // The two lists differ in order on purpose: sub-keys are sorted, which puts k0 first, while
    // values stay as first read, which puts k39 first.
    EXPECT_EQ(many->subKeys.front().name, "k0") << "ordered, first spelling kept";
    EXPECT_EQ(many->Values().front().name, "k39") << "in the order first written";
    for (int i = 0; i < 40; ++i) {
        const std::string name = "K" + std::to_string(i);
        const Key* sub = many->FindSubKey(name);
        ASSERT_NE(sub, nullptr) << name;
        ASSERT_EQ(sub->Values().size(), 1u) << name;
        EXPECT_EQ(*sub->FindValue("v"), RegistryValue::Dword(1)) << name;
        EXPECT_EQ(*many->FindValue(name), RegistryValue::String("1")) << name;
    }
    // Takes out every second value, so the ones left move to new positions. The lookups that
    // follow must find the 20 odd names and none of the even ones.
    for (int i = 0; i < 40; i += 2)
        EXPECT_TRUE(many->RemoveValue("k" + std::to_string(i)));
    EXPECT_EQ(many->Values().size(), 20u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(many->FindValue("K" + std::to_string(i)) != nullptr, i % 2 == 1) << i;
    // A value removed and set again counts as new and goes to the end; its old place is not kept.
    EXPECT_TRUE(many->SetValue("k0", RegistryValue::Dword(3)));
    EXPECT_EQ(many->Values().back().name, "k0");
    EXPECT_EQ(*many->FindValue("K0"), RegistryValue::Dword(3));
}

// Hives this large used to take seconds per read; they must parse completely.
TEST(RegistryText, AHiveOfFiftyThousandValuesOrKeysReadsWhole)
{
    constexpr int kCount = 50'000;
    std::string values = "[HKEY_CURRENT_USER\\Many]\n";
    std::string keys;
    for (int i = 0; i < kCount; ++i) {
        values += "\"v" + std::to_string(i) + "\"=dword:" + std::to_string(i % 10) + "\n";
        // The keys arrive from k49999 down to k0, so they cannot simply be kept in the order read.
        keys += "[HKEY_CURRENT_USER\\Many\\k" + std::to_string(kCount - 1 - i) + "]\n";  // descending
    }
    Key withValues = Parse(values, kHive);
    const Key* many = withValues.FindSubKey("many");
    ASSERT_NE(many, nullptr);
    ASSERT_EQ(many->Values().size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(many->Values().back().name, "v49999");
    // Each number is its index modulo 10, so v12345 holds 5.
    EXPECT_EQ(*many->FindValue("V12345"), RegistryValue::Dword(5));

    Key withKeys = Parse(keys, kHive);
    many = withKeys.FindSubKey("Many");
    ASSERT_NE(many, nullptr);
    ASSERT_EQ(many->subKeys.size(), static_cast<std::size_t>(kCount));
    // Names are compared as text and not as numbers, which puts k10 straight after k1 and ahead of
    // k2.
    EXPECT_EQ(many->subKeys.front().name, "k0");
    EXPECT_EQ(many->subKeys[1].name, "k1");
    EXPECT_EQ(many->subKeys[2].name, "k10") << "ordered by name";
    EXPECT_NE(many->FindSubKey("K49999"), nullptr);
}

}  // namespace
