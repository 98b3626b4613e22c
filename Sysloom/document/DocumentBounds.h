#pragma once

// What a document file may hold, in one table that its reader and every
// writer of a document read: the reader refuses a file past these bounds, and
// a writer refuses to write a text past them, so the program writes no
// document that it then will not open.

#include "foundation/String.h"
#include "foundation/Vector.h"
#include "foundation/XMLLimits.h"
#include "platform/BoundedFile.h"

#include <cstdint>
#include <string_view>

struct DocumentBounds {
    // The largest file the reader reads.
    std::uint64_t maxBytes = std::uint64_t{64} << 20;
    // What the XML reader takes of the text: its nesting, an element's
    // attributes and the parts of the whole.
    Util::XmlLimits xml;

    // The file as its reader takes it.
    Platform::FileKind FileKind() const { return {"document", maxBytes}; }
    // Why the reader would refuse the text, a file of at most `largest` bytes
    // (the bounds' own when 0): the first bound it passes, in the reader's
    // words ("The text has more than 1000000 parts (elements, attributes,
    // texts and comments)."); empty when the reader takes it. A NUL must follow
    // the text (a std::string's, or one put past a buffer's end).
    Util::String Refusal(std::string_view text, std::uint64_t largest = 0) const;
    // The same of a text made in memory; a NUL is put past its end while it is read.
    Util::String Refusal(Util::Buffer& text, std::uint64_t largest = 0) const;

    // The bounds in force: these, unless a test has narrowed them.
    static const DocumentBounds& Current();
};

// Other bounds while it lives, for the reader and the writers alike: a test
// shows a document past them without building one of a million parts.
class NarrowedDocumentBounds {
public:
    explicit NarrowedDocumentBounds(const DocumentBounds& bounds);
    ~NarrowedDocumentBounds();
    NarrowedDocumentBounds(const NarrowedDocumentBounds&) = delete;
    NarrowedDocumentBounds& operator=(const NarrowedDocumentBounds&) = delete;

private:
    DocumentBounds before;
};
