/*
 * Writes the options as XML elements named after them and reads them back. Reading a parent clears
 * the counts, hands each child to the option of its name, and validates the whole set at the end.
 * The options convert their own values; the code here decides which are written and which elements
 * are accepted, and ties errors to an element.
 */
#include "foundation/Options.h"

#include "foundation/FileName.h"
#include "foundation/Stream.h"
#include "foundation/XHTML.h"

namespace Util {
namespace {

bool MayHoldChildren(const Option& option)
{
    return dynamic_cast<const CallbackOption*>(&option) || dynamic_cast<const NullOption*>(&option);
}

String DocumentFolder(const XMLElement& element)
{
    const FileName file = element.GetFileName();
    if (element.IsNull() || file == "<no file>")
        return ".";
    const FileName folder = file.GetFullPath().GetDirectory();
    return folder.empty() ? String(".") : String(folder);
}

}  // namespace

void Options::WriteXml(XHTML::Writer& writer, const char* comment, bool force) const
{
    if (comment && *comment)
        writer.WriteComment(comment);
    for (const auto& [name, option] : options) {
        bool writable = true;
        // With a pair (a, b), a is left out when it is at its default and b is not. Both at their
        // defaults does not hold a back, and force has no say in this choice, as it is only passed
        // on to the option.
        for (const auto& [first, second] : precludes) {
            if (first != name)
                continue;
            const Option* other = Find(second);
            if (!Check(other != nullptr))
                continue;
            const bool thisSet = !option->IsDefault(), otherSet = !other->IsDefault();
            if (thisSet && otherSet)
                Check(false);
            else if (!thisSet && otherSet)
                writable = false;
            // Both at their defaults: this option is written.
        }
        if (writable)
            option->WriteXml(name.c_str(), writer, nullptr, force);
    }
}

void Options::ReadXml(const XMLElement& parent, bool ignoreUnknown, bool reset)
{
    // Counts start afresh for each parent, even without reset; the values then stay as a base for
    // the elements to change.
    ClearCounts();
    if (reset)
        ResetAll();
    // The folder object lasts until the method returns, so it covers the children's reading and
    // Validate as well.
    PushDir atDocument(DocumentFolder(parent));
    for (XMLElement::Iterator child = parent.Begin(); !child.IsNull(); ++child) {
        Option* option = Find(child.GetName());
        if (!option) {
            if (ignoreUnknown)
                continue;
            throw Exception(child,
                            String::Format("Unrecognized element: expected one of {%s}.", GetNames().c_str()).c_str());
        }
        option->ReadXml(child);
        if (!ignoreUnknown && !MayHoldChildren(*option) && !child.GetChild(0).IsNull())
            throw Exception(child, String::Format("Unexpected child of <%s>.", child.GetName().c_str()).c_str());
        if (IsDebuggerAttached()) {
            GetTraceStream().Printf("parse option[%s] values={%s} value=%s default=%s specified=%s\n",
                                    child.GetName().c_str(), option->valueName.c_str(),
                                    option->GetValueText().c_str(), option->GetDefaultText().c_str(),
                                    option->count != 0 ? "yes" : "no");
        }
    }
    try {
        // Validate knows no element, so its message is thrown again with the parent as the place
        // of the error.
        Validate();
    } catch (const Exception& error) {
        throw Exception(parent, error.what());
    }
}

void Options::ReadElement(const XMLElement& element)
{
    // Unlike ReadXml, this neither clears counts, resets values nor validates the set.
    Option* option = Find(element.GetName());
    if (!option)
        ThrowUnrecognized(element.GetName());
    option->ReadXml(element);
}

}  // namespace Util
