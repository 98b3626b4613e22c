#pragma once

// Keeps the document as it is while something runs that must leave it so,
// such as a print job: the pages a printout enters fill themselves, and some
// bring settings up to date as they do. Whatever settings changed meanwhile
// are put back when the keeper goes, and the document is modified only if it
// was before.

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <map>

class CConfigDoc;
class CItem;

class CUnchangedDocument {
public:
    // The document may be null: then nothing is kept.
    explicit CUnchangedDocument(CConfigDoc* document);
    ~CUnchangedDocument();
    CUnchangedDocument(const CUnchangedDocument&) = delete;
    CUnchangedDocument& operator=(const CUnchangedDocument&) = delete;

private:
    CConfigDoc* document;
    bool wasModified = false;
    // Every product's settings image, by the image the items read.
    std::map<Util::Buffer*, Util::Buffer> images;
    // Every item's value and the value it counts as unchanged, by item.
    struct Texts {
        Util::String value;
        Util::String revert;
    };
    std::map<CItem*, Texts> texts;
};
