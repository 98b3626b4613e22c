// The elements and attributes of a document file this version does not
// read: a newer version's additions, which a save here would not keep.

#include "document/DocumentParts.h"

#include "foundation/XML.h"

#include <initializer_list>
#include <string_view>

namespace {

using Names = std::initializer_list<std::string_view>;

// What an element may hold: its attributes and its child elements.
struct Known {
    std::string_view element;
    Names attributes;
    Names children;
};

// Sources, products and controllers are written alike.
const Names kProductAttributes = {"Pexil", "id", "int", "intname", "name", "type", "x", "xfine", "y", "yfine"};
const Names kProductChildren = {"connector", "card"};

const Known kKnown[] = {
    {"document", {"configversion", "schema"}, {"source", "product", "controller", "speaker", "connections", "State",
                                               "Settings", "tulme"}},
    {"source", kProductAttributes, kProductChildren},
    {"product", kProductAttributes, kProductChildren},
    {"controller", kProductAttributes, kProductChildren},
    {"card", {"instance", "name"}, {"connector"}},
    {"connector", {"flags", "id", "input", "kind", "name", "output"}, {}},
    {"speaker", {"S9624", "angle", "channel", "dsp", "id", "large", "master", "pos", "style", "type"}, {}},
    {"connections", {}, {"connection"}},
    {"connection", {"from", "multichannel", "to"}, {}},
    {"State", {}, {"LastPage"}},
    // Earlier writers gave the page a "value" attribute.
    {"LastPage", {"value"}, {}},
    {"tulme", {}, {"profile", "measurement"}},
    {"profile", {"TRT60", "layout", "name"}, {"filter"}},
    {"filter", {"Fc", "Fe", "Fp", "Fr", "G", "RT60", "TRT60", "channels"}, {}},
    {"measurement", {"name"}, {"layout"}},
    {"layout", {"index"}, {"output"}},
    {"output", {"Fs", "SNR", "channel", "path", "power"}, {}},
    // The stored settings: a node for each product and each folder, an item
    // for each value.
    {"Settings", {}, {"node"}},
    {"node", {"id", "name"}, {"node", "item"}},
    {"item", {"name"}, {}},
};

const Known* KnownFor(std::string_view name)
{
    for (const Known& known : kKnown)
        if (known.element == name)
            return &known;
    return nullptr;
}

bool Holds(Names names, std::string_view name)
{
    for (std::string_view known : names)
        if (known == name)
            return true;
    return false;
}

void Walk(const Util::XMLElement& element, const Known& known, std::vector<Util::String>& found)
{
    for (const auto& [name, value] : element.GetAttributes())
        if (!Holds(known.attributes, name))
            found.push_back(Util::String::Format("The attribute \"%s\" of <%s> at line %d", name.c_str(),
                                                 Util::String(known.element).c_str(), element.GetLine()));
    for (auto child = element.Begin(); child != element.End(); ++child) {
        const Util::String name = child.GetName();
        const Known* inner = Holds(known.children, name) ? KnownFor(name) : nullptr;
        if (inner)
            Walk(child, *inner, found);
        else if (!Holds(known.children, name))
            found.push_back(Util::String::Format("The element <%s> in <%s> at line %d", name.c_str(),
                                                 Util::String(known.element).c_str(), child.GetLine()));
    }
}

}  // namespace

std::vector<Util::String> UnknownParts(const Util::XMLElement& root)
{
    std::vector<Util::String> found;
    Walk(root, kKnown[0], found);
    return found;
}
