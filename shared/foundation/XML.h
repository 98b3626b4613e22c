#pragma once

// Reading XML. A Util::XMLDoc parses a file, a stream or a text with TinyXML and
// owns the tree; Util::XMLElement is a small read-only handle on one element of
// it. Only elements count anywhere here: text, comments and declarations are
// skipped by position, search and iteration.
//
// Text is Latin-1 inside the program: a document declared ISO-8859-1 (as the
// program writes them) is read byte for byte; a UTF-8 document (declared so, or
// undeclared) is converted to Latin-1 first. Character references and "&nbsp;"
// give the Latin-1 character. Whatever the reading cannot take as the file
// holds it (a character beyond Latin-1, a reference to NUL or to a name it
// does not know, an encoding it does not read) is listed with its place in
// GetUnreadTexts, for the reader of the document to tell.

#include "foundation/FileName.h"
#include "foundation/String.h"
#include "foundation/Vector.h"
#include "foundation/XMLLimits.h"
#include "platform/BoundedFile.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <map>
#include <optional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tinyxml.h>

namespace Util {

class Stream;
class XMLDoc;
namespace XHTML {
class Writer;
}

// Whether name (an element's or an attribute's) is exactly the literal. It
// compares in line, a character at a time, and stops at the first that
// differs: readers that try each name they meet against several literals
// would otherwise spend more on the calls than on the comparisons.
template <std::size_t N>
constexpr bool NameIs(const char* name, const char (&literal)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (name[i] != literal[i])
            return false;
    return true;
}

// The same for the parser's own strings (an element's ValueStr, an
// attribute's NameTStr), whose length is known: most names differ from the
// literal in length, and one of the same length compares in one go.
template <std::size_t N>
bool NameIs(const std::string& name, const char (&literal)[N])
{
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

// Writes text through the writer as character data: each well-formed UTF-8
// sequence and each other byte from 0x80 up (a Latin-1 character) becomes a
// character reference (WriteEntity), the rest is written escaped.
void WriteXmlText(XHTML::Writer& writer, const char* text);

class XMLDoc;
// A text piece of doc's tree without the white space the file has around it:
// what stands there written out is layout, what references gave is the
// text's. Without the source (a tree includes changed) all of it goes. A
// character data section is the text's own whole, white space included. The
// piece ends at a NUL a reference gave.
std::string_view TextWithoutLayout(const TiXmlText& text, const XMLDoc* doc);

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
    // The last part of GetFileName(), without copying the whole name.
    std::string_view GetFileNameLastPart() const;
    // Where the element starts in the source, counted from 1 (a tab counts 4 columns).
    int GetLine() const;
    int GetColumn() const;

    XMLElement GetChild(int n) const;
    XMLElement FindChild(const char* name) const;
    XMLElement FindChild(const char* name, const char* attribute, const char* value) const;

    Iterator Begin() const;
    Iterator Children(const char* name) const;
    Iterator End() const;

    // The element's own text pieces joined with nothing between them, each
    // without the white space written around it: white space written as
    // character references, white space between other characters and a
    // character data section whole are the text's own. The text ends at a NUL
    // a character reference gave.
    String GetText() const;
    // The attribute's text, or null when it is absent.
    const char* GetAttribute(const char* name) const;
    // The attribute's whole text, a NUL a character reference gave included
    // (GetAttribute's text ends there); null when absent.
    std::optional<std::string_view> GetWholeAttribute(const char* name) const;
    // 0 when absent; throws with the element's location when not an integer.
    int GetIntAttribute(const char* name) const;
    // false when absent, empty or "false"; true for "true" (any case); else throws.
    bool GetBoolAttribute(const char* name) const;
    std::map<String, String> GetAttributes() const;
    // The texts of several attributes, in the order of names, found in one
    // walk over the element's attributes; each null when absent.
    template <std::size_t N>
    std::array<const char*, N> FindAttributes(const char* const (&names)[N]) const;
    // An attribute's text found beforehand, read as GetIntAttribute and
    // GetBoolAttribute read it (fallback and false when null): a text they
    // refuse goes to them, for their message.
    int IntAttributeText(const char* text, const char* name, int fallback) const;
    bool BoolAttributeText(const char* text, const char* name) const;

    bool Walk(WalkCallback callback, void* userData, unsigned flags) const;

    // The document element of this element's document.
    XMLElement GetRoot() const;
    // The element's text as a path relative to the folder of the document's
    // file (the current folder for a parsed text), made absolute.
    FileName GetPath() const;
    // Whether a child element has exactly that name.
    bool HasChild(const char* name) const;
    // Writes the element and everything below it (attributes in name order,
    // comments, texts through WriteXmlText).
    void WriteXml(XHTML::Writer& writer) const;
    // The element's markup as WriteXml writes it, never with a declaration;
    // without outer only what lies between its own tags. Empty for the null
    // element, and without outer for an element without child nodes.
    String GetInnerXml(bool outer) const;
    // What lies between the element's own tags exactly as the source has it:
    // white space, character references and markup as written. Once includes
    // were expanded the source no longer matches and this is GetInnerXml(false).
    String GetSourceInnerXml() const;

    // The parser's element, for reading what the handle does not offer.
    const TiXmlElement* GetNode() const { return node; }

    bool operator==(const XMLElement& other) const { return node == other.node; }

protected:
    const TiXmlElement* node = nullptr;
    const XMLDoc* doc = nullptr;
};

template <std::size_t N>
std::array<const char*, N> XMLElement::FindAttributes(const char* const (&names)[N]) const
{
    std::array<const char*, N> texts{};
    if (!node)
        return texts;
    for (const TiXmlAttribute* attribute = node->FirstAttribute(); attribute; attribute = attribute->Next()) {
        const char* attributeName = attribute->Name();
        for (std::size_t i = 0; i < N; ++i) {
            // Compared in line: most names differ in their first letter.
            std::size_t at = 0;
            while (attributeName[at] != '\0' && attributeName[at] == names[i][at])
                ++at;
            if (attributeName[at] == names[i][at]) {
                if (!texts[i])
                    texts[i] = attribute->Value();
                break;
            }
        }
    }
    return texts;
}

// The first element among node and the siblings after it. The nodes are told
// by their type in line: the parser's own walk asks each one by a call.
inline const TiXmlElement* ElementFrom(const TiXmlNode* node)
{
    while (node && node->Type() != TiXmlNode::TINYXML_ELEMENT)
        node = node->NextSibling();
    return static_cast<const TiXmlElement*>(node);
}

// Stands on one child element; Next moves on to the following sibling element
// (of the filter name, when one is set) and past the last one to the end.
class XMLElement::Iterator : public XMLElement {
public:
    Iterator() = default;
    Iterator(const XMLElement& element, const String& name) : XMLElement(element), name(name) {}

    // In line: readers walk the children of every element they read.
    void Next()
    {
        if (node)
            node = name.empty() ? ElementFrom(node->NextSibling()) : node->NextSiblingElement(name.c_str());
        if (!node)
            doc = nullptr;
    }
    Iterator& operator++()
    {
        Next();
        return *this;
    }
    const XMLElement& operator*() const { return *this; }

private:
    String name;
};

// Readers begin a walk of children for each element they read: the first
// child is set in place, without a handle of its own to copy.
inline XMLElement::Iterator XMLElement::Begin() const
{
    Iterator first;
    if (const TiXmlElement* child = node ? ElementFrom(node->FirstChild()) : nullptr) {
        first.node = child;
        first.doc = doc;
    }
    return first;
}

class XMLDoc {
public:
    XMLDoc();
    virtual ~XMLDoc();
    XMLDoc(const XMLDoc&) = delete;
    XMLDoc& operator=(const XMLDoc&) = delete;

    // Any XML file without a kind of its own.
    static constexpr Platform::FileKind anyXmlFile{"XML file", std::uint64_t(64) << 20};

    // Load a file of a kind, read as Util::ReadFileText reads it; throws
    // Util::Exception on any failure (the file's refusal or open error,
    // "Failed to load <name> at line L col C.\n<reason>", more than one or no
    // document element).
    void Load(const String& path, const Platform::FileKind& kind = anyXmlFile);
    // Load the whole rest of a stream; the document's name is the stream's name.
    void Load(Stream& stream);
    // Parse a fragment held in memory; the name stays empty.
    void Parse(const String& text);
    // Parse a file's text read beforehand; the document and its messages name it.
    void Parse(const String& text, const FileName& sourceName);
    // Take a file's whole text read beforehand as Load takes the file's: the
    // document and its messages name the file.
    void LoadText(std::string_view text, const FileName& sourceName);
    // The limits the loads and parses that follow hold their text to; the
    // XML reader's own unless set.
    void SetLimits(const XmlLimits& kept) { limits = kept; }

    XMLElement GetRoot() const;
    const FileName& GetFileName() const { return name; }
    // The text the elements were parsed from (after the conversion to Latin-1);
    // empty once includes were expanded.
    const String& GetSource() const { return source; }
    // Where element's content lies in the source, as [begin, end) offsets;
    // none when the source does not hold it whole. The first call walks the
    // source once for every element; later calls look it up.
    std::optional<std::pair<std::size_t, std::size_t>> SourceContentOf(const TiXmlElement* element) const;
    // What the reading could not take as the file holds it, in the file's
    // order, each naming its place and what it was read as.
    const Vector<String>& GetUnreadTexts() const { return unreadTexts; }
    // Where a text piece of the tree with white space at an end starts in
    // GetSource(); npos for any other piece, or when the parser's place of it
    // lies outside the source. The first call walks the source once for every
    // such piece; later calls look it up.
    std::size_t SourceOffset(const TiXmlText& text) const;
    // The heap the document holds: every node of the tree, its attributes and
    // their texts, the source and the name, by the blocks they take.
    std::size_t HeldBytes() const;
    bool Walk(XMLElement::WalkCallback callback, void* userData, unsigned flags) const;
    // Every element of exactly that name, in document order.
    Vector<XMLElement> FindAll(const char* elementName) const;
    // Every element (the root included), in document order, whose attribute has
    // exactly that value; the first one, or the null element.
    Vector<XMLElement> FindAllByAttribute(const char* attribute, const char* value) const;
    XMLElement FindFirstByAttribute(const char* attribute, const char* value) const;

    // Whether text is a well-formed document; otherwise message (when given)
    // becomes "Line %d col %d: %s" with the parser's place and reason.
    static bool Validate(const char* text, String* message);

    // What an include passes down: parameters ("{name}" to value), the chain of
    // included files, and the same-document fragments included at its level.
    struct IncludeContext {
        std::map<String, String> parameters;
        Vector<FileName> files;
        Vector<String> fragments;
        // The same-document fragments being expanded on the way down, and the depth.
        Vector<String> fragmentChain;
        int depth = 0;
    };

    // Replaces every "include" element (any case) by what its "href" names: the
    // children of a file's root element ("file"), of the elements whose "name" is
    // the fragment ("file#fragment"), or of such elements of this document
    // ("#fragment"); the include's other attributes are parameters, their braced
    // names replaced in the included texts and attribute values. Comments
    // "start <label>" and "end <label>" enclose what each include brought. Relative
    // file names are taken from this document's folder. Same-document fragments
    // used at the top level are removed afterwards. Throws, with the include
    // element's place, "Circular inclusion of \"%s\"." (a file already in the
    // chain, a fragment that includes itself, or nesting over 64 levels), "The
    // 'href' attribute must be specified." and "Could not find element with name
    // \"%s\"."; a failure leaves the includes before it expanded.
    void ExpandIncludes();
    // One step of the expansion: a node of this document.
    void ExpandNode(TiXmlNode* node, IncludeContext& context);

private:
    void ParseText(std::string_view text, const String& sourceName);
    void ExpandInclude(TiXmlElement* include, IncludeContext& context);

    FileName name;
    String source;
    XmlLimits limits;
    Vector<String> unreadTexts;
    // Where a text piece with white space at an end starts in the source, by
    // the parser's place of it; in the order of the source.
    struct TextStart {
        int line;
        int column;
        std::size_t offset;
    };
    // Each such piece of the tree, made at the first question (SourceOffset).
    mutable std::mutex textStartsLock;
    mutable std::optional<std::vector<TextStart>> textStarts;
    std::unique_ptr<TiXmlDocument> document;
    // Each element's content in the source, made on first use (SourceContentOf).
    mutable std::optional<std::unordered_map<const TiXmlElement*, std::pair<std::size_t, std::size_t>>>
        sourceContents;
};

}  // namespace Util
