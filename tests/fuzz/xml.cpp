// The XML reader: any bytes make a document or a Util::Exception, and every
// element of a document, its text and its attributes, can be read back.

#include "FuzzInput.h"
#include "foundation/Exception.h"
#include "foundation/XML.h"

namespace XmlFuzz {

int TestOneInput(const std::uint8_t* data, std::size_t size)
{
    Util::XMLDoc document;
    try {
        document.Parse(FuzzInput::Text(data, size));
    } catch (const Util::Exception&) {
        return 0;
    }
    document.Walk(
        [](const Util::XMLElement& element, void*) {
            (void)element.GetText();
            (void)element.GetLine();
            for (const auto& [name, value] : element.GetAttributes()) {
                try {
                    (void)element.GetIntAttribute(name.c_str());
                } catch (const Util::Exception&) {
                }
                try {
                    (void)element.GetBoolAttribute(name.c_str());
                } catch (const Util::Exception&) {
                }
            }
            return true;
        },
        nullptr, 0);
    return 0;
}

}  // namespace XmlFuzz
