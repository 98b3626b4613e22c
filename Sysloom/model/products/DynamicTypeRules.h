#pragma once

// The tables of dynamic-type rules, by generic type name. Names match without
// regard to case unless a rule asks for the exact name.

#include "model/items/EnumItemType.h"
#include "model/products/DynamicTypeState.h"

#include <functional>
#include <optional>
#include <vector>

// Picks the name of the variant type; nothing when the state that selects
// it cannot be found (the generic type then stands).
struct VariantRule {
    const char* name;
    bool exactCase;
    std::function<std::optional<const char*>(const DynamicTypeItem&)> pick;
};

// Builds the choices that the registered enumeration type gets.
struct ChoiceRule {
    const char* name;
    bool exactCase;
    std::function<CEnumItemType::Choices(const DynamicTypeItem&)> build;
};

const std::vector<VariantRule>& VariantRules();
const std::vector<ChoiceRule>& ChoiceRules();

// The names of the bool items in a Kalvo's "Setup" folder that tell whether
// its video card, and the card's second version, are fitted.
inline constexpr const char* kKalvoVideoCardItem = "Setup\\Video card";
inline constexpr const char* kKalvoVideoCardVersionItem = "Setup\\Video card version 2";
