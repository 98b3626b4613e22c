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
    const struct {
        const char* answer;
        const char* modelName;
        ProductID::Properties properties;
        bool identified;
    } cases[] = {
        {"KLV-61\rS/N 12345", "Kalvo 61", {{"Serial number", "12345"}}, true},
        {"TAV-50\r\nSerial No 77\r\n", "Tavin 50", {{"Serial number", "No 77"}}, true},
        {"VEXA\rserialnumber 9\rtuner  DAB", "Vexa", {{"Serial number", "9"}, {"tuner", " DAB"}}, true},
        {"LRV-7\rMicro", "Lurvo 7", {{"Micro", ""}}, true},
        {"HOVAN2\rversion 3.2", "Hovan II", {{"version", "3.2"}}, true},
        {"QNR v2.1\rTuner DAB", "product", {{"QNR", "v2.1"}, {"Tuner", "DAB"}}, true},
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
    EXPECT_EQ(Parsed("TAV-50\rTUNER DAB").GetProperty("tuner"), "DAB");
    EXPECT_EQ(Parsed("TAV-50").GetProperty("Tuner"), "");
}

TEST(ProductID, ReadsNumberAndSuffixOutOfTheModelName)
{
    const struct {
        const char* name;
        int number;
        const char* suffix;
        bool identified;
    } cases[] = {
        {"Kalvo 61", 61, "", true},     {"Kalvo 61R", 61, "R", true}, {"Falvo 20TDB", 20, "TDB", true},
        {"Hovan II", 0, "II", true},    {"Vexa", 0, "", true},       {"vexa", 0, "", true},
        {"Pello", 0, "", true},         {"QNR", 0, "", true},        {"Qnr", 0, "", false},
        {"Abc", 0, "", false},          {"Abc 0", 0, "", false},     {"hovan", 0, "", false},
    };
    for (const auto& entry : cases) {
        ProductID identity(entry.name);
        EXPECT_EQ(identity.GetModelNumber(), entry.number) << entry.name;
        EXPECT_EQ(identity.GetModelSuffix(), entry.suffix) << entry.name;
        EXPECT_EQ(identity.IsIdentified(), entry.identified) << entry.name;
    }
    EXPECT_EQ(ProductID("KLV-6-1").GetModelName(), "Kalvo 61") << "every hyphen goes before the lookup";
    EXPECT_EQ(ProductID("klv61").GetModelName(), "klv61") << "codes compare with case";
}

TEST(ProductID, StartsWithNeedsThreeCharactersOfOverlap)
{
    ProductID identity = Parsed("QNR v2.1");
    EXPECT_TRUE(identity.StartsWith("qnr"));
    EXPECT_TRUE(identity.StartsWith("QNR v2.1 and more"));
    EXPECT_FALSE(identity.StartsWith("QN"));
    EXPECT_FALSE(identity.StartsWith("QNX"));
    EXPECT_FALSE(Parsed("QN").StartsWith("QNR"));
}

TEST(ProductID, ModelMaskHasTheBitOfTheModelsPlaceInTheLists)
{
    const struct {
        const char* answer;
        int bit;  // -1: none
    } cases[] = {
        {"KLV-30", 0},       {"KLV-61", 2},     {"KLV-61R", 3},   {"MRT8", 9},
        {"FLV-20", 13},      {"FLV-20T", 14},   {"FLV-20TDB", 14}, {"HOVAN2", 7},
        {"QNR v2.1", 24},    {"HOVANP", 66},    {"MRT8S", 67},    {"VEXA", 69},
        {"KMR-24", 74},      {"Zeta 5", -1},    {"", -1},         {"Kalvo 61X", -1},
    };
    for (const auto& entry : cases) {
        Util::Vector<unsigned long long> expected(3, 0);
        if (entry.bit >= 0)
            expected[entry.bit / 64] = 1ull << (entry.bit % 64);
        EXPECT_EQ(Parsed(entry.answer).GetModelMask(), expected) << entry.answer;
    }

    unsigned long long fields[3] = {7, 7, 7};
    ProductID::FillMaskFields(Util::Vector<unsigned long long>{1, 2}, fields);
    EXPECT_EQ(fields[0], 1u);
    EXPECT_EQ(fields[1], 2u);
    EXPECT_EQ(fields[2], 7u) << "fewer words leave the rest untouched";
}

}  // namespace
