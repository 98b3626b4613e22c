#pragma once

// Path names. Inside the program every path uses "/" as its separator; names that
// arrive from stored data or definition files may use "\" and are turned into "/"
// when they are normalised. Relative names resolve against the calling thread's
// current folder (see Util::PushDir), never by changing the process's directory.

#include "foundation/String.h"

#include <cstdint>

namespace Util {

class FileName : public String {
public:
    FileName() = default;
    FileName(const char* text);
    FileName(const String& text);
    FileName(const std::string& text);
    // Joins a name to a folder (an absolute name replaces the folder), then normalises.
    FileName(const String& directory, const String& name);
    FileName(const FileName&) = default;
    FileName& operator=(const FileName&) = default;
    virtual ~FileName() = default;

    // Folds "." and ".." parts, turns "\" into "/", drops repeated and trailing
    // separators and a leading "file://" of a file URL.
    void Normalise();

    bool IsAbsolute() const;
    int CountSeparators() const;
    FileName GetDirectory() const;
    FileName GetFileName() const;
    String GetExtension() const;
    String GetBaseName() const;
    // Replaces the extension; a null or empty extension only removes it.
    void SetExtension(const char* extension);
    // The report-stream format that the extension implies (1 XML, 2 XHTML, 4 CSV,
    // 5 text, 0 unknown).
    int GetFileType() const;
    // The absolute, normalised name, resolved against the thread's current folder.
    FileName GetFullPath() const;
    // The name relative to a base folder (or to the folder of a base file); the
    // thread's current folder when base is empty.
    FileName MakeRelative(const String& base = String()) const;

    bool Exists() const;
    bool IsFile() const;
    bool IsDirectory() const;
    std::int64_t GetSize() const;  // -1 when the name cannot be examined

    bool CreateDirectory() const;
    bool CreateDirectories() const;
    bool CreateParentDirectories() const;
    bool Delete() const;
    // Copies the file; a failure is reported as an error on the current stream.
    bool CopyTo(const String& destination, bool refuseOverwrite) const;

    static FileName GetCurrentDirectory();
    // The private temporary folder, with a final "/".
    static FileName GetTempDirectory();
    // Creates a new empty file "M<number>[-text][.extension]" in the temporary folder
    // (exclusively, readable by the user alone) and answers its name.
    static FileName MakeTemporary(const char* extension = nullptr, const char* text = nullptr);
};

// Makes a folder the calling thread's current folder; true when it is a folder.
bool ChangeDirectory(const String& path);

// Scoped change of the calling thread's current folder.
class PushDir {
public:
    explicit PushDir(const String& directory);
    virtual ~PushDir();
    PushDir(const PushDir&) = delete;
    PushDir& operator=(const PushDir&) = delete;

    bool changed = false;
    FileName saved;
};

}  // namespace Util

namespace WinUtil {

class CFileName : public Util::FileName {
public:
    CFileName() = default;
    CFileName(const char* text);
    CFileName(const Util::String& text);
    CFileName(const Util::FileName& name);
    // Joins without ever taking the name as absolute, then normalises.
    CFileName(const Util::String& directory, const Util::String& name);
    ~CFileName() override = default;

    // The user's documents folder.
    static CFileName GetPersonalFolder();
    // Creates "<prefix>Orvane<n>[.extension]" for the first free n: a private folder
    // without extension, an empty private file with one. Empty when creation fails.
    static CFileName CreateUnique(const Util::String& prefix, const Util::String& extension);
    // The folder on which the file system holding the name is mounted.
    CFileName GetRoot() const;
    // Bytes free to the user on the name's file system; all ones when unknown.
    std::uint64_t GetFreeSpace() const;
    // A new work folder (no extension) or empty work file in the temporary folder
    // when its file system has bytesNeeded free; otherwise asks the user to retry.
    // Empty when the user gives up.
    static CFileName GetTemporaryDirectory(std::uint64_t bytesNeeded, const Util::String& extension);
};

// Free bytes per drive letter. There are no drive letters here: every entry is -1.
void GetDriveFreeSpaces(std::int64_t table[26]);

}  // namespace WinUtil
