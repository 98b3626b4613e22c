/*
 * Holds the option kinds that deal with paths and callbacks, and the helpers that the option
 * templates in the header call to throw errors and write elements. A path goes through
 * ExpandVariables and is then made absolute before it is stored. A callback option stores no value
 * of its own: it counts the occurrence, then passes the text on.
 */
#include "foundation/Options.h"

#include "foundation/FileName.h"
#include "foundation/XHTML.h"

#include <cstdlib>

namespace Util {

void ThrowNoMatch(const String& text, const String& legalNames)
{
    throw Exception(
        String::Format("\"%s\" does not match any of the legal values {%s}", text.c_str(), legalNames.c_str()).c_str());
}

// The format receives text first and bound second; a format with a single %s uses only the text.
void ThrowNumeric(const char* format, const String& text, const String& bound)
{
    throw Exception(String::Format(format, text.c_str(), bound.c_str()).c_str());
}

void WriteElementAndComment(const char* elementName, XHTML::Writer& writer, const String& text, const char* comment)
{
    writer.WriteElement(elementName, text.c_str());
    if (comment && *comment)
        writer.WriteComment(comment);
}

String FileNameOption::ExpandVariables(const String& text)
{
    // %NAME% from the environment; a name that is not set stays as it is.
    String expanded;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('%', at);
        const std::size_t close = open == String::npos ? String::npos : text.find('%', open + 1);
        // Fewer than two "%" are left, so the rest is copied as it stands.
        if (close == String::npos) {
            expanded += text.substr(at);
            break;
        }
        expanded += text.substr(at, open - at);
        const String name = text.substr(open + 1, close - open - 1);
        if (const char* value = name.empty() ? nullptr : std::getenv(name.c_str())) {
            expanded += value;
            at = close + 1;
        } else {
            expanded += text.substr(open, close - open);
            // The closing "%" is left in place because it may open the next pair: in "%A%B%" with
            // A unset and B set to "x", B still expands and the result is "%Ax".
            at = close;
        }
    }
    // Pairs of "%" that are left (names that were not set) go with what they
    // enclose; a lone "%" stays.
    for (;;) {
        const std::size_t open = expanded.find('%');
        const std::size_t close = open == String::npos ? String::npos : expanded.find('%', open + 1);
        if (close == String::npos)
            break;
        // Each pass removes two "%", so the loop ends: "a%NONE%b" becomes "ab". Text inserted from
        // the environment is scanned too.
        expanded.erase(open, close - open + 1);
    }
    return expanded;
}

void FileNameOption::Set(const String& name, const String& value)
{
    Option::Set(name, value);
    *variable = value;
    // Text that expands to nothing, such as "%NONE%" with NONE unset, stays empty and is not
    // turned into a path.
    const String expanded = ExpandVariables(value);
    *variable = expanded.empty() ? expanded : String(FileName(expanded).GetFullPath());
}

void FileNameOption::WriteXml(const char* elementName, XHTML::Writer& writer, const char* comment, bool force) const
{
    if (!force && IsDefault())
        return;
    {
        // The inner block ends the Element object before the comment is written.
        XHTML::Element element(writer, elementName);
        writer.WriteRelativeName(FileName(*variable));
    }
    if (comment && *comment)
        writer.WriteComment(comment);
}

void CallbackOption::ReadXml(const XMLElement& element)
{
    source = element;
    // The qualified call only counts. Going through the virtual Set would run the callback with an
    // empty element instead of this one.
    Option::Set(element.GetName(), element.GetText());
    if (callback)
        callback(element.GetText(), element);
}

void CallbackOption::Set(const String& name, const String& value)
{
    Option::Set(name, value);
    if (callback)
        callback(value, XMLElement());
}

}  // namespace Util
