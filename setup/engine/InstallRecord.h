#pragma once

// An installation record ("Manifest.txt"): lines naming the files an
// installation wrote, each ending with CR LF, with a header line per installed
// component. Lines are collected while a component installs and appended in one
// step: the record is rewritten through a temporary file renamed into place.

#include "foundation/FileName.h"
#include "foundation/String.h"
#include "foundation/Vector.h"
#include "platform/BoundedFile.h"

#include <cstdint>

class CInstallRecord {
public:
    // What a record may hold: far more lines than any installation writes.
    static constexpr Platform::FileKind kRecordFile{"installation record", std::uint64_t(16) << 20};

    CInstallRecord() = default;
    explicit CInstallRecord(const Util::FileName& file) : file(file) {}

    bool IsOpen() const { return !file.empty(); }
    const Util::FileName& GetFile() const { return file; }
    void AddLine(const Util::String& line);
    // Appends the collected lines to the file (created with its folders when
    // missing). Throws Util::Exception when it cannot be written; the lines are
    // then kept for a later attempt.
    void Commit();
    // The header line that starts each component's list.
    static Util::String HeaderLine();

private:
    Util::FileName file;
    Util::Vector<Util::String> lines;
};
