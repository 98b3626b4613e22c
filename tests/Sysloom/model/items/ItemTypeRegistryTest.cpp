/*
 * Checks how XML type specifications become registered integer types, and what lookup,
 * replacement, dynamic resolution and clearing do to them. A test feeds a fragment through Load,
 * fetches the result with FindInteger and compares its parameters, while ReportCapture collects
 * the errors raised meanwhile. The fixture registers the built-in types before each test and
 * clears the registry after it, so no type passes from one test to the next.
 */
#include "ItemTestSupport.h"

#include "model/items/IntegerItemType.h"

using ItemTest::RegistryTest;
using ItemTest::ReportCapture;
using ItemTest::Xml;

namespace {

void Load(const char* specification)
{
    // The document lives only for this call, so the tests see what the type itself took over from
    // the element.
    Xml xml(specification);
    CItemType::LoadSpecification(xml.Root());
}

// Gives null both when the name is unknown and when the type found is of another kind.
CIntegerItemType* FindInteger(const char* name)
{
    return dynamic_cast<CIntegerItemType*>(CItemType::Find(name));
}

TEST_F(RegistryTest, BuiltInTypesAreFoundWithoutRegardToCase)
{
    CIntegerItemType* integer = FindInteger("INT");
    ASSERT_NE(integer, nullptr);
    EXPECT_EQ(integer->GetName(), "int");
    EXPECT_EQ(integer->GetMinimum(), 0);
    EXPECT_EQ(integer->GetMaximum(), 2147483647);
    EXPECT_FALSE(integer->HasUndefinedValue());
    EXPECT_EQ(integer->GetDecimals(), 0);
    EXPECT_EQ(CItemType::Find("nothing"), nullptr);
    EXPECT_EQ(CItemType::GetName(nullptr), "<NULL>");
}

TEST_F(RegistryTest, AnonymousTypesAreNamedAfterTheirAddress)
{
    // The null stands where the tests below pass "Level", so the type has to name itself from its
    // own address.
    CIntegerItemType anonymous(0, 1, CIntegerItemType::kNoUndefined, "", 1, 1, 1, "", 0, nullptr, false);
    EXPECT_EQ(anonymous.GetName(), Util::String::Format("Anon_%p", static_cast<void*>(&anonymous)));
}

TEST_F(RegistryTest, AnEqualSpecificationKeepsTheFirstTypeAndADifferentOneReplacesIt)
{
    Load("<type name=\"Gain\" display=\"int\" min=\"-10\" max=\"10\"/>");
    CIntegerItemType* first = FindInteger("Gain");
    ASSERT_NE(first, nullptr);

    // Only the letter case of the name, the base and the description differ, and these do not make
    // a type different: the first object stays, its description still empty.
    Load("<type name=\"GAIN\" display=\"int\" min=\"-10\" max=\"10\" base=\"3\" description=\"Later\"/>");
    EXPECT_EQ(FindInteger("Gain"), first);
    EXPECT_EQ(first->GetDescription(), "");

    // Another minimum does make the type different, so the name now leads to a new object.
    Load("<type name=\"Gain\" display=\"int\" min=\"-20\" max=\"10\"/>");
    CIntegerItemType* second = FindInteger("Gain");
    ASSERT_NE(second, first);
    EXPECT_EQ(second->GetMinimum(), -20);
    // Items may still point at the replaced type: it stays usable.
    EXPECT_EQ(first->GetMinimum(), -10);
    EXPECT_EQ(first->Format(4), "4");
}

TEST_F(RegistryTest, RegisteringUnderAnExistingNameKeepsTheOldTypeAlive)
{
    auto* old = new CIntegerItemType(0, 5, CIntegerItemType::kNoUndefined, "", 1, 1, 1, "", 0, "Level", false);
    auto* replacement = new CIntegerItemType(0, 9, CIntegerItemType::kNoUndefined, "", 1, 1, 1, "", 0, "level", false);
    CItemType::Register(old);
    CItemType::Register(replacement);
    // Registering the same object twice must not make it count as its own replacement.
    CItemType::Register(replacement);
    EXPECT_EQ(CItemType::Find("Level"), replacement);
    EXPECT_EQ(old->GetMaximum(), 5);
}

TEST_F(RegistryTest, SpecificationErrorsAreReportedAndRegisterNothing)
{
    struct ErrorCase {
        const char* specification;
        std::vector<std::string> errors;
    };
    // A missing display gives two reports in this order: the attribute is missing, then its empty
    // value is unknown.
    const ErrorCase cases[] = {
        {"<type display=\"int\"/>", {"\"name\" attribute missing for type specification"}},
        {"<type name=\"NoDisplay\"/>",
         {"\"display\" attribute missing for specification of type \"NoDisplay\"",
          "Unknown \"display\" attribute value \"\" on type \"NoDisplay\""}},
        {"<type name=\"Odd\" display=\"float\"/>", {"Unknown \"display\" attribute value \"float\" on type \"Odd\""}},
        {"<type name=\"Deep\" display=\"int\" dp=\"-2\"/>", {"Illegal \"dp\" attribute value \"-2\" on type \"Deep\""}},
        {"<type name=\"Deep\" display=\"int\" dp=\"10\"/>", {"Illegal \"dp\" attribute value \"10\" on type \"Deep\""}},
    };
    for (const ErrorCase& c : cases) {
        // A new capture for each case keeps its errors apart from those of the case before.
        ReportCapture reports;
        Load(c.specification);
        EXPECT_EQ(reports.errors, c.errors) << c.specification;
    }
    EXPECT_EQ(CItemType::Find("NoDisplay"), nullptr);
    EXPECT_EQ(CItemType::Find("Odd"), nullptr);
    EXPECT_EQ(CItemType::Find("Deep"), nullptr);
}

TEST_F(RegistryTest, AnIllegalScaleIsReportedAndTheTypeMadeWithScaleOne)
{
    // No slash, no numbers and a zero denominator: each costs one report, but unlike the errors
    // above the type is still registered.
    for (const char* scale : {"1", "a/b", "1/0"}) {
        // All three fall back to 1/1 and would count as equal, so without clearing, a later turn
        // could find the type made by an earlier one.
        CItemType::ClearRegistry();
        ReportCapture reports;
        Load(Util::String::Format("<type name=\"Scaled\" display=\"int\" scale=\"%s\"/>", scale).c_str());
        ASSERT_EQ(reports.errors.size(), 1u) << scale;
        EXPECT_EQ(reports.errors[0], Util::String::Format("Illegal \"scale\" attribute value \"%s\" on type \"Scaled\"", scale));
        CIntegerItemType* type = FindInteger("Scaled");
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetNumerator(), 1);
        EXPECT_EQ(type->GetDenominator(), 1);
    }
}

TEST_F(RegistryTest, AScaleIsANumberASlashRightAfterItAndANumber)
{
    // Rows that are not legal carry 1/1, the scale the type falls back to.
    struct Case {
        const char* scale;
        bool legal;
        int numerator;
        int denominator;
    };
    const Case cases[] = {
        {"3/4x", true, 3, 4},      // anything after the second number is ignored
        {" -3/ 4", true, -3, 4},   // white space before each number, signs
        {"+3/+4", true, 3, 4},
        {"\t7/\n8", true, 7, 8},
        {"3 /4", false, 1, 1},     // the slash must follow the first number
        {"-/4", false, 1, 1},
        {"1/", false, 1, 1},
    };
    for (const Case& c : cases) {
        CItemType::ClearRegistry();
        ReportCapture reports;
        Load(Util::String::Format("<type name=\"Scaled\" display=\"int\" scale=\"%s\"/>", c.scale).c_str());
        EXPECT_EQ(reports.errors.size(), c.legal ? 0u : 1u) << c.scale;
        CIntegerItemType* type = FindInteger("Scaled");
        ASSERT_NE(type, nullptr) << c.scale;
        EXPECT_EQ(type->GetNumerator(), c.numerator) << c.scale;
        EXPECT_EQ(type->GetDenominator(), c.denominator) << c.scale;
    }
}

TEST_F(RegistryTest, AnIntegerSpecificationReadsEveryParameter)
{
    Load("<type name=\"Trim\" display=\"int\" min=\"-24\" max=\"24\" scale=\"1/2\" step=\"2\" base=\"1\""
         " undefined=\"127\" units=\"dB\" leadingplus=\"true\" description=\"Trim level\"/>");
    CIntegerItemType* type = FindInteger("trim");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetMinimum(), -24);
    EXPECT_EQ(type->GetMaximum(), 24);
    EXPECT_EQ(type->GetNumerator(), 1);
    EXPECT_EQ(type->GetDenominator(), 2);
    EXPECT_EQ(type->GetStep(), 2);
    // The base attribute is what GetOffset answers.
    EXPECT_EQ(type->GetOffset(), 1);
    EXPECT_EQ(type->GetUndefined(), 127);
    // The specification gives a number for the undefined value but no text, so this is the default
    // text.
    EXPECT_EQ(type->GetSpecialText(), "<undefined>");
    EXPECT_EQ(type->GetUnits(), "dB");
    EXPECT_TRUE(type->HasLeadingPlus());
    // No dp is given, yet one decimal is expected: a scale of 1/2 yields halves, which need one
    // digit.
    EXPECT_EQ(type->GetDecimals(), 1);
    EXPECT_EQ(type->GetDescription(), "Trim level");
    EXPECT_FALSE(type->IsDynamic());
}

// Answers with the type registered as "Concrete" whatever type it is asked about, and keeps the
// item so that the test can see who asked.
class PickLast : public IDynamicTypeResolver {
public:
    CItemType* Resolve(CItemType&, CItem* item) override
    {
        asked = item;
        return CItemType::Find("Concrete");
    }
    CItem* asked = nullptr;
};

TEST_F(RegistryTest, DynamicTypesAreResolvedOnlyWhenAskedTo)
{
    Load("<type name=\"Generic\" display=\"int\" dynamic=\"true\" max=\"3\"/>");
    // For a dynamic type the first specification stays even when a later one differs: the maximum
    // remains 3, not 9.
    Load("<type name=\"Generic\" display=\"int\" dynamic=\"true\" max=\"9\"/>");
    Load("<type name=\"Concrete\" display=\"int\" max=\"5\"/>");
    CIntegerItemType* generic = FindInteger("Generic");
    ASSERT_NE(generic, nullptr);
    EXPECT_TRUE(generic->IsDynamic());
    EXPECT_EQ(generic->GetMaximum(), 3);
    // A dynamic type does not even equal itself.
    EXPECT_FALSE(generic->IsEqual(*generic));

    // With no resolver set yet, a lookup that asks for resolving gives the generic type itself.
    EXPECT_EQ(CItemType::Find("Generic", true, nullptr), generic);
    PickLast resolver;
    SetDynamicTypeResolver(&resolver);
    Util::Buffer image(1);
    ItemTest::BitsItem item("Item", image, {});
    item.SetType(generic);
    // GetType goes through the resolver with the item, while GetStoredType and a plain Find still
    // give the generic type.
    EXPECT_EQ(item.GetType(), CItemType::Find("Concrete"));
    EXPECT_EQ(resolver.asked, &item);
    EXPECT_EQ(item.GetStoredType(), generic);
    EXPECT_EQ(CItemType::Find("Generic"), generic);
    // The resolver is a local object, so its pointer must be withdrawn before the test ends. The
    // one ASSERT comes before it is set, so no early return skips this.
    SetDynamicTypeResolver(nullptr);
}

TEST_F(RegistryTest, ClearingTheRegistryEmptiesIt)
{
    // Clearing takes the built-in types and the default type too. TearDown then clears an empty
    // registry, so clearing has to be repeatable.
    CItemType::ClearRegistry();
    EXPECT_EQ(CItemType::Find("int"), nullptr);
    EXPECT_EQ(CItemType::GetDefaultType(), nullptr);
}

}  // namespace
