#include "model/products/DynamicTypes.h"

#include "model/items/IntegerItemType.h"
#include "model/items/ItemType.h"
#include "model/products/DynamicTypeRules.h"
#include "model/system/Speaker.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Limits of "Speaker distance" without a loudspeaker behind the item.
constexpr int32_t kDefaultMinimumDistance = 0;
constexpr int32_t kDefaultMaximumDistance = 200;

// One resolution at a time, whichever thread asks; recursive because a
// variant may itself be dynamic, and a rule reads items whose types are.
std::recursive_mutex resolutionMutex;

bool NameMatches(const Util::String& name, const char* ruleName, bool exactCase)
{
    return exactCase ? name == ruleName : name.CompareNoCase(ruleName) == 0;
}

// The registered integer type takes the item's loudspeaker's distance limits.
CItemType* ResolveSpeakerDistance(CItemType& type, const DynamicTypeItem& at)
{
    auto* integer = dynamic_cast<CIntegerItemType*>(&type);
    if (!integer)
        return &type;
    int32_t minimum = kDefaultMinimumDistance;
    int32_t maximum = kDefaultMaximumDistance;
    if (const CSpeaker* speaker = at.Speaker()) {
        minimum = speaker->GetMinimumDistance();
        maximum = speaker->GetMaximumDistance();
        if (minimum > maximum) {
            minimum = kDefaultMinimumDistance;
            maximum = kDefaultMaximumDistance;
        }
    }
    integer->SetLimits(minimum, maximum);
    return integer;
}

// The rule a generic type name takes: the first variant rule of the name,
// else the first choice rule, else the loudspeaker distance.
struct RuleOfName {
    enum class Kind { None, Variant, Choice, SpeakerDistance } kind = Kind::None;
    std::size_t index = 0;
};

// Looked up once per name (the tables never change); resolving is frequent,
// each item of a dynamic type resolves its type whenever it is asked for it.
// Called under the resolution lock.
const RuleOfName& FindRule(const Util::String& name)
{
    static std::unordered_map<std::string, RuleOfName> found;
    if (const auto at = found.find(name); at != found.end())
        return at->second;
    RuleOfName rule;
    const std::vector<VariantRule>& variants = VariantRules();
    const std::vector<ChoiceRule>& choices = ChoiceRules();
    for (std::size_t at = 0; at < variants.size() && rule.kind == RuleOfName::Kind::None; ++at)
        if (NameMatches(name, variants[at].name, variants[at].exactCase))
            rule = {RuleOfName::Kind::Variant, at};
    for (std::size_t at = 0; at < choices.size() && rule.kind == RuleOfName::Kind::None; ++at)
        if (NameMatches(name, choices[at].name, choices[at].exactCase))
            rule = {RuleOfName::Kind::Choice, at};
    if (rule.kind == RuleOfName::Kind::None && NameMatches(name, "Speaker distance", false))
        rule.kind = RuleOfName::Kind::SpeakerDistance;
    return found.emplace(name, rule).first->second;
}

class DynamicTypeRules : public IDynamicTypeResolver {
public:
    CItemType* Resolve(CItemType& type, CItem* item) override { return ResolveDynamicType(type, item); }
};

}  // namespace

void InstallDynamicTypeRules()
{
    static DynamicTypeRules rules;
    SetDynamicTypeResolver(&rules);
}

CItemType* ResolveDynamicType(CItemType& type, CItem* item)
{
    if (!type.IsDynamic())
        return &type;
    std::lock_guard lock(resolutionMutex);
    const RuleOfName& rule = FindRule(type.GetName());
    switch (rule.kind) {
    case RuleOfName::Kind::Variant: {
        const std::optional<const char*> variant = VariantRules()[rule.index].pick(DynamicTypeItem(item));
        return variant ? CItemType::Find(*variant, true, nullptr) : &type;
    }
    case RuleOfName::Kind::Choice: {
        auto* enumType = dynamic_cast<CEnumItemType*>(&type);
        if (!enumType)
            return &type;
        const CEnumItemType::Choices choices = ChoiceRules()[rule.index].build(DynamicTypeItem(item));
        enumType->SetChoices(&choices);
        return enumType;
    }
    case RuleOfName::Kind::SpeakerDistance:
        return ResolveSpeakerDistance(type, DynamicTypeItem(item));
    case RuleOfName::Kind::None:
        break;
    }
    return &type;
}
