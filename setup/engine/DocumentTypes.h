#pragma once

// The document types the installed programs open: a MIME type, its file name
// pattern and its description, by the program that opens it. Setup registers
// them with the desktop (a shared-mime-info package, MimeType= in the program's
// desktop entry) when it installs that program, and removes them with it.

#include <string>
#include <vector>

namespace Setup {

struct DocumentType {
    const char* mimeType;
    const char* pattern;
    const char* description;
    // Its icon's name in the icon theme.
    const char* icon;
};

// The types the program (its file name) opens; empty for other programs.
const std::vector<DocumentType>& DocumentTypesOf(const std::string& programName);
// Their MIME types, in order.
std::vector<std::string> MimeTypesOf(const std::string& programName);

// The shared-mime-info package file ("packages/orvane.xml" below a MIME
// database) and its text for the types of every program.
inline constexpr const char* mimePackageName = "orvane.xml";
std::string MimePackageText();

}  // namespace Setup
