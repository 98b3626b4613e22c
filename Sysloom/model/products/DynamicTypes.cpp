#include "model/products/DynamicTypes.h"

#include "model/items/IntegerItemType.h"
#include "model/items/ItemType.h"
#include "model/products/DynamicTypeRules.h"
#include "model/system/Speaker.h"

#include <mutex>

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
    const Util::String name = type.GetName();
    const DynamicTypeItem at(item);
    for (const VariantRule& rule : VariantRules()) {
        if (!NameMatches(name, rule.name, rule.exactCase))
            continue;
        const std::optional<const char*> variant = rule.pick(at);
        return variant ? CItemType::Find(*variant, true, nullptr) : &type;
    }
    for (const ChoiceRule& rule : ChoiceRules()) {
        if (!NameMatches(name, rule.name, rule.exactCase))
            continue;
        auto* enumType = dynamic_cast<CEnumItemType*>(&type);
        if (!enumType)
            return &type;
        const CEnumItemType::Choices choices = rule.build(at);
        enumType->SetChoices(&choices);
        return enumType;
    }
    if (NameMatches(name, "Speaker distance", false))
        return ResolveSpeakerDistance(type, at);
    return &type;
}
