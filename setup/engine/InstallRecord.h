#pragma once

// An installation record ("Manifest.txt"): lines naming the files an
// installation wrote, each ending with CR LF, with setup's mark on the first
// line and a header line per installed component. Lines are collected while a
// component installs and appended in one step: the record is rewritten through
// a temporary file renamed into place.
//
// Removal deletes what a record lists, so a record is only a file that setup
// wrote: named as setup names its records and holding what setup writes.

#include "foundation/FileName.h"
#include "foundation/String.h"
#include "foundation/Vector.h"
#include "platform/BoundedFile.h"

#include <cstdint>
#include <string_view>

namespace Setup {
// The one name setup gives its records, in each folder it installs into.
inline constexpr const char* recordFileName = "Manifest.txt";
}  // namespace Setup

class CInstallRecord {
public:
    // What a record may hold: far more lines than any installation writes.
    static constexpr Platform::FileKind kRecordFile{"installation record", std::uint64_t(16) << 20};
    // The first line of every record setup writes.
    static constexpr std::string_view kMarkLine = "# Orvane installation record";

    CInstallRecord() = default;
    explicit CInstallRecord(const Util::FileName& file) : file(file) {}

    bool IsOpen() const { return !file.empty(); }
    const Util::FileName& GetFile() const { return file; }
    void AddLine(const Util::String& line);
    // Appends the collected lines to the file (created with its folders when
    // missing). Throws Util::Exception when it cannot be written, or when a
    // file of the record's name that is no record stands there (it is left as
    // it is); the lines are then kept for a later attempt.
    void Commit();
    // The header line that starts each component's list.
    static Util::String HeaderLine();

    // Whether text is what setup writes into a record kept in folder: its mark
    // first, or (a record of a setup that wrote no mark) nothing but header
    // lines and absolute paths that lie below folder.
    static bool IsRecordText(std::string_view text, const Util::FileName& folder);
    // Whether file is a record setup wrote: a regular file (no link) named as
    // setup names its records, whose text is one.
    static bool IsRecord(const Util::FileName& file);

private:
    Util::FileName file;
    Util::Vector<Util::String> lines;
};
