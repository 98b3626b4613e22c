/*
 * Holds the named values of an enumeration type as a shared list that is never altered, only
 * replaced. The mutex guards the pointer to the list, not its contents: short lookups run under
 * the lock, while longer work takes a snapshot through GetChoiceList() and goes on without it.
 * FromSpecification() builds the types from XML, checking the choices as it reads them, and leaves
 * a dynamic type empty for SetChoices() to fill later. The derived types differ mainly in the
 * editor they ask for.
 */
#include "model/items/EnumItemType.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"

#include <algorithm>
#include <iterator>
#include <typeinfo>
#include <utility>

CEnumItemType::CEnumItemType(Choices choices, const char* name)
    : CIntegerItemType(0, 2147483647, kNoUndefined, Util::String(), 1, 1, 1, Util::String(), 0, name, false, 0),
      choices(std::make_shared<const Choices>(std::move(choices)))
{
}

// The lists are never changed once published, so the copy shares the list.
CEnumItemType::CEnumItemType(const CEnumItemType& other)
    : CIntegerItemType(0, 2147483647, kNoUndefined, Util::String(), 1, 1, 1, Util::String(), 0, nullptr, false, 0),
      choices(other.GetChoiceList())
{
}

namespace {

// The first match wins, which matters where several choices share a value.
int IndexOfValue(const CEnumItemType::Choices& choices, int32_t value)
{
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].second == value)
            return static_cast<int>(i);
    }
    return -1;
}

int IndexOfName(const CEnumItemType::Choices& choices, const Util::String& name)
{
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].first == name)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

// One question is answered under the lock, without taking a snapshot.
int32_t CEnumItemType::GetValue(int index) const
{
    // An index outside the list, -1 included, makes at() throw std::out_of_range; the guard then
    // still releases the mutex. An index from an earlier call may be out of date if SetChoices()
    // ran in between.
    std::lock_guard lock(choicesMutex);
    return choices->at(static_cast<std::size_t>(index)).second;
}

Util::String CEnumItemType::GetChoiceText(int index) const
{
    std::lock_guard lock(choicesMutex);
    return choices->at(static_cast<std::size_t>(index)).first;
}

int CEnumItemType::FindValue(int32_t value) const
{
    std::lock_guard lock(choicesMutex);
    return IndexOfValue(*choices, value);
}

int CEnumItemType::FindChoice(const Util::String& name) const
{
    std::lock_guard lock(choicesMutex);
    return IndexOfName(*choices, name);
}

// Finds the name and reads its value under one lock, so both belong to the same list, which
// FindChoice() followed by GetValue() cannot promise. On a miss the value is left as it was.
bool CEnumItemType::FindChoiceValue(const Util::String& name, int32_t& value) const
{
    std::lock_guard lock(choicesMutex);
    const int index = IndexOfName(*choices, name);
    if (index < 0)
        return false;
    value = (*choices)[static_cast<std::size_t>(index)].second;
    return true;
}

// One pass under one lock, so both numbers describe the same list.
CEnumItemType::FirstAndLargest CEnumItemType::GetFirstAndLargestValue() const
{
    std::lock_guard lock(choicesMutex);
    FirstAndLargest values;
    if (!choices->empty())
        values.first = choices->front().second;
    for (const Choice& choice : *choices)
        values.largest = std::max(values.largest, choice.second);
    return values;
}

// The result -1 means that the name was not found, so callers such as Parse() need choices with
// other values. The snapshot lets the tracing below run without the lock held.
int32_t CEnumItemType::FindValueOfName(const Util::String& name) const
{
    const ChoiceList list = GetChoiceList();
    const int index = IndexOfName(*list, name);
    if (index >= 0)
        return (*list)[static_cast<std::size_t>(index)].second;
    if (Util::IsDebuggerAttached()) {
        Util::GetTraceStream().Printf("Failed to find \"%s\":\n", name.c_str());
        Dump();
    }
    return -1;
}

Util::String CEnumItemType::GetChoiceName(int32_t value) const
{
    const ChoiceList list = GetChoiceList();
    const int index = IndexOfValue(*list, value);
    return index < 0 ? Util::String() : (*list)[static_cast<std::size_t>(index)].first;
}

// Only the pointer is copied under the lock. The caller shares ownership, so its list stays alive
// and unchanged even if SetChoices() replaces it.
CEnumItemType::ChoiceList CEnumItemType::GetChoiceList() const
{
    std::lock_guard lock(choicesMutex);
    return choices;
}

// A null list stands for no choices. The caller's list is copied before the lock is taken, so
// readers wait only for the swap of two pointers.
void CEnumItemType::SetChoices(const Choices* list)
{
    // A dynamic type is given its choices each time an item asks for them,
    // mostly the same ones again: those are kept rather than copied.
    if (const ChoiceList current = GetChoiceList(); list ? *current == *list : current->empty())
        return;
    ChoiceList replacement = list ? std::make_shared<const Choices>(*list) : std::make_shared<const Choices>();
    {
        std::lock_guard lock(choicesMutex);
        choices.swap(replacement);
    }
    // The old list is freed here, outside the lock, unless a reader still holds it.
}

Util::String CEnumItemType::Format(int32_t value) const
{
    return GetChoiceName(value);
}

// Accepts names only. IsValidText() is called just to fill in the error text, and its answer is
// not used.
bool CEnumItemType::Parse(const Util::String& text, int32_t& value, Util::String* error) const
{
    const int32_t found = FindValueOfName(text);
    if (found == -1) {
        IsValidText(text, error);
        return false;
    }
    value = found;
    return true;
}

// Accepts a choice's number as well as its name. The test and the listing use one snapshot, so the
// message shows the very choices the text was compared with.
bool CEnumItemType::IsValidText(const Util::String& text, Util::String* error) const
{
    const ChoiceList list = GetChoiceList();
    int number = 0;
    if (IndexOfName(*list, text) >= 0 || (text.ToInt(number) && IndexOfValue(*list, number) >= 0))
        return true;
    if (error) {
        error->AssignFormat("The string \"%s\" does not match any of the allowed values:", text.c_str());
        for (const Choice& choice : *list)
            *error += Util::String::Format("\n   %s [%d]", choice.first.c_str(), choice.second);
    }
    return false;
}

// The exact type must match, so a two-choice type does not equal a plain enumeration with the same
// choices; this also makes the cast valid. The names, values and order of the choices count. Each
// call to GetChoiceList() releases its lock before returning, so the two mutexes are never held
// together.
bool CEnumItemType::IsEqual(const CItemType& other) const
{
    return typeid(other) == typeid(*this) && *static_cast<const CEnumItemType&>(other).GetChoiceList() == *GetChoiceList();
}

ItemEditorDescription CEnumItemType::DescribeEditor(bool checkBox) const
{
    ItemEditorDescription description;
    description.kind = ItemEditorKind::Combo;
    // A plain pointer: the type must outlive the description. The choices are copied in, so a
    // later SetChoices() does not change them there.
    description.type = this;
    description.checkBox = checkBox;
    description.choices = *GetChoiceList();
    return description;
}

// The copy shares the list but not the name, as the copy constructor passes null for it.
CItemType* CEnumItemType::Clone() const
{
    return new CEnumItemType(*this);
}

CBoolItemType::CBoolItemType(Choices choices, const char* name, bool reversed)
    : CEnumItemType(std::move(choices), name), reversed(reversed)
{
}

ItemEditorDescription CBoolItemType::DescribeEditor(bool checkBox) const
{
    // Starts as the combo box of the base type and becomes a check box only when the caller asks
    // for one.
    ItemEditorDescription description = CEnumItemType::DescribeEditor(checkBox);
    if (checkBox)
        description.kind = ItemEditorKind::CheckBox;
    return description;
}

CItemType* CBoolItemType::Clone() const
{
    return new CBoolItemType(*this);
}

ItemEditorDescription CListItemType::DescribeEditor(bool checkBox) const
{
    ItemEditorDescription description = CEnumItemType::DescribeEditor(checkBox);
    description.kind = ItemEditorKind::List;
    return description;
}

CItemType* CListItemType::Clone() const
{
    return new CListItemType(*this);
}

namespace {

// Card models of the card catalogue whose choices may share a value.
const char* const kSharedValueChoices[] = {
    "FM tuner card",
    "DAB tuner card",
    "Multichannel digital input card",
    "Multichannel digital input card v2",
    "Multichannel digital input card v3",
};

bool MayShareValue(const Util::String& choiceName)
{
    return Util::FindString(choiceName.c_str(), kSharedValueChoices,
                            static_cast<int>(std::size(kSharedValueChoices))) >= 0;
}

// The "choice" children of a specification; false after reporting an error.
bool ReadChoices(const Util::XMLElement& element, const char* typeName, bool checkDuplicates,
                 CEnumItemType::Choices& choices)
{
    // Counted first, so that the list is allocated once.
    std::size_t count = 0;
    for (const TiXmlElement* choice = element.GetNode()->FirstChildElement("choice"); choice;
         choice = choice->NextSiblingElement("choice"))
        ++count;
    choices.reserve(count);
    for (auto choice = element.Children("choice"); !choice.IsNull(); choice.Next()) {
        static constexpr const char* kAttributes[] = {"value", "name"};
        const auto [valueText, nameText] = choice.FindAttributes(kAttributes);
        Util::String choiceName = nameText;
        int value = 0;
        // A missing attribute is treated as empty text, so that no null pointer reaches the parser
        // or the message.
        if (!Util::TryParseInt(valueText ? valueText : "", value)) {
            Util::Error("Illegal value attribute \"%s\" on type \"%s\".", valueText ? valueText : "", typeName);
            return false;
        }
        for (std::size_t i = 0; checkDuplicates && i < choices.size(); ++i) {
            // Only the name of the choice being read is looked up, so order matters: "FM tuner
            // card" may repeat the value of an earlier choice, but a later choice with an unlisted
            // name may not repeat the value of "FM tuner card". Names have to differ in either
            // case.
            if (choices[i].second == value && !MayShareValue(choiceName)) {
                Util::Error("Duplicate value %d in choice \"%s\" on type \"%s\".", value, choiceName.c_str(),
                            typeName);
                return false;
            }
            if (choices[i].first == choiceName) {
                Util::Error("Duplicate name \"%s\" on type \"%s\".", choiceName.c_str(), typeName);
                return false;
            }
        }
        // The name is moved from here, so this must stay after the checks and messages that use
        // it.
        choices.emplace_back(std::move(choiceName), value);
    }
    return true;
}

}  // namespace

// Returns a new object, or null once ReadChoices() has reported an error. Choices in the element
// are not read for a dynamic type. Duplicates are checked for the "enum" keyword only, and a
// keyword other than "enum" and "bool" gives a list type.
CItemType* CEnumItemType::FromSpecification(std::string_view keyword, const Util::XMLElement& element,
                                            const char* name, bool dynamic)
{
    const bool isEnum = keyword == "enum";
    Choices choices;
    if (!dynamic && !ReadChoices(element, name, isEnum, choices))
        return nullptr;
    if (isEnum)
        return new CEnumItemType(std::move(choices), name);
    if (keyword == "bool")
        return new CBoolItemType(std::move(choices), name, element.GetBoolAttribute("reversed"));
    return new CListItemType(std::move(choices), name);
}
