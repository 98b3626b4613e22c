#pragma once

// Dynamic item types: a type specification marked dynamic names a generic type
// that is resolved every time an item asks for its type. A variant rule picks
// another registered type from the item's folder, its product and the
// loudspeakers of the system; a choice rule rebuilds the registered type's
// choices (or limits) from the state of the system and answers that type.
//
// Resolution runs on the user-interface thread and on an operation's worker:
// resolutions take turns, and a shared type's new choices or limits are
// published whole, so a reader sees the list before or after a resolution,
// never a part of one. The latest resolution decides for every item that
// names the type.

class CItem;
class CItemType;

// While one lives, the choices of the preset mapping types are worked out once
// on this thread and serve every item that asks until an item's value is
// written: a validation of the whole tree asks at every source, and working
// them out walks every preset. For passes that change nothing but item values.
class CReusePresetChoices {
public:
    CReusePresetChoices();
    ~CReusePresetChoices();
    CReusePresetChoices(const CReusePresetChoices&) = delete;
    CReusePresetChoices& operator=(const CReusePresetChoices&) = delete;
};

// Brings every item of the system into its valid range, as its type's
// choices and limits stand now (a value outside them takes the first choice,
// the default or the undefined value); the preset choices are worked out once.
// What the pages show, a store sends and a save writes is then the same value.
void ValidateAllItems();

// Registers the rules with the items core; the document does it when it makes
// the item world.
void InstallDynamicTypeRules();

// The type that the dynamic type stands for when the item asks: a variant
// (null when the variant is not registered), the registered type with its
// choices or limits rebuilt, or the type itself when no rule names it.
CItemType* ResolveDynamicType(CItemType& type, CItem* item);
