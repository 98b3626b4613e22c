#pragma once

// Stand-in for the foundation's XML reading classes until they land; it keeps
// their names and only what the items use. Delete it when "foundation" has them.

#include "foundation/String.h"

#include <memory>

class TiXmlDocument;
class TiXmlElement;

namespace Util {

class XMLDoc;

class XMLElement {
public:
    class Iterator;

    XMLElement() = default;
    XMLElement(TiXmlElement* node, const XMLDoc* doc) : node(node), doc(doc) {}
    virtual ~XMLElement() = default;

    bool IsNull() const { return node == nullptr; }
    String GetName() const;
    XMLElement GetChild(int n) const;
    XMLElement FindChild(const char* name) const;
    Iterator Begin() const;
    Iterator Children(const char* name) const;
    Iterator End() const;
    String GetText() const;
    int GetIntAttribute(const char* name) const;
    bool GetBoolAttribute(const char* name) const;

    // The attribute's text, or null when the element has no such attribute.
    const char* GetAttribute(const char* name) const;

    bool operator==(const XMLElement& other) const { return node == other.node; }

protected:
    TiXmlElement* node = nullptr;
    const XMLDoc* doc = nullptr;
};

class XMLElement::Iterator : public XMLElement {
public:
    Iterator() = default;
    Iterator(const XMLElement& element, const char* name);
    void Next();
    Iterator& operator++() { Next(); return *this; }
    const XMLElement& operator*() const { return *this; }

private:
    String name;
};

class XMLDoc {
public:
    XMLDoc();
    virtual ~XMLDoc();
    void Parse(const char* text);
    XMLElement GetRoot() const;

private:
    std::unique_ptr<TiXmlDocument> document;
};

}  // namespace Util
