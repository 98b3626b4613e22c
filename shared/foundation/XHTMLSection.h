#pragma once

// A section of a report that the reader opens and closes with a click: a
// "+"/"-" button and a title above a body that the page's script shows or
// hides. Everything written while the section lives is its content. In plain
// text and CSV it is the title on its own line and an indented block.

#include "foundation/XHTML.h"

#include <memory>

namespace Util {
namespace XHTML {

class Section {
public:
    // Sections are numbered on across every document the process writes.
    Section(Writer& writer, const char* title, bool expanded);
    ~Section();
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

private:
    Writer& writer;
    std::unique_ptr<Element> body;
};

}  // namespace XHTML
}  // namespace Util
