/*
 * Turns XML type specifications into registered item types, and names types that have no name of
 * their own. LoadSpecification has the attributes read and a factory chosen by the display
 * keyword, then offers the result to the registry, which may keep the type it already holds under
 * that name. Types named by their place in a file go through RegisterNumbered instead, whose
 * counter keeps their names apart. A unique_ptr owns each type until the registry takes it;
 * pointers returned after that do not own.
 */
#include "model/items/BinaryItemType.h"
#include "model/items/DistanceItemType.h"
#include "model/items/EnumItemType.h"
#include "model/items/IntegerItemType.h"
#include "model/items/StringItemType.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"

#include <string>

namespace {

using MakeType = CItemType* (*)(const Util::XMLElement& element, const char* name, bool dynamic);

struct Kind {
    const char* keyword;
    MakeType make;
};

// The "display" keywords of type specifications and the kinds they make.
const Kind kKinds[] = {
    {"int", [](const Util::XMLElement& element, const char* name, bool) -> CItemType* {
         return CIntegerItemType::FromSpecification(element, name);
     }},
    {"enum", [](const Util::XMLElement& element, const char* name, bool dynamic) {
         return CEnumItemType::FromSpecification("enum", element, name, dynamic);
     }},
    {"bool", [](const Util::XMLElement& element, const char* name, bool dynamic) {
         return CEnumItemType::FromSpecification("bool", element, name, dynamic);
     }},
    {"list", [](const Util::XMLElement& element, const char* name, bool dynamic) {
         return CEnumItemType::FromSpecification("list", element, name, dynamic);
     }},
    {"string", [](const Util::XMLElement& element, const char* name, bool) {
         return CStringItemType::FromSpecification("string", element, name);
     }},
    {"zarscii", [](const Util::XMLElement& element, const char* name, bool) {
         return CStringItemType::FromSpecification("zarscii", element, name);
     }},
    {"saneascii", [](const Util::XMLElement& element, const char* name, bool) {
         return CStringItemType::FromSpecification("saneascii", element, name);
     }},
    {"binary", [](const Util::XMLElement& element, const char* name, bool dynamic) {
         return CBinaryItemType::FromSpecification(element, name, dynamic);
     }},
    {"distance", [](const Util::XMLElement& element, const char* name, bool) {
         return CDistanceItemType::FromSpecification(element, name);
     }},
};

}  // namespace

std::unique_ptr<CItemType> CItemType::MakeTypeOfKind(std::string_view keyword, const Util::XMLElement& element,
                                                        const char* name, bool dynamic)
{
    // Keywords match exactly, case included, unlike type names in the registry. The factories
    // return bare pointers, which become owned here.
    for (const Kind& kind : kKinds)
        if (keyword == kind.keyword)
            return std::unique_ptr<CItemType>(kind.make(element, name, dynamic));
    Util::Error("Unknown \"display\" attribute value \"%.*s\" on type \"%s\"", static_cast<int>(keyword.size()),
                keyword.data(), name);
    return nullptr;
}

std::unique_ptr<CItemType> CItemType::MakeSpecifiedType(const Util::XMLElement& element)
{
    // The attributes in one walk over the element's.
    static constexpr const char* kAttributes[] = {"name", "display", "dynamic", "description"};
    const auto [name, keyword, dynamicText, descriptionText] = element.FindAttributes(kAttributes);
    if (!name) {
        Util::Error("\"name\" attribute missing for type specification");
        return nullptr;
    }
    if (!keyword)
        Util::Error("\"display\" attribute missing for specification of type \"%s\"", name);
    const bool dynamic = element.BoolAttributeText(dynamicText, "dynamic");

    // A null keyword must not reach the string_view parameter, whose constructor would read
    // through it.
    std::unique_ptr<CItemType> type = MakeTypeOfKind(keyword ? keyword : "", element, name, dynamic);
    if (!type)
        return nullptr;
    if (descriptionText)
        type->SetDescription(descriptionText);
    // Set here for every kind, since several rows of kKinds drop the argument.
    type->SetDynamic(dynamic);
    return type;
}

bool CItemType::SpecifiedTypeReplaces(const CItemType& specified, const CItemType* existing)
{
    // Two dynamic types never replace each other, even when they differ. Otherwise inequality
    // decides: a static type specified again with other limits replaces the old one, an equal one
    // does not.
    return existing && !(existing->IsDynamic() && specified.IsDynamic()) && !specified.IsEqual(*existing);
}

void CItemType::RegisterSpecified(std::unique_ptr<CItemType> type)
{
    // This rule runs while RegisterUnlessKept holds the registry's mutex, which is not recursive:
    // nothing called from it, Dump included, may look up or register a type. When it returns true,
    // the new type is destroyed.
    RegisterUnlessKept(std::move(type), [](const CItemType& specified, const CItemType& existing) {
        if (!SpecifiedTypeReplaces(specified, &existing))
            return true;
        if (Util::IsDebuggerAttached()) {
            Util::GetTraceStream().Printf("Old:\n");
            existing.Dump();
            Util::GetTraceStream().Printf("New:\n");
            specified.Dump();
        }
        return false;
    });
}

void CItemType::LoadSpecification(const Util::XMLElement& element)
{
    // After an error MakeSpecifiedType can give null, which RegisterUnlessKept ignores, leaving
    // the registry as it was.
    RegisterSpecified(MakeSpecifiedType(element));
}

std::unique_ptr<CItemType> CItemType::Duplicate(const CItemType& type)
{
    std::unique_ptr<CItemType> copy(type.Clone());
    // Most kinds' copies have both already: comparing costs less than copying.
    if (copy->name != type.name)
        copy->name = type.name;
    if (copy->description != type.description)
        copy->description = type.description;
    copy->dynamic = type.dynamic;
    return copy;
}

CItemType* CItemType::RegisterAnonymous(std::unique_ptr<CItemType> type, const Util::XMLElement& element)
{
    // "Anon_<file>:<line>:<column>", put together without the formatting
    // machinery: items with limits of their own each make one.
    Util::String place = "Anon_";
    place += element.GetFileNameLastPart();
    place += ':';
    place += std::to_string(element.GetLine());
    place += ':';
    place += std::to_string(element.GetColumn());
    // The first type at a place keeps the plain name; the next ones become Anon_a.xml:12:5#2, then
    // #3.
    return RegisterNumbered(std::move(type), std::move(place));
}

CItemType* CItemType::RegisterAnonymousCopy(const CItemType& type)
{
    // The place the type was made at, without the number of its copy.
    std::size_t end = type.name.rfind('#');
    // Only a # with digits up to the end counts as a copy number: x#2 gives x, while x# and x#b
    // stay whole. Uncut, x#2 would not be found among the numbered names, so the copy would take
    // that very name and push the original out of its slot.
    if (end == Util::String::npos || end + 1 == type.name.size() ||
        type.name.find_first_not_of("0123456789", end + 1) != Util::String::npos)
        end = type.name.size();
    return RegisterNumbered(Duplicate(type), type.name.substr(0, end));
}
