#pragma once

#include "model/items/IntegerItemType.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

// An integer type whose values are named: an ordered list of choices, each a
// name and a stored value. Its integer part is fixed: 0 to 2147483647, no
// undefined value, no scale, units or decimals.
class CEnumItemType : public CIntegerItemType {
public:
    using Choice = std::pair<Util::String, int32_t>;
    using Choices = Util::Vector<Choice>;
    using ChoiceList = std::shared_ptr<const Choices>;

    CEnumItemType(Choices choices, const char* name);
    // The copy has the same choices, an anonymous name, no description and is
    // not dynamic.
    CEnumItemType(const CEnumItemType& other);

    bool IsValidText(const Util::String& text, Util::String* error) const override;
    bool IsEqual(const CItemType& other) const override;
    ItemEditorDescription DescribeEditor(bool checkBox) const override;
    CItemType* Clone() const override;
    CEnumItemType* AsEnumType() override { return this; }
    Util::String Format(int32_t value) const override;
    bool Parse(const Util::String& text, int32_t& value, Util::String* error) const override;

    // The choices as one snapshot: a shared dynamic type gets a new list while
    // another thread reads it, and a reader that asks several questions of
    // one list takes it once. Keep the snapshot while reading the list (not
    // `for (... : *GetChoiceList())`: that temporary dies before the loop).
    ChoiceList GetChoiceList() const;
    int GetChoiceCount() const { return static_cast<int>(GetChoiceList()->size()); }
    // The value and the name of the choice at index (below the count).
    int32_t GetValue(int index) const;
    Util::String GetChoiceText(int index) const;
    // The index of the first choice with that value, or -1.
    int FindValue(int32_t value) const;
    // The index of the choice of exactly that name, or -1.
    int FindChoice(const Util::String& name) const;
    // The value of the choice of exactly that name in value; false when none has it.
    bool FindChoiceValue(const Util::String& name, int32_t& value) const;
    // The first choice's value (0 without choices) and the largest value (0
    // at least), read under one lock: an item asks both as it is made.
    struct FirstAndLargest {
        int32_t first = 0;
        int32_t largest = 0;
    };
    FirstAndLargest GetFirstAndLargestValue() const;
    // The value of the choice of that name, or -1.
    int32_t FindValueOfName(const Util::String& name) const;
    // The name of the first choice with that value; empty when none has it.
    Util::String GetChoiceName(int32_t value) const;
    Choices GetChoices() const { return *GetChoiceList(); }
    // Replaces the choices by a copy of the list; null empties them. The new
    // list is published whole.
    void SetChoices(const Choices* list);

    // The "enum", "bool" and "list" kinds of a type specification (a
    // dynamic one starts without choices); null after reporting an error.
    static CItemType* FromSpecification(std::string_view keyword, const Util::XMLElement& element,
                                        const char* name, bool dynamic);

private:
    // A mutex rather than std::atomic<ChoiceList>: libstdc++ 12 releases that
    // one's internal lock after a load without ordering the read of the stored
    // pointer before the next store.
    mutable std::mutex choicesMutex;
    ChoiceList choices;
};

// Two choices: the first stands for false, the second for true. Its editor
// is a check box where the caller asks for one, else a drop-down list.
class CBoolItemType : public CEnumItemType {
public:
    CBoolItemType(Choices choices, const char* name, bool reversed);
    CBoolItemType(const CBoolItemType& other) = default;

    ItemEditorDescription DescribeEditor(bool checkBox) const override;
    CItemType* Clone() const override;
    bool IsTwoChoice() const override { return true; }

    // The item icon shows the opposite state.
    bool IsReversed() const { return reversed; }

private:
    bool reversed;
};

// A choice type edited as a list of check boxes.
class CListItemType : public CEnumItemType {
public:
    using CEnumItemType::CEnumItemType;
    CListItemType(const CListItemType& other) = default;

    ItemEditorDescription DescribeEditor(bool checkBox) const override;
    CItemType* Clone() const override;
};
