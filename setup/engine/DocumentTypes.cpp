/*
 * Answers from one fixed table of document types, either for a single program looked up by name or
 * as package text that covers every row, so a new type needs only a table entry to reach both.
 */
#include "setup/engine/DocumentTypes.h"

#include "setup/engine/ThemeIcons.h"

namespace Setup {
namespace {

struct ProgramTypes {
    const char* program;
    std::vector<DocumentType> types;
};

const std::vector<ProgramTypes>& Table()
{
    static const std::vector<ProgramTypes> table = {
        {"Sysloom",
         {{"application/x-orvane-layout", "*.ovl", "Orvane system layout", layoutIconName},
          {"application/x-orvane-template", "*.ovt", "Orvane system layout template", layoutIconName}}},
    };
    return table;
}

}  // namespace

const std::vector<DocumentType>& DocumentTypesOf(const std::string& programName)
{
    // Static because the function returns a reference, which must outlive the call when no row
    // matches.
    static const std::vector<DocumentType> none;
    for (const ProgramTypes& row : Table()) {
        // Compares the text exactly, case included: "sysloom" finds nothing.
        if (programName == row.program)
            return row.types;
    }
    return none;
}

std::vector<std::string> MimeTypesOf(const std::string& programName)
{
    std::vector<std::string> mimeTypes;
    for (const DocumentType& type : DocumentTypesOf(programName))
        mimeTypes.emplace_back(type.mimeType);
    return mimeTypes;
}

std::string MimePackageText()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const ProgramTypes& row : Table()) {
        for (const DocumentType& type : row.types) {
            // The table's strings go into the XML unescaped, so an entry must not hold a bare
            // ampersand, angle bracket or double quote.
            text += std::string("  <mime-type type=\"") + type.mimeType + "\">\n";
            text += std::string("    <comment>") + type.description + "</comment>\n";
            text += std::string("    <icon name=\"") + type.icon + "\"/>\n";
            // Written for every type alike, so a format not based on XML cannot simply join the
            // table.
            text += "    <sub-class-of type=\"application/xml\"/>\n";
            text += std::string("    <glob pattern=\"") + type.pattern + "\"/>\n";
            text += "  </mime-type>\n";
        }
    }
    return text + "</mime-info>\n";
}

}  // namespace Setup
