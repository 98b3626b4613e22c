// Include expansion: "include" elements replaced by content from other files or
// from named fragments, with parameters substituted, in the TinyXML tree itself.

#include "foundation/XML.h"

#include "foundation/Exception.h"

#include <memory>
#include <vector>

#include <strings.h>

namespace Util {
namespace {

// Deeper includes are taken for a cycle that the chains could not see.
constexpr int maxIncludeDepth = 64;

bool IsNamed(const TiXmlNode* node, const char* name)
{
    return strcasecmp(node->Value(), name) == 0;
}

// The keys are replaced one after another in the map's order, so what one key puts in is searched
// for the later ones: with {a} standing for "{b}" and {b} for "1", the text "{a}" ends as "1".
String Substitute(String text, const std::map<String, String>& parameters)
{
    for (const auto& [key, value] : parameters)
        text.ReplaceAll(key.c_str(), value.c_str());
    return text;
}

// Carries one search through Walk's untyped userData; found points at the caller's vector, which
// must outlive the walk.
struct FindByAttribute {
    const char* attribute;
    const char* value;
    Vector<XMLElement>* found;
};

bool MatchAttribute(const XMLElement& element, void* userData)
{
    auto& search = *static_cast<FindByAttribute*>(userData);
    const char* value = element.GetAttribute(search.attribute);
    const bool match = value && search.value && String(value) == search.value;
    if (match)
        search.found->push_back(element);
    // Ends a walk given WALK_STOP_ON_TRUE at its first match; FindAllByAttribute passes 0 to
    // gather every match.
    return match;
}

}  // namespace

Vector<XMLElement> XMLDoc::FindAllByAttribute(const char* attribute, const char* value) const
{
    Vector<XMLElement> found;
    FindByAttribute search{attribute, value, &found};
    Walk(MatchAttribute, &search, 0);
    return found;
}

XMLElement XMLDoc::FindFirstByAttribute(const char* attribute, const char* value) const
{
    Vector<XMLElement> found;
    FindByAttribute search{attribute, value, &found};
    Walk(MatchAttribute, &search, XMLElement::WALK_STOP_ON_TRUE);
    return found.empty() ? XMLElement() : found.front();
}

void XMLDoc::ExpandIncludes()
{
    // Expansion changes the tree, so its elements no longer pair by position with the start tags
    // of the text; with source empty, SourceContentOf returns nothing.
    source.clear();
    sourceContents.reset();
    PushDir folder(name.GetDirectory());
    IncludeContext context;
    if (TiXmlElement* root = document->RootElement())
        ExpandNode(root, context);
    for (const String& fragment : context.fragments) {
        // Searches afresh each turn, as several elements may share the name and RemoveChild
        // deletes a node with all inside it, which a list gathered beforehand could still point
        // to. The root is never removed: the loop ends when the search comes to it.
        for (;;) {
            const XMLElement element = FindFirstByAttribute("name", fragment.c_str());
            TiXmlNode* node = const_cast<TiXmlElement*>(element.GetNode());
            if (!node || node == document->RootElement() || !node->Parent())
                break;
            node->Parent()->RemoveChild(node);
        }
    }
}

void XMLDoc::ExpandNode(TiXmlNode* node, IncludeContext& context)
{
    if (TiXmlText* text = node->ToText()) {
        text->SetValue(Substitute(text->Value(), context.parameters).c_str());
        return;
    }
    TiXmlElement* element = node->ToElement();
    if (!element)
        return;
    // Comes before the include test, so that an include's own href and parameters can use the
    // parameters of the include around it.
    for (TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next())
        attribute->SetValue(Substitute(attribute->Value(), context.parameters).c_str());
    if (IsNamed(element, "include")) {
        ExpandInclude(element, context);
        return;
    }
    for (TiXmlNode* child = element->FirstChild(); child;) {
        // Taken first, as ExpandInclude deletes the include it replaces. The copies go in before
        // that include and are expanded there, so this loop does not meet them again.
        TiXmlNode* next = child->NextSibling();
        ExpandNode(child, context);
        child = next;
    }
}

void XMLDoc::ExpandInclude(TiXmlElement* include, IncludeContext& context)
{
    auto fail = [&](const String& text) { throw Exception(XMLElement(include, this), text.c_str()); };

    // A copy, so that parameters, chains and depth reach what this include brings in but not its
    // siblings.
    IncludeContext inner = context;
    inner.fragments.clear();
    ++inner.depth;
    FileName file;
    String fragment;
    for (const TiXmlAttribute* attribute = include->FirstAttribute(); attribute; attribute = attribute->Next()) {
        if (strcasecmp(attribute->Name(), "href") != 0) {
            // size="3" on the include makes "{size}" stand for "3" inside it, hiding an outer
            // parameter of the same name; other outer ones stay in force.
            inner.parameters[String::Format("{%s}", attribute->Name())] = attribute->Value();
            continue;
        }
        const String href = attribute->Value();
        // "a.xml#b" gives file a.xml and fragment b, "a.xml" the whole file, and "#b" a fragment
        // of this document.
        const std::size_t hash = href.find('#');
        const String filePart = hash == String::npos ? href : String(href.substr(0, hash));
        fragment = hash == String::npos ? String() : String(href.substr(hash + 1));
        file = filePart.empty() ? FileName() : FileName(filePart).GetFullPath();
        if (!file.empty()) {
            if (context.files.ContainsFile(file))
                fail(String::Format("Circular inclusion of \"%s\".", file.c_str()));
            inner.files.push_back(file);
        }
    }

    // Owns the tree that sources points into for another file, so it must live until the children
    // are cloned.
    XMLDoc loaded;
    XMLDoc* source = this;
    if (!file.empty()) {
        loaded.Load(file);
        source = &loaded;
    } else if (fragment.empty()) {
        fail("The 'href' attribute must be specified.");
    } else {
        if (inner.fragmentChain.Find(fragment) >= 0)
            fail(String::Format("Circular inclusion of \"#%s\".", fragment.c_str()));
        inner.fragmentChain.push_back(fragment);
        // Noted in the caller's context, not in inner: ExpandIncludes deletes the named
        // definitions only after the whole walk, as later includes may need them.
        if (context.fragments.Find(fragment) < 0)
            context.fragments.push_back(fragment);
    }
    if (inner.depth > maxIncludeDepth)
        fail(String::Format("Circular inclusion of \"%s#%s\".", file.c_str(), fragment.c_str()));

    Vector<XMLElement> sources;
    if (!fragment.empty()) {
        sources = source->FindAllByAttribute("name", fragment.c_str());
        if (sources.empty())
            fail(String::Format("Could not find element with name \"%s\".", fragment.c_str()));
    } else {
        sources.push_back(source->GetRoot());
    }

    String label = fragment.empty() ? String(file) : String::Format("%s#%s", file.c_str(), fragment.c_str());
    TiXmlNode* parent = include->Parent();
    const std::size_t count = sources.size();
    for (std::size_t k = 0; k < count; ++k) {
        auto* sourceElement = const_cast<TiXmlElement*>(sources[k].GetNode());
        // Another file's element is expanded in its own tree before cloning. One of this document
        // is left as it is and its inserted copies are expanded instead, so that the next include
        // of it can substitute other parameters.
        if (source != this)
            source->ExpandNode(sourceElement, inner);
        const String part = count > 1 ? String::Format(" [fragment %zu of %zu]", k + 1, count) : String();
        parent->InsertBeforeChild(include, TiXmlComment(("start " + label + part).c_str()));
        // Copied first: the fragment may hold the include itself.
        std::vector<std::unique_ptr<TiXmlNode>> copies;
        for (const TiXmlNode* child = sourceElement->FirstChild(); child; child = child->NextSibling())
            copies.emplace_back(child->Clone());
        for (const auto& copy : copies) {
            TiXmlNode* inserted = parent->InsertBeforeChild(include, *copy);
            if (source == this && inserted)
                ExpandNode(inserted, inner);
        }
        parent->InsertBeforeChild(include, TiXmlComment(("end " + label + part).c_str()));
    }
    // Last, as the include marks the place for every insertion above and is the element that fail
    // reports.
    parent->RemoveChild(include);
}

}  // namespace Util
