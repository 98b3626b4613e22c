/*
 * Builds the item object for an XML element, chosen by the exact class of its value type. An
 * ItemElementAttributes comes first: its constructor gathers the loader's attributes and has
 * malformed values refused while no item exists yet. MakeTypedItem takes that result, maps the
 * type to an ItemKind through KindOf and creates the matching item class. Where the element
 * carries integer limits or a length of its own, a new type is registered through
 * CItemType::RegisterAnonymous and the item gets that one in place of the shared type.
 */
#include "model/items/ItemKindSelection.h"

#include "foundation/Exception.h"
#include "model/items/BinaryItem.h"
#include "model/items/DistanceItem.h"
#include "model/items/EnumItem.h"
#include "model/items/FolderItem.h"
#include "model/items/IntegerItem.h"
#include "model/items/StringItem.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace {

// Boolean and Integer values are checked by CheckKnownAttribute. An IntegerLimit value is only
// noticed there; MakeOwnIntegerType reads it later.
enum class AttributeUse { Boolean, Integer, IntegerLimit };

struct KnownAttribute {
    std::string_view name;
    AttributeUse use;
};

// The attributes whose values an item's constructors check, and those that
// give an integer item its own type.
constexpr KnownAttribute kKnownAttributes[] = {
    {"internal", AttributeUse::Boolean},  {"forcevalidmax", AttributeUse::Boolean},
    {"visible", AttributeUse::Boolean},   {"readonly", AttributeUse::Boolean},
    {"ShowIndex", AttributeUse::Boolean},
    {"copyable", AttributeUse::Boolean},  {"pasteable", AttributeUse::Boolean},
    {"MSBFirst", AttributeUse::Boolean},  {"leadingplus", AttributeUse::Boolean},
    {"maxchildren", AttributeUse::Integer}, {"copywords", AttributeUse::Integer},
    {"copybytes", AttributeUse::Integer}, {"max", AttributeUse::IntegerLimit},
    {"min", AttributeUse::IntegerLimit},  {"scale", AttributeUse::IntegerLimit},
    {"base", AttributeUse::IntegerLimit}, {"step", AttributeUse::IntegerLimit},
    {"undefined", AttributeUse::IntegerLimit}, {"units", AttributeUse::IntegerLimit},
};

// The first letters of those names, a bit each from 'A' on: an attribute of
// another letter ("description") is passed over without the table.
constexpr std::uint64_t kKnownFirstLetters = [] {
    // 'A' is bit 0, 'S' bit 18 and 'v' bit 53. A name whose first character lies outside the 64
    // from 'A' on would make the shift invalid and stop the compilation.
    std::uint64_t letters = 0;
    for (const KnownAttribute& known : kKnownAttributes)
        letters |= std::uint64_t{1} << (known.name[0] - 'A');
    return letters;
}();

// Values the checked getters take.
bool IsBooleanText(const char* text)
{
    bool value = false;
    return Util::TryParseBool(text, value);
}

bool IsIntegerText(const char* text)
{
    int value = 0;
    return Util::TryParseInt(text, value);
}

// Checks an attribute that an item's constructors read with the checked
// getters; true for one that gives an integer item its own type. The getters
// look the attribute up again: only a value they refuse is handed to them,
// for their message.
bool CheckKnownAttribute(const Util::XMLElement& element, const TiXmlAttribute& attribute)
{
    const std::string& name = attribute.NameTStr();
    // Unsigned subtraction makes a character below 'A', or the terminator of an empty name, wrap
    // to a huge number, so the one test against 64 covers both ends. It has to come before the
    // shift, which is undefined from 64 on. For "description", 'd' gives 35, whose bit is clear,
    // and the table is skipped.
    const unsigned letter = static_cast<unsigned char>(name[0]) - unsigned{'A'};
    if (letter >= 64 || !(kKnownFirstLetters >> letter & 1))
        return false;
    for (const KnownAttribute& known : kKnownAttributes) {
        // An exact comparison, case included: "MSBFirst" matches only when written just so.
        if (name != known.name)
            continue;
        // The table's names are literals: their views end where the texts do.
        if (known.use == AttributeUse::Boolean && !IsBooleanText(attribute.Value()))
            element.GetBoolAttribute(known.name.data());
        else if (known.use == AttributeUse::Integer && !IsIntegerText(attribute.Value()))
            element.GetIntAttribute(known.name.data());
        return known.use == AttributeUse::IntegerLimit;
    }
    return false;
}

// Being noreturn, it lets MakeTypedItem end with a call to it and no return value.
[[noreturn]] void ThrowAtElement(const Util::XMLElement& element, const Util::String& text)
{
    throw Util::Exception(element, text.c_str());
}

// Makes an integer type for one element. Absent "min", "max", "undefined", "step" and "base" fall
// back to the registered type, as do empty units; the scale, the undefined name, the leading plus
// and the decimals do not, and start from their own defaults. The registry owns the result.
CItemType* MakeOwnIntegerType(const Util::XMLElement& element, const CIntegerItemType& registered,
                              const char* itemName)
{
    auto integerAttribute = [&](const char* name, int32_t fallback) {
        return element.IntAttributeText(element.GetAttribute(name), name, fallback);
    };
    int numerator = 1;
    int denominator = 1;
    if (const char* scale = element.GetAttribute("scale")) {
        char rest = 0;
        // The trailing %c catches leftovers, so exactly two conversions mean a clean fraction:
        // "1/10" gives 2, "1/10x" gives 3 and "5" gives 1. A zero denominator is refused as well.
        if (std::sscanf(scale, "%d/%d%c", &numerator, &denominator, &rest) != 2 || denominator == 0)
            ThrowAtElement(element, Util::String::Format("Illegal \"scale\" attribute value \"%s\" on type \"%s\"", scale,
                                                  itemName));
    }
    Util::String undefinedName = element.GetAttribute("undefinedname");
    if (undefinedName.empty())
        undefinedName = "<undefined>";
    Util::String units = element.GetAttribute("units");
    if (units.empty())
        units = registered.GetUnits();
    // -1 stands for no "dp" attribute, and an explicit -1 is accepted alike; only smaller numbers
    // are refused.
    const int32_t decimals = integerAttribute("dp", -1);
    if (decimals < -1)
        ThrowAtElement(element, Util::String::Format("Illegal dp value \"%s\" in node '%s'", element.GetAttribute("dp"),
                                              itemName));
    return CItemType::RegisterAnonymous(std::make_unique<CIntegerItemType>(
        integerAttribute("min", registered.GetMinimum()), integerAttribute("max", registered.GetMaximum()),
        integerAttribute("undefined", registered.GetUndefined()), undefinedName, numerator, denominator,
        integerAttribute("step", registered.GetStep()), units, integerAttribute("base", registered.GetOffset()),
        nullptr, element.GetBoolAttribute("leadingplus"), decimals), element);
}

// "maxlength" of a text item or "length" of a binary item: a positive count.
int32_t ReadOwnLength(const Util::XMLElement& element, const char* attribute, const char* itemName)
{
    // The getter refuses text that is no integer; zero and negative numbers are refused below.
    const int32_t length = element.GetIntAttribute(attribute);
    if (length <= 0)
        ThrowAtElement(element, Util::String::Format("Illegal %s value \"%s\" in node '%s'", attribute,
                                              element.GetAttribute(attribute), itemName));
    return length;
}

// TextType must be the class KindOf found for the registered type, so that the item's own type
// stays of the same kind. Without a "maxlength" the shared registered type is used as it is.
template <class TextType>
CItemType* MakeOwnTextType(const Util::XMLElement& element, CItemType* registered, const char* itemName,
                           const ItemElementAttributes& attributes)
{
    if (!attributes.maxLength)
        return registered;
    return CItemType::RegisterAnonymous(
        std::make_unique<TextType>(nullptr, ReadOwnLength(element, "maxlength", itemName)), element);
}

// A binary item's bytes are allocated with it: its length must be given, by
// its type or by the item, and fit in the settings image.
CItemType* CheckedBinaryType(const Util::XMLElement& element, CItemType* type, const Util::Buffer* image,
                             const char* itemName, const ItemElementAttributes& attributes)
{
    // The item's own length replaces the type before the checks, so they run on the type the item
    // will really get.
    if (attributes.length)
        type = CItemType::RegisterAnonymous(
            std::make_unique<CBinaryItemType>(nullptr, ReadOwnLength(element, "length", itemName)), element);
    const int32_t length = static_cast<const CBinaryItemType&>(*type).GetLength();
    // A dynamic type stands for one picked per item, so its own length is not judged here.
    if (type->IsDynamic())
        return type;
    if (length == CBinaryItemType::kLengthNotGiven)
        ThrowAtElement(element, Util::String::Format("\"length\" attribute is missing for binary item '%s'", itemName));
    // Without an image there is nothing to compare with. Negative lengths are raised to 0 first,
    // since converting -1 to size_t would give the largest value there is. With an image of 256
    // bytes a length of 256 passes and 257 throws.
    if (image && static_cast<std::size_t>(std::max(length, 0)) > image->size())
        ThrowAtElement(element, Util::String::Format("Illegal length value \"%d\" in node '%s': the settings image holds %zu bytes",
                                              length, itemName, image->size()));
    return type;
}

// Keeps the attribute's text in text when the attribute has that name.
template <std::size_t N>
bool KeepIfNamed(const TiXmlAttribute& attribute, const char (&name)[N], const char*& text)
{
    if (!Util::NameIs(attribute.NameTStr(), name))
        return false;
    // Only the pointer is kept, so it is good only while the XML attribute lives and keeps its
    // value.
    text = attribute.Value();
    return true;
}

// Takes one of the loader's own attributes, told apart by the first letter:
// false for any other.
bool TakeLoaderAttribute(ItemElementAttributes& attributes, const Util::XMLElement& element,
                         const TiXmlAttribute& attribute)
{
    switch (attribute.NameTStr()[0]) {
    case 'n':
        return KeepIfNamed(attribute, "name", attributes.name) ||
               KeepIfNamed(attribute, "namenode", attributes.nameNode);
    case 't':
        return KeepIfNamed(attribute, "type", attributes.type);
    // "max", "min" and "maxchildren" share this letter; the false they get here sends them on to
    // CheckKnownAttribute.
    case 'm':
        return KeepIfNamed(attribute, "maxlength", attributes.maxLength);
    case 'l':
        return KeepIfNamed(attribute, "length", attributes.length);
    case 'o':
        if (!Util::NameIs(attribute.NameTStr(), "optional"))
            return false;
        if (!Util::TryParseBool(attribute.Value(), attributes.optional))
            element.GetBoolAttribute("optional");  // refuses it, with its message
        return true;
    default:
        return false;
    }
}

// None is the answer for a class that kKindsOfClasses does not list. A new kind needs a row there
// and a case in MakeTypedItem.
enum class ItemKind { Integer, Bool, Enum, String, Zarscii, SaneAscii, Binary, Filename, Distance, None };

// Holds a pointer because type_info objects cannot be copied; they last as long as the program.
struct KindOfClass {
    const std::type_info* typeClass;
    ItemKind kind;
};

// The item kind of each exact class of type, commonest first.
constexpr KindOfClass kKindsOfClasses[] = {
    {&typeid(CIntegerItemType), ItemKind::Integer},     {&typeid(CBoolItemType), ItemKind::Bool},
    {&typeid(CEnumItemType), ItemKind::Enum},           {&typeid(CStringItemType), ItemKind::String},
    {&typeid(CZarsciiItemType), ItemKind::Zarscii},     {&typeid(CSaneAsciiItemType), ItemKind::SaneAscii},
    {&typeid(CBinaryItemType), ItemKind::Binary},       {&typeid(CFilenameItemType), ItemKind::Filename},
    {&typeid(CDistanceItemType), ItemKind::Distance},
};

ItemKind KindOf(const CItemType& type)
{
    // On a polymorphic reference typeid gives the class of the actual object. A class derived from
    // a listed one does not match its base's row and ends as None unless it has a row itself.
    const std::type_info& typeClass = typeid(type);
    // A class's type_info is one object within the program, told by its
    // address; only one from elsewhere has its name compared.
    for (const KindOfClass& known : kKindsOfClasses)
        if (known.typeClass == &typeClass)
            return known.kind;
    for (const KindOfClass& known : kKindsOfClasses)
        if (*known.typeClass == typeClass)
            return known.kind;
    return ItemKind::None;
}

}  // namespace

ItemElementAttributes::ItemElementAttributes(const Util::XMLElement& element)
{
    for (const TiXmlAttribute* attribute = element.GetNode()->FirstAttribute(); attribute;
         attribute = attribute->Next()) {
        // The loader's own attributes are none of the checked ones.
        if (TakeLoaderAttribute(*this, element, *attribute))
            continue;
        // The call stands left of the || on purpose: the other way round, short-circuiting would
        // skip the check of every attribute after the first integer limit.
        ownIntegerLimits = CheckKnownAttribute(element, *attribute) || ownIntegerLimits;
    }
    // ParseAddress hands an unreadable address "length" to the same throwing getter, so it is
    // tried here first, before any item is under construction.
    for (auto child = element.Begin(); !child.IsNull(); child.Next()) {
        if (!Util::NameIs(child.GetNode()->ValueStr(), "address"))
            continue;
        for (const TiXmlAttribute* attribute = child.GetNode()->FirstAttribute(); attribute;
             attribute = attribute->Next())
            if (Util::NameIs(attribute->NameTStr(), "length") && !IsIntegerText(attribute->Value()))
                child.GetIntAttribute("length");
    }
}

// The type must not be null, as it is dereferenced at once. Any type of the item's own is made
// before the item's constructor runs, so a refused length or scale throws with no item built.
CItem* MakeTypedItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
                     CItemType* type, const CItem::TemplateInstance* instance, const char* itemName,
                     const ItemElementAttributes& attributes)
{
    switch (KindOf(*type)) {
    case ItemKind::Integer:
        // The cast is sound because KindOf matched the exact class. Without limits of their own,
        // integer items share the registered type.
        if (attributes.ownIntegerLimits)
            type = MakeOwnIntegerType(element, static_cast<CIntegerItemType&>(*type), itemName);
        return new CIntegerItem(product, image, element, parent, type, instance);
    case ItemKind::Bool:
        // A boolean type on a "node" makes a folder that can be switched on or off as a whole; on
        // other elements it makes a plain boolean item.
        if (Util::NameIs(element.GetNode()->Value(), "node"))
            return new COptionalFolderItem(product, image, element, parent, type, instance);
        return new CBoolItem(product, image, element, parent, type, instance);
    case ItemKind::Enum:
        return new CEnumItem(product, image, element, parent, type, instance);
    case ItemKind::String:
        return new CStringItem(product, image, element, parent,
                               MakeOwnTextType<CStringItemType>(element, type, itemName, attributes), instance);
    case ItemKind::Zarscii:
        return new CZarsciiItem(product, image, element, parent,
                                MakeOwnTextType<CZarsciiItemType>(element, type, itemName, attributes), instance);
    case ItemKind::SaneAscii:
        return new CSaneAsciiItem(product, image, element, parent,
                                  MakeOwnTextType<CSaneAsciiItemType>(element, type, itemName, attributes), instance);
    case ItemKind::Binary:
        return new CBinaryItem(product, image, element, parent,
                               CheckedBinaryType(element, type, image, itemName, attributes), instance);
    case ItemKind::Filename:
        return new CFilenameItem(product, image, element, parent, type, instance);
    case ItemKind::Distance:
        return new CDistanceItem(product, image, element, parent, type, instance);
    case ItemKind::None:
        break;
    }
    // Reached only for ItemKind::None, since the other cases return. The parent may be null, and
    // its path is then left empty.
    ThrowAtElement(element, Util::String::Format("Type \"%s\" cannot be the type of item \"%s/%s\"",
                                          type->GetName().c_str(), parent ? parent->GetPath().c_str() : "",
                                          itemName));
}
