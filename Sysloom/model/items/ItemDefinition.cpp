#include "model/items/Item.h"

#include "foundation/Stream.h"

#include <climits>

namespace {

bool HasChild(const Util::XMLElement& element, const char* name)
{
    return !element.FindChild(name).IsNull();
}

bool TextToInt(const char* text, int& value)
{
    return text && Util::String(text).ToInt(value);
}

}  // namespace

void CItem::ReadDefinition(const Util::XMLElement& element, const TemplateInstance* instance)
{
    internal = element.GetBoolAttribute("internal");
    computed = HasChild(element, "or") || HasChild(element, "and") || HasChild(element, "value");
    forceValidMax = element.GetBoolAttribute("forcevalidmax");
    if (element.GetAttribute("visible"))
        visibleFlag = element.GetBoolAttribute("visible");
    writableFlag = !element.GetBoolAttribute("readonly");
    description = element.GetAttribute("description");
    fcommand = element.GetAttribute("fcommand");
    presence = element.FindChild("presentif");
    mutability = element.FindChild("mutableif");

    const bool needsAddress = element.GetName() == "item" ||
                              (element.GetName() == "node" && element.GetBoolAttribute("optional"));
    if (!internal && needsAddress && !HasChild(element, "address"))
        Util::Error("%s: \"address\" child element missing", GetPath().c_str());
    for (auto address = element.Children("address"); !address.IsNull(); address.Next())
        ParseAddress(address, instance);
}

void CItem::ParseAddress(const Util::XMLElement& element, const TemplateInstance* instance)
{
    const bool inWords = element.GetAttribute("word") != nullptr;
    const char* offsetText = inWords ? element.GetAttribute("word") : element.GetAttribute("byte");
    if (!offsetText) {
        Util::Error("Missing word/byte attribute \"%s\"", GetPath().c_str());
        return;
    }
    int offset = 0;
    if (!TextToInt(offsetText, offset)) {
        Util::Error("Illegal Byte attribute \"%s\"", offsetText);
        return;
    }
    const char* bitText = element.GetAttribute("bit");
    int bit = -1;
    if (bitText && !TextToInt(bitText, bit))
        bit = -1;
    if (bit < 0) {
        Util::Error("Illegal bit attribute \"%s\"", bitText ? bitText : "");
        return;
    }
    const int length = element.GetAttribute("length") ? element.GetIntAttribute("length") : -1;

    const int64_t byte = int64_t{offset} * (inWords ? 2 : 1) + (instance ? instance->base : 0) + bit / 8;
    if (byte < INT32_MIN || byte > INT32_MAX) {
        Util::Error("Illegal Byte attribute \"%s\"", offsetText);
        return;
    }
    AddAddress({static_cast<int32_t>(byte), bit % 8, length < 0 ? 0 : length}, addressCount);
}
