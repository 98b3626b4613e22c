// Reports about an element of a loaded XML document, naming its file and place.

#include "foundation/Stream.h"

#include "foundation/XML.h"

namespace Util {
namespace {

String ElementReport(const XMLElement& element, const char* text)
{
    return String::Format("[%s line %d column %d] <%s>: %s", element.GetFileName().c_str(), element.GetLine(),
                          element.GetColumn(), element.GetName().c_str(), text ? text : "");
}

String Formatted(const char* format, va_list arguments)
{
    String text;
    text.AssignFormatV(format, arguments);
    return text;
}

}  // namespace

void Stream::ReportInfo(const char* text)
{
    Report(text, LEVEL_INFO);
}

void Stream::ReportXmlError(const XMLElement& element, const char* text)
{
    Report(ElementReport(element, text).c_str(), LEVEL_ERROR);
}

void Stream::ReportXmlWarning(const XMLElement& element, const char* text)
{
    Report(ElementReport(element, text).c_str(), LEVEL_WARNING);
}

void Stream::ReportXmlInfo(const XMLElement& element, const char* text)
{
    Report(ElementReport(element, text).c_str(), LEVEL_INFO);
}

// A macro because va_start must run in the variadic function itself. It expands to several
// statements and expects parameters named element and format, so it has to be the whole body of
// its function. The formatted String is a temporary that lives until the call returns, which keeps
// its c_str() valid during the report.
#define ORVANE_FORMATTED_REPORT(call)            \
    va_list arguments;                            \
    va_start(arguments, format);                  \
    EndArguments end(arguments);                  \
    call(element, Formatted(format, arguments).c_str())

void Stream::ReportXmlErrorF(const XMLElement& element, const char* format, ...)
{
    ORVANE_FORMATTED_REPORT(ReportXmlError);
}

void Stream::ReportXmlWarningF(const XMLElement& element, const char* format, ...)
{
    ORVANE_FORMATTED_REPORT(ReportXmlWarning);
}

void Stream::ReportXmlInfoF(const XMLElement& element, const char* format, ...)
{
    ORVANE_FORMATTED_REPORT(ReportXmlInfo);
}

// The free functions look up the current stream at each call, so the same call can report to
// different streams over time.
void ReportInfo(const char* text)
{
    GetCurrentStream().ReportInfo(text);
}

void ReportXmlError(const XMLElement& element, const char* text)
{
    GetCurrentStream().ReportXmlError(element, text);
}

void ReportXmlWarning(const XMLElement& element, const char* text)
{
    GetCurrentStream().ReportXmlWarning(element, text);
}

void ReportXmlInfo(const XMLElement& element, const char* text)
{
    GetCurrentStream().ReportXmlInfo(element, text);
}

// A variadic argument list cannot be passed on to another variadic function, so the text is
// formatted here and given to the plain ReportXmlError member.
void ReportXmlErrorF(const XMLElement& element, const char* format, ...)
{
    ORVANE_FORMATTED_REPORT(GetCurrentStream().ReportXmlError);
}

void ReportXmlWarningF(const XMLElement& element, const char* format, ...)
{
    ORVANE_FORMATTED_REPORT(GetCurrentStream().ReportXmlWarning);
}

void ReportXmlInfoF(const XMLElement& element, const char* format, ...)
{
    ORVANE_FORMATTED_REPORT(GetCurrentStream().ReportXmlInfo);
}

#undef ORVANE_FORMATTED_REPORT

}  // namespace Util
