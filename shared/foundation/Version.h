#pragma once

// Four-part version numbers (major, minor, revision, build) with the text forms
// the programs show, the running program's own version, and the versions that
// other programs and libraries carry.
//
// Every program built with the foundation carries a version record in the ELF
// section ".orvane_version" of its file: major, minor, revision and build as
// unsigned 32-bit big-endian numbers, then the product name ending in a NUL.
// The build stamps it from the project version (see the README).

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <map>

namespace Util {

class Version {
public:
    Version(int major, int minor, int revision, int build);
    // The running program's own version.
    Version();
    // The version record of a program or library file; all 0 when it has none.
    explicit Version(const String& fileName);
    // Parses "3.7 build 3615" or "1.2.3.4"; a single digit after the first
    // point counts tenths (3.7 is minor 70, 3.05 minor 5). What does not parse
    // stays 0.
    explicit Version(const char* text);
    // The version of a shared library loaded by name: its DllGetVersion entry
    // point when it has one, else the version record of its file; all 0 when
    // it cannot be loaded.
    static Version FromLibrary(const char* libraryName);
    virtual ~Version() = default;
    Version(const Version&) = default;
    Version& operator=(const Version&) = default;

    // Reads a version record; true when it names a product and any part is not 0.
    bool ReadProductVersion(const Buffer& block);

    // "3.05", "3.5", "1.05.2", then " build 17" (build word) or ".17"; "None"
    // for 0.0.0.
    String ToString(bool buildWord = true) const;
    // "v" and the running program's version with the build word.
    static String GetProgramVersionText();

    // Writes this version into the version record of a program file, unless it
    // holds it already: the file is rewritten through a copy renamed into place,
    // keeping its mode and times, and "Version changed from ... in <file>" is
    // printed on the current stream. Throws "Version number not found in %s"
    // for a file without a record, and the file errors.
    void WriteToFile(const String& fileName) const;

    bool operator>(const Version& other) const;
    bool operator==(const Version& other) const;

    int major = 0;
    int minor = 0;  // hundredths: 5 is written ".05", 50 ".5"
    int revision = 0;
    int build = 0;
};

// The version record of the running program, as stored in its file.
const Buffer& GetProgramVersionRecord();

// The four big-endian numbers at the start of a version record.
void DecodeVersionRecord(const unsigned char record[16], int& major, int& minor, int& revision, int& build);

// The compiler that built the program (GCC 12.2.0 is 12.20.0.0).
Version GetCompilerVersion();
// The version record of the running program's file.
Version GetProgramFileVersion();
// The machine's host name; empty when it cannot be read.
String GetHostName();
// Executable, Version, Operating System, Computer name (left out without a host
// name), Compiler Version, Build Time and Run Time, ordered by key.
std::map<String, String> GetBuildInfo();

}  // namespace Util
