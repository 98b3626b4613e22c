#pragma once

// Path names. Inside the program every path uses "/" as its separator; names that
// arrive from stored data or definition files may use "\" and are turned into "/"
// when they are normalised. Relative names resolve against the calling thread's
// current folder (see Util::PushDir), never by changing the process's directory.

#include "foundation/String.h"

#include <cstdint>

#include <dirent.h>

namespace Util {

class TimeStamp;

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
    // What GetFileName answers for name, as a part of it.
    static std::string_view LastPart(std::string_view name);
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

    static bool IsSeparator(char ch) { return ch == '/' || ch == '\\'; }

    // Whether the base name (no folder, no extension) ends with suffix, with case.
    bool EndsWithSuffix(const String& suffix) const;
    // The name with oldSuffix at the end of the base name replaced by newSuffix;
    // this name unchanged when it does not end so. A name without a folder or an
    // extension gets no separator or "." for them.
    FileName ReplaceSuffix(const String& oldSuffix, const String& newSuffix) const;
    // Equal text, or the same file (device and inode) on disk. Letters are never
    // compared without case: these are different names here.
    bool IsSameFile(const FileName& other) const;
    // The last modification (seconds, no microseconds); seconds 0 when unknown.
    TimeStamp GetModificationTime() const;
    // Renames the file or folder (rename(2)); without replace an existing
    // destination makes it fail, and it is never deleted first. This name keeps
    // its text. True on success.
    bool Rename(const char* newName, bool replace);
    // Whether the file can be opened for update; a file that did not exist is
    // removed again. Never throws.
    bool IsWritable() const;
    // The mount point of the file system holding the name.
    FileName GetRoot() const;
    // Whether the two files hold the same bytes. Different sizes give false at
    // once; a file that cannot be opened throws the open error.
    bool HasSameContent(const FileName& other) const;

    // Walk flags (as for XML elements): 0x01 post-order, 0x02 stop on false,
    // 0x04 stop on true, 0x08 no descent below a false answer, 0x10 skip the start.
    enum WalkFlags : unsigned {
        WALK_POST_ORDER = 0x01,
        WALK_STOP_ON_FALSE = 0x02,
        WALK_STOP_ON_TRUE = 0x04,
        WALK_PRUNE_ON_FALSE = 0x08,
        WALK_SKIP_SELF = 0x10,
    };
    // Entry selection: 0x1 files, 0x2 folders, 0x4 descend into folders.
    enum EntryFlags : unsigned { ENTRY_FILES = 0x1, ENTRY_DIRECTORIES = 0x2, ENTRY_DESCEND = 0x4 };

    class FindIterator;
    // The listing of this folder ("." and ".." left out); at its end at once for
    // a missing folder, a plain file or a symbolic link.
    FindIterator Find() const;
    // Whether this folder holds any entry.
    bool HasMatches() const;

    // Visits this name and everything below it: callback(const FileName& name,
    // void* userData) -> bool. Symbolic links are visited but never descended
    // through, so a walk stays inside the tree it started in. Answers the
    // stopping answer, or the conjunction of all answers.
    template <class Callback>
    bool Walk(Callback callback, void* userData, unsigned flags) const;

    // The entries below this folder in walk order (a folder before its contents),
    // and their number. A link to a folder counts as a file.
    Vector<FileName> GetEntries(unsigned entryFlags) const;
    std::size_t CountEntries(unsigned entryFlags) const;
};

// A position in the listing of one folder. Copying hands the listing over: the
// copy goes on, the source is left at the end. Every iterator at the end equals
// the empty iterator.
class FileName::FindIterator {
public:
    FindIterator() = default;
    explicit FindIterator(const FileName& directory);
    FindIterator(FindIterator& other) noexcept;
    FindIterator(FindIterator&& other) noexcept;
    FindIterator& operator=(FindIterator other) noexcept;
    ~FindIterator();

    void Next();
    bool AtEnd() const { return handle == nullptr; }
    bool operator==(const FindIterator& other) const { return handle == other.handle; }

    // The full name of the current entry.
    FileName name;

private:
    void Close();

    DIR* handle = nullptr;
    FileName directory;
};

// True for a folder that is no symbolic link.
bool IsRealDirectory(const FileName& name);

template <class Callback>
bool FileName::Walk(Callback callback, void* userData, unsigned flags) const
{
    const bool visitSelf = !(flags & WALK_SKIP_SELF);
    const bool postOrder = flags & WALK_POST_ORDER;
    auto stops = [flags](bool answer) {
        return (!answer && (flags & WALK_STOP_ON_FALSE)) || (answer && (flags & WALK_STOP_ON_TRUE));
    };
    bool result = true;
    if (visitSelf && !postOrder) {
        const bool answer = callback(*this, userData);
        if (stops(answer))
            return answer;
        result = answer;
        if (!answer && (flags & WALK_PRUNE_ON_FALSE))
            return false;
    }
    if (IsRealDirectory(*this)) {
        for (FindIterator entry(*this); !entry.AtEnd(); entry.Next()) {
            const bool answer = entry.name.Walk(callback, userData, flags & ~WALK_SKIP_SELF);
            if (stops(answer))
                return answer;
            result = result && answer;
        }
    }
    if (visitSelf && postOrder) {
        const bool answer = callback(*this, userData);
        if (stops(answer))
            return answer;
        result = result && answer;
    }
    return result;
}

// The same walk from a start name.
template <class Callback>
bool Walk(const FileName& start, Callback callback, void* userData, unsigned flags)
{
    return start.Walk(callback, userData, flags);
}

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

    // Whether the name (one path component, such as a start-menu entry) can be
    // used as a file name everywhere the programs go: no control or non-ASCII
    // byte, none of " / : < > \ |, no reserved device name (CON, PRN, AUX,
    // CLOCK$, NUL, COM, LPT, COM1..., alone or before "."), and neither "", "."
    // nor "..".
    bool IsValidName() const;
    // The freedesktop icon name for the file ("folder", "text-html", ...); empty
    // when the file does not exist.
    Util::String GetIcon() const;
    // There are no short names: the full path when the file exists, else empty.
    CFileName GetShortPath() const;
    // The path shortened with "..." in its middle so that it fits width pixels,
    // keeping the end of the last name part; measured with the installed text
    // width function.
    Util::String GetCompactPath(int width) const;
    // The text, or null for the empty name.
    const char* GetPathOrNull() const { return empty() ? nullptr : c_str(); }
};

// How wide a text is drawn, in pixels; the window framework installs the width
// of its default font. Without one, every character counts 8 pixels.
using TextWidthFunction = int (*)(const Util::String& text);
TextWidthFunction SetTextWidthFunction(TextWidthFunction function);

// Free bytes per drive letter. There are no drive letters here: every entry is -1.
void GetDriveFreeSpaces(std::int64_t table[26]);

}  // namespace WinUtil
