/*
 * Measures a document text against the bounds in force, its size first and its XML parts second. A
 * narrowing object swaps those bounds and puts the earlier ones back when it ends, so nested ones
 * must end in reverse order.
 */
#include "document/DocumentBounds.h"

namespace {

DocumentBounds inForce;

}  // namespace

Util::String DocumentBounds::Refusal(std::string_view text, std::uint64_t largest) const
{
    // A caller can only tighten the bound: with 64 MB in force, both 0 and 100 MB become 64 MB.
    if (largest == 0 || largest > maxBytes)
        largest = maxBytes;
    if (text.size() > largest)
        return Util::String::Format("The document would be larger than %s.", Platform::SizeText(largest).c_str());
    const Util::XmlLimitBreach breach = Util::FindXmlLimitBreach(text.data(), {}, xml);
    return breach.offset == std::string_view::npos ? Util::String() : breach.reason;
}

Util::String DocumentBounds::Refusal(Util::Buffer& text, std::uint64_t largest) const
{
    text.push_back(0);
    Util::String refusal = Refusal({reinterpret_cast<const char*>(text.data()), text.size() - 1}, largest);
    text.pop_back();
    return refusal;
}

const DocumentBounds& DocumentBounds::Current()
{
    return inForce;
}

NarrowedDocumentBounds::NarrowedDocumentBounds(const DocumentBounds& bounds) : before(inForce)
{
    inForce = bounds;
}

NarrowedDocumentBounds::~NarrowedDocumentBounds()
{
    inForce = before;
}
