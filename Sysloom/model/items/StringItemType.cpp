/*
 * Checks text values and builds the type objects that do so, from a specification keyword and an
 * optional "maxlength" attribute. The base class holds the length limit and the helper that tests
 * it; the derived kinds replace the character check or fix the limit. A check returns false at the
 * first problem, and callers may pass a null error to get the answer alone. Types are copied
 * through Clone, which keeps the dynamic class.
 */
#include "model/items/StringItemType.h"

#include "model/items/Zarscii.h"

#include <typeinfo>

CStringItemType::CStringItemType(const char* name, int32_t maxLength) : CItemType(name), maxLength(maxLength) {}

bool CStringItemType::IsShortEnough(const Util::String& text, Util::String* error) const
{
    // A negative limit counts as 0, so just the empty string fits; cast directly, -1 would become
    // a huge unsigned limit.
    if (text.size() <= static_cast<std::size_t>(maxLength < 0 ? 0 : maxLength))
        return true;
    if (error)
        error->AssignFormat("The string exceeds the maximum length of %d characters", maxLength);
    return false;
}

bool CStringItemType::IsValidText(const Util::String& text, Util::String* error) const
{
    return IsShortEnough(text, error);
}

bool CStringItemType::IsEqual(const CItemType& other) const
{
    // The typeid test makes the cast valid, and keeps a packed type from equalling a plain one of
    // the same length.
    return typeid(other) == typeid(*this) &&
           static_cast<const CStringItemType&>(other).maxLength == maxLength;
}

ItemEditorDescription CStringItemType::DescribeEditor(bool checkBox) const
{
    ItemEditorDescription description;
    description.kind = ItemEditorKind::Text;
    // Points at this object, not at a clone, so the description must not outlive the type.
    description.type = this;
    description.checkBox = checkBox;
    description.maxLength = maxLength;
    return description;
}

CItemType* CStringItemType::Clone() const
{
    return new CStringItemType(*this);
}

bool CZarsciiItemType::IsValidText(const Util::String& text, Util::String* error) const
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The first character outside the alphabet ends the scan: "A10" fails at position 2,
        // counted from 0, as there is no zero digit.
        if (Zarscii::IndexOf(text[i]) < 0) {
            if (error)
                error->AssignFormat("The string contains an illegal character '%c' at position %d", text[i],
                                    static_cast<int>(i));
            return false;
        }
    }
    return true;
}

CItemType* CZarsciiItemType::Clone() const
{
    return new CZarsciiItemType(*this);
}

bool CSaneAsciiItemType::IsValidText(const Util::String& text, Util::String* error) const
{
    if (!IsShortEnough(text, nullptr))
        return false;
    for (const char ch : text) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte > 0x7E) {
            if (error)
                *error = "The string contains illegal characters";
            return false;
        }
    }
    return true;
}

CItemType* CSaneAsciiItemType::Clone() const
{
    return new CSaneAsciiItemType(*this);
}

CFilenameItemType::CFilenameItemType(const char* name, const Util::String& extra)
    : CStringItemType(name, 256), extra(extra)
{
}

CItemType* CFilenameItemType::Clone() const
{
    return new CFilenameItemType(*this);
}

CItemType* CStringItemType::FromSpecification(std::string_view keyword, const Util::XMLElement& element,
                                              const char* name)
{
    // GetIntAttribute gives 0 for an absent attribute, which would admit empty text alone, so
    // absence is tested first.
    const int32_t maxLength = element.GetAttribute("maxlength") ? element.GetIntAttribute("maxlength") : kUnlimited;
    if (keyword == "zarscii")
        return new CZarsciiItemType(name, maxLength);
    if (keyword == "saneascii")
        return new CSaneAsciiItemType(name, maxLength);
    return new CStringItemType(name, maxLength);
}
