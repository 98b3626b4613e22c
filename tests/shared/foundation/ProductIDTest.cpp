/*
 * Checks how a device's text answer becomes a model name, a set of properties and a place in a bit
 * mask. Parsing splits the answer into lines, looks for a model code and stores the other lines as
 * name and value. The model name then yields a number, a suffix and whether the model is known,
 * and the known model determines its mask bit. Most checks are tables of inputs, including empty
 * and unknown answers.
 */
#include "foundation/ProductID.h"

#include <gtest/gtest.h>

namespace {

using Util::ProductID;

ProductID Parsed(const char* answer)
{
    ProductID identity;
    identity.Parse(answer);
    return identity;
}

TEST(ProductID, ParsesAnswersIntoModelNameAndProperties)
{
    // Lines end at a carriage return, with or without a line feed. A property splits at its first
    // blank, so "tuner  DAB" keeps one blank in its value. An answer that has no usable model name
    // gets "product", and an unknown one such as XYZ is kept as the name without counting as
    // identified.
    const struct {
        const char* answer;
        const char* modelName;
        ProductID::Properties properties;
        bool identified;
    } cases[] = {
        {"KLV-30\rS/N 12345", "9KL30", {{"Serial number", "12345"}}, true},
        {"TAV-40\r\nSerial No 77\r\n", "9TV40", {{"Serial number", "No 77"}}, true},
        {"VEXA\rserialnumber 9\rtuner  DAB", "Vexa", {{"Serial number", "9"}, {"tuner", " DAB"}}, true},
        {"LURVO-27\rMicro", "LR27", {{"Micro", ""}}, true},
        {"HOVAN-22\rversion 3.2", "H2VN22", {{"version", "3.2"}}, true},
        {"LDM v2.1\rTuner DAB", "product", {{"LDM", "v2.1"}, {"Tuner", "DAB"}}, true},
        {"Mystery\rXYZ\rABC 1", "XYZ", {{"ABC", "1"}}, false},
        {"  \r\n ", "product", {}, false},
        {"", "product", {}, false},
    };
    for (const auto& entry : cases) {
        ProductID identity = Parsed(entry.answer);
        EXPECT_EQ(identity.GetModelName(), entry.modelName) << entry.answer;
        EXPECT_EQ(identity.GetProperties(), entry.properties) << entry.answer;
        EXPECT_EQ(identity.IsIdentified(), entry.identified) << entry.answer;
        EXPECT_EQ(identity.GetName(), Util::String(entry.answer).Trim()) << entry.answer;
    }
    // Property names are looked up without regard to case, and a missing one gives an empty text.
    EXPECT_EQ(Parsed("TAV-40\rTUNER DAB").GetProperty("tuner"), "DAB");
    EXPECT_EQ(Parsed("TAV-40").GetProperty("Tuner"), "");
}

TEST(ProductID, ReadsNumberAndSuffixOutOfTheModelName)
{
    // The number is the first run of digits and the suffix is what follows it, so "9MR10i" gives 9
    // and "MR10i". Without digits the number is 0, and "Hovan II" still yields the suffix "II".
    // Case matters for some names: "vexa" is known but "hovan" is not.
    const struct {
        const char* name;
        int number;
        const char* suffix;
        bool identified;
    } cases[] = {
        {"LR27", 27, "", true},        {"9MR10i", 9, "MR10i", true}, {"TSM25TR", 25, "TR", true},
        {"Hovan II", 0, "II", true},    {"Vexa", 0, "", true},       {"vexa", 0, "", true},
        {"Pello", 0, "", true},         {"LDM", 0, "", true},        {"Ldm", 0, "", false},
        {"Abc", 0, "", false},          {"Abc 0", 0, "", false},     {"hovan", 0, "", false},
    };
    for (const auto& entry : cases) {
        ProductID identity(entry.name);
        EXPECT_EQ(identity.GetModelNumber(), entry.number) << entry.name;
        EXPECT_EQ(identity.GetModelSuffix(), entry.suffix) << entry.name;
        EXPECT_EQ(identity.IsIdentified(), entry.identified) << entry.name;
    }
    EXPECT_EQ(ProductID("KLV-3-0").GetModelName(), "9KL30") << "every hyphen goes before the lookup";
    EXPECT_EQ(ProductID("klv30").GetModelName(), "klv30") << "codes compare with case";
}

TEST(ProductID, StartsWithNeedsThreeCharactersOfOverlap)
{
    // The comparison covers the shorter of the two texts, so the argument may be longer than the
    // name. "LD" matches as far as it goes but is too short, whichever side it is on.
    ProductID identity = Parsed("LDM v2.1");
    EXPECT_TRUE(identity.StartsWith("ldm"));
    EXPECT_TRUE(identity.StartsWith("LDM v2.1 and more"));
    EXPECT_FALSE(identity.StartsWith("LD"));
    EXPECT_FALSE(identity.StartsWith("LDX"));
    EXPECT_FALSE(Parsed("LD").StartsWith("LDM"));
}

TEST(ProductID, ModelMaskHasTheBitOfTheModelsPlaceInTheLists)
{
    // Different spellings of one model share a bit, as "TESMO-20T" and "TSM20TDB" do with 76. A
    // longer text around a known code, such as "9TV40X", gives no bit.
    const struct {
        const char* answer;
        int bit;  // -1: none
    } cases[] = {
        {"KLV-30", 0},       {"KLV-41", 2},     {"MRT-10", 7},      {"MRT10I", 8},
        {"FALVO-20", 13},    {"TESMO-20T", 76}, {"TSM20TDB", 76},   {"HOVAN22", 66},
        {"LDM v2.1", 24},    {"HOVAN30", 65},   {"MRT60", 68},      {"VEXA", 71},
        {"SRV-30", 70},      {"Zeta 5", -1},    {"", -1},           {"9TV40X", -1},
    };
    for (const auto& entry : cases) {
        // The mask has three words of 64 bits. Bit 76 falls in word 1, as 76 / 64 is 1, at
        // position 12; an entry of -1 leaves all three words zero.
        Util::Vector<unsigned long long> expected(3, 0);
        if (entry.bit >= 0)
            expected[entry.bit / 64] = 1ull << (entry.bit % 64);
        EXPECT_EQ(Parsed(entry.answer).GetModelMask(), expected) << entry.answer;
    }

    // The fields start at 7 so that a word that was not written can be told from one set to zero.
    unsigned long long fields[3] = {7, 7, 7};
    ProductID::FillMaskFields(Util::Vector<unsigned long long>{1, 2}, fields);
    EXPECT_EQ(fields[0], 1u);
    EXPECT_EQ(fields[1], 2u);
    EXPECT_EQ(fields[2], 7u) << "fewer words leave the rest untouched";
}

}  // namespace
