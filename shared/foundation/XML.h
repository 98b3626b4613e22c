#pragma once

// Reading XML. A Util::XMLDoc parses a file, a stream or a text with TinyXML and
// owns the tree; Util::XMLElement is a small read-only handle on one element of
// it. Only elements count anywhere here: text, comments and declarations are
// skipped by position, search and iteration.
//
// Text is Latin-1 inside the program: a document declared ISO-8859-1 (as the
// program writes them) is read byte for byte; a UTF-8 document (declared so, or
// undeclared) is converted to Latin-1 first. Character references and "&nbsp;"
// give the Latin-1 character.

#include "foundation/FileName.h"
#include "foundation/String.h"
#include "foundation/Vector.h"

#include <map>
#include <memory>

#include <tinyxml.h>

namespace Util {

class Stream;
class XMLDoc;

class XMLElement {
public:
    class Iterator;

    // The walk's callback: true to go on (see Walk for the flags).
    using WalkCallback = bool (*)(const XMLElement& element, void* userData);

    enum WalkFlags : unsigned {
        WALK_POST_ORDER = 0x01,      // visit an element after its children
        WALK_STOP_ON_FALSE = 0x02,
        WALK_STOP_ON_TRUE = 0x04,
        WALK_PRUNE_ON_FALSE = 0x08,  // a false visit skips the element's children
        WALK_SKIP_SELF = 0x10,       // only the descendants of the start element
    };

    XMLElement() = default;
    XMLElement(const TiXmlElement* node, const XMLDoc* doc) : node(node), doc(doc) {}
    XMLElement(const XMLElement&) = default;
    XMLElement& operator=(const XMLElement&) = default;
    virtual ~XMLElement() = default;

    bool IsNull() const { return node == nullptr; }
    // "<NULL>" for the null element.
    String GetName() const;
    // The owning document's file name; "<no file>" without one (a parsed text).
    FileName GetFileName() const;
    // Where the element starts in the source, counted from 1 (a tab counts 4 columns).
    int GetLine() const;
    int GetColumn() const;

    XMLElement GetChild(int n) const;
    XMLElement FindChild(const char* name) const;
    XMLElement FindChild(const char* name, const char* attribute, const char* value) const;

    Iterator Begin() const;
    Iterator Children(const char* name) const;
    Iterator End() const;

    // The element's own text pieces, each trimmed, joined with nothing between them.
    String GetText() const;
    // The attribute's text, or null when it is absent.
    const char* GetAttribute(const char* name) const;
    // 0 when absent; throws with the element's location when not an integer.
    int GetIntAttribute(const char* name) const;
    // false when absent, empty or "false"; true for "true" (any case); else throws.
    bool GetBoolAttribute(const char* name) const;
    std::map<String, String> GetAttributes() const;

    bool Walk(WalkCallback callback, void* userData, unsigned flags) const;

    // The parser's element, for reading what the handle does not offer.
    const TiXmlElement* GetNode() const { return node; }

    bool operator==(const XMLElement& other) const { return node == other.node; }

protected:
    const TiXmlElement* node = nullptr;
    const XMLDoc* doc = nullptr;
};

// Stands on one child element; Next moves on to the following sibling element
// (of the filter name, when one is set) and past the last one to the end.
class XMLElement::Iterator : public XMLElement {
public:
    Iterator() = default;
    Iterator(const XMLElement& element, const String& name) : XMLElement(element), name(name) {}

    void Next();
    Iterator& operator++()
    {
        Next();
        return *this;
    }
    const XMLElement& operator*() const { return *this; }

private:
    String name;
};

class XMLDoc {
public:
    XMLDoc();
    virtual ~XMLDoc();
    XMLDoc(const XMLDoc&) = delete;
    XMLDoc& operator=(const XMLDoc&) = delete;

    // Load a file; throws Util::Exception on any failure (the file's open error,
    // "Failed to load <name> at line L col C.\n<reason>", more than one or no
    // document element).
    void Load(const String& path);
    // Load the whole rest of a stream; the document's name is the stream's name.
    void Load(Stream& stream);
    // Parse a fragment held in memory; the name stays empty.
    void Parse(const String& text);

    XMLElement GetRoot() const;
    FileName GetFileName() const { return name; }
    bool Walk(XMLElement::WalkCallback callback, void* userData, unsigned flags) const;
    // Every element of exactly that name, in document order.
    Vector<XMLElement> FindAll(const char* elementName) const;

private:
    void ParseText(const String& text, const String& sourceName);

    FileName name;
    std::unique_ptr<TiXmlDocument> document;
};

}  // namespace Util
