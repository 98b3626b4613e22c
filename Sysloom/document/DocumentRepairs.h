#pragma once

// The textual repairs of document files that older writers left unparsable.
// Each answers whether it changed the text.

#include <string>

namespace DocumentRepairs {

// A start tag closed twice: ">" then, on the next line, "/>"; the ">" goes.
bool RemoveDoubleClose(std::string& text);
// An "output" element ended by an empty-element mark on a line of its own.
bool CloseEmptyOutputs(std::string& text);
// An attribute value directly followed by an end tag gets its start tag's ">".
bool CloseAttributeBeforeEndTag(std::string& text);

}  // namespace DocumentRepairs
