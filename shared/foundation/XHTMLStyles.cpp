// Inline styles: parsing and writing the "style" attribute, merging styles,
// and the writer's style table and head settings.

#include "foundation/XHTML.h"

#include "foundation/Exception.h"

namespace Util::XHTML {
namespace {

constexpr char styleAttribute[] = "style";

// Without the attribute the style is empty, so merging it changes nothing.
Style OwnStyle(const Attributes& attributes)
{
    const auto found = attributes.find(styleAttribute);
    return found == attributes.end() ? Style() : Style::Parse(found->second);
}

Attributes WithStyle(const Attributes& attributes, const Style& style)
{
    Attributes result = attributes;
    // The old text is dropped first, so an empty style leaves no attribute rather than an outdated
    // one.
    result.erase(styleAttribute);
    if (const String text = style.ToString(); !text.empty())
        result[styleAttribute] = text;
    return result;
}

}  // namespace

// Cell::GetAlignment returns the addresses of Left, Right and Center, and Table::PrintRow compares
// addresses, so an equal copy would not be recognised.
const Style Style::Left("text-align", "left");
const Style Style::Right("text-align", "right");
const Style Style::Center("text-align", "center");
const Style Style::NoWrap("white-space", "nowrap");
const Style Style::Bold("font-weight", "bold");
const Style Style::Italic("font-style", "italic");

Style::Style(const String& property, const String& value)
{
    emplace(property, value);
}

Style Style::Parse(const String& text)
{
    Style style;
    if (text.empty())
        return style;
    for (const String& piece : text.Split(';')) {
        const Vector<String> parts = piece.Split(':');
        // A piece needs exactly one colon: "color:red" is kept, while a value with a colon of its
        // own gives three parts and is skipped.
        if (!Check(parts.size() == 2))
            continue;
        style[parts[0]] = parts[1];
    }
    return style;
}

String Style::ToString() const
{
    String text;
    for (const auto& [property, value] : *this) {
        if (!text.empty())
            text += ";";
        text += property + ":" + value;
    }
    return text;
}

String Style::Get(const String& property) const
{
    const auto found = find(property);
    return found == end() ? String() : found->second;
}

Attributes Style::GetAttributes() const
{
    return empty() ? Attributes::Empty() : Attributes(styleAttribute, ToString());
}

Style MergeStyles(const Style& first, const Style& second)
{
    Style merged = first;
    // On a clash the second style wins; properties found in only one of the two are kept.
    for (const auto& [property, value] : second)
        merged[property] = value;
    return merged;
}

// The given style overrides the element's own: "color:red" with color blue added becomes
// "color:blue".
Attributes AddStyle(const Attributes& attributes, const Style& style)
{
    return WithStyle(attributes, MergeStyles(OwnStyle(attributes), style));
}

// The merge order is the reverse of AddStyle's, so the element's own "color:red" survives a
// default of blue.
Attributes AddDefaultStyle(const Attributes& attributes, const Style& style)
{
    return WithStyle(attributes, MergeStyles(style, OwnStyle(attributes)));
}

void Writer::SetTitle(const String& text)
{
    Check(!headWritten);
    title = text;
}

void Writer::SetStyleSheetFile(const String& fileName)
{
    Check(!headWritten);
    styleSheetFile = fileName;
}

void Writer::SetStyle(const String& selector, const Style& style)
{
    Check(!headWritten);
    // The rule is extended, not replaced, which lets SetFontFamily and SetBackgroundColour both
    // write to "body" without losing each other's property.
    Style& rule = styles[selector];
    for (const auto& [property, value] : style)
        rule[property] = value;
}

void Writer::RemoveStyle(const String& selector)
{
    Check(!headWritten);
    // The whole rule goes: removing "body" drops font and background together.
    styles.erase(selector);
}

void Writer::SetFontFamily(const String& fontName)
{
    SetStyle("body", Style("font-family", fontName));
}

void Writer::SetBackgroundColour(const String& colour)
{
    SetStyle("body", Style("background-color", colour));
}

}  // namespace Util::XHTML
