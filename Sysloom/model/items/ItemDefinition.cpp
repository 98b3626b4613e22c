/*
 * Turns an item's XML element into the item's flags, texts and addresses. ReadDefinition walks the
 * attributes first and the child elements second, and hands each "address" child to ParseAddress,
 * which adds the word or byte offset, the template instance's base and the bit number into one
 * byte position for AddAddress. Unusable offsets and bits go to Util::Error, while a malformed
 * boolean or length goes to the element's checked getter.
 */
#include "model/items/Item.h"

#include "foundation/Stream.h"

#include <climits>
#include <strings.h>

namespace {

// A boolean attribute's value; anything but "true", "false" or empty is left
// to the element's checked getter, which throws naming the element.
bool BooleanValue(const Util::XMLElement& element, const TiXmlAttribute& attribute)
{
    const char* value = attribute.Value();
    if (!*value || strcasecmp(value, "false") == 0)
        return false;
    if (strcasecmp(value, "true") == 0)
        return true;
    return element.GetBoolAttribute(attribute.Name());
}

bool TextToInt(const char* text, int& value)
{
    return text && Util::TryParseInt(text, value);
}

}  // namespace

void CItem::ReadDefinition(const Util::XMLElement& element, const TemplateInstance* instance)
{
    // One pass over the attributes and one over the children: files have
    // thousands of items.
    bool optional = false;
    // These three start from fixed defaults; visibleFlag, fcommand and description keep the value
    // they already had when their attribute is absent.
    internal = false;
    forceValidMax = false;
    writableFlag = true;
    for (const TiXmlAttribute* attribute = element.GetNode()->FirstAttribute(); attribute;
         attribute = attribute->Next()) {
        // By the first letter: most attributes ("name", "type") are none of these.
        const std::string& name = attribute->NameTStr();
        switch (name[0]) {
        case 'i':
            if (Util::NameIs(name, "internal"))
                internal = BooleanValue(element, *attribute);
            break;
        case 'f':
            if (Util::NameIs(name, "forcevalidmax"))
                forceValidMax = BooleanValue(element, *attribute);
            else if (Util::NameIs(name, "fcommand"))
                fcommand = attribute->Value();
            break;
        case 'v':
            if (Util::NameIs(name, "visible"))
                visibleFlag = BooleanValue(element, *attribute);
            break;
        case 'r':
            if (Util::NameIs(name, "readonly"))
                writableFlag = !BooleanValue(element, *attribute);
            break;
        case 'o':
            if (Util::NameIs(name, "optional"))
                optional = BooleanValue(element, *attribute);
            break;
        case 'd':
            if (Util::NameIs(name, "description"))
                description = attribute->Value();
            break;
        default:
            break;
        }
    }
    bool hasAddress = false;
    // Each "address" child is parsed, but a "presentif" or "mutableif" is taken only while none is
    // held, so the first one wins.
    for (auto child = element.Begin(); !child.IsNull(); child.Next()) {
        const std::string& name = child.GetNode()->ValueStr();
        if (Util::NameIs(name, "address")) {
            // Set before parsing, so an address that ParseAddress rejects is not reported as
            // missing as well.
            hasAddress = true;
            ParseAddress(child, instance);
        }
        else if (Util::NameIs(name, "or") || Util::NameIs(name, "and") || Util::NameIs(name, "value"))
            computed = true;
        else if (Util::NameIs(name, "presentif") && presence.IsNull())
            presence = child;
        else if (Util::NameIs(name, "mutableif") && mutability.IsNull())
            mutability = child;
    }

    const std::string& elementName = element.GetNode()->ValueStr();
    // A "node" needs an address only when it is optional; internal elements are exempt from the
    // check altogether.
    const bool needsAddress = Util::NameIs(elementName, "item") || (Util::NameIs(elementName, "node") && optional);
    if (!internal && needsAddress && !hasAddress)
        Util::Error("%s: \"address\" child element missing", GetPath().c_str());
}

void CItem::ParseAddress(const Util::XMLElement& element, const TemplateInstance* instance)
{
    const char* wordText = nullptr;
    const char* byteText = nullptr;
    const char* bitText = nullptr;
    const char* lengthText = nullptr;
    for (const TiXmlAttribute* attribute = element.GetNode()->FirstAttribute(); attribute;
         attribute = attribute->Next()) {
        const std::string& name = attribute->NameTStr();
        switch (name[0]) {
        case 'w':
            if (Util::NameIs(name, "word"))
                wordText = attribute->Value();
            break;
        case 'b':
            if (Util::NameIs(name, "byte"))
                byteText = attribute->Value();
            else if (Util::NameIs(name, "bit"))
                bitText = attribute->Value();
            break;
        case 'l':
            if (Util::NameIs(name, "length"))
                lengthText = attribute->Value();
            break;
        default:
            break;
        }
    }
    // When both offsets are given, "word" wins and "byte" is ignored.
    const bool inWords = wordText != nullptr;
    const char* offsetText = inWords ? wordText : byteText;
    if (!offsetText) {
        Util::Error("Missing word/byte attribute \"%s\"", GetPath().c_str());
        return;
    }
    int offset = 0;
    if (!TextToInt(offsetText, offset)) {
        Util::Error("Illegal Byte attribute \"%s\"", offsetText);
        return;
    }
    int bit = -1;
    // Back to -1 whatever the failed parse left in bit, so unreadable, absent and negative bits
    // all end in the same error below.
    if (bitText && !TextToInt(bitText, bit))
        bit = -1;
    if (bit < 0) {
        Util::Error("Illegal bit attribute \"%s\"", bitText ? bitText : "");
        return;
    }
    // The checked getter only for a value it refuses, for its message.
    int length = -1;
    if (lengthText && !TextToInt(lengthText, length))
        length = element.GetIntAttribute("length");

    // Worked out in 64 bits, because doubling a large word offset can exceed 32 bits before the
    // range check sees it. Bits above 7 carry into the byte: word 5 and bit 11 in an instance with
    // base 100 give 10 + 100 + 1 = byte 111, and the bit stored is 11 % 8 = 3.
    const int64_t byte = int64_t{offset} * (inWords ? 2 : 1) + (instance ? instance->base : 0) + bit / 8;
    if (byte < INT32_MIN || byte > INT32_MAX) {
        Util::Error("Illegal Byte attribute \"%s\"", offsetText);
        return;
    }
    // An absent or negative length is stored as 0.
    AddAddress({static_cast<int32_t>(byte), bit % 8, length < 0 ? 0 : length}, addressCount);
}
