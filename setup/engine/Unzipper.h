#pragma once

// CUnzipper: reads zip archives (minizip, 64-bit calls). Walks the entries,
// describes the current one and extracts it.
//
// Extraction never trusts the archive: an entry name that is absolute, starts
// with a drive prefix ("C:"), is empty or climbs with ".." is refused; links,
// devices and FIFOs are refused; the destination must lie inside the folder the
// caller extracts into, with no link on the way; output stops at the entry's
// declared size and at a total per archive, and an entry over 1 MiB that claims
// more than 1000:1 compression is refused. Each entry is written to a new
// temporary file beside its destination and renamed into place only after it
// was read whole with a good CRC, so an existing file stays as it was on any
// failure and a link at the destination is replaced, never written through.

#include "foundation/FileName.h"
#include "foundation/String.h"
#include "platform/BoundedFile.h"

#include <cstdint>

class CUnzipper {
public:
    struct FileInfo {
        Util::String name;  // the path inside the archive, "/" turned into "\"
        Util::String comment;
        unsigned long versionMadeBy = 0;
        unsigned long versionNeeded = 0;
        unsigned long flags = 0;
        unsigned long compressionMethod = 0;
        unsigned long dosDate = 0;  // date in the high 16 bits, time in the low
        unsigned long crc = 0;
        std::uint64_t compressedSize = 0;
        std::uint64_t uncompressedSize = 0;
        unsigned long internalAttributes = 0;
        unsigned long externalAttributes = 0;
        bool isFolder = false;
    };

    static constexpr std::uint64_t defaultTotalLimit = std::uint64_t(4) << 30;

    explicit CUnzipper(const char* archive = nullptr);
    virtual ~CUnzipper();
    CUnzipper(const CUnzipper&) = delete;
    CUnzipper& operator=(const CUnzipper&) = delete;

    // Archives are read through the bounded opener: one that is no regular
    // file, or too large, is not opened, and GetRefusal() says why.
    static constexpr Platform::FileKind kArchiveFile{"component archive", std::uint64_t(4) << 30};
    bool OpenZip(const char* archive);
    // Why the last OpenZip refused its file ("The component archive ... is a
    // pipe, not a file."); empty when it was not refused for what it is.
    const Util::String& GetRefusal() const { return refusal; }
    bool CloseZip();
    bool IsOpen() const { return archive != nullptr; }

    int GetFileCount() const;
    bool GetFileInfo(FileInfo& info) const;
    bool GetFileInfo(int index, FileInfo& info);

    // With an extension (without "."), only entries whose name has it (any case).
    bool GotoFirstFile(const char* extension = nullptr);
    bool GotoNextFile(const char* extension = nullptr);
    bool GotoFile(const char* name, bool ignorePath);
    bool GotoFile(int index);

    // Extracts the current entry to path, which must lie inside `within` (the
    // folder of path when empty). A folder entry creates its folder. An entry
    // without Unix modes gets those of modeOf (path itself when empty) when
    // that is a file, else 0644.
    bool UnzipFile(const Util::FileName& path, const Util::FileName& within = Util::FileName(),
                   const Util::FileName& modeOf = Util::FileName());
    // Extracts the current entry into folder (the default output folder when
    // null); with ignorePath only the name after the entry's last separator.
    bool UnzipTo(const char* folder, bool ignorePath);
    bool UnzipTo(int index, const char* folder, bool ignorePath);
    bool UnzipAll(const char* folder, bool ignorePath);
    bool Unzip(bool ignorePath);

    // The sum of the entries' declared uncompressed sizes.
    std::uint64_t GetTotalSize();

    bool SetOutputFolder(const char* folder);
    const Util::FileName& GetOutputFolder() const { return outputFolder; }
    // Bytes that extraction from this archive may write in all.
    void SetTotalLimit(std::uint64_t bytes) { totalLimit = bytes; }

    static bool CreateFolder(const Util::FileName& path);
    static bool CreateFilePath(const Util::FileName& path);
    static bool SetFileModTime(const Util::FileName& path, unsigned long dosDate);

    // The entry name as a relative path with "/", or empty when it is not safe
    // to extract (absolute, drive prefix, "..", empty).
    static Util::String SafeEntryName(const Util::String& name);
    // Whether the entry was stored with Unix permission bits.
    static bool HasUnixMode(const FileInfo& info);

    // Why the last extraction failed, as a sentence for the user (the system's
    // text for a failed system call); empty after a success.
    const Util::String& GetFailureReason() const { return failure; }

private:
    bool ExtractCurrent(const Util::FileName& path, const Util::FileName& within, const FileInfo& info,
                        const Util::FileName& modeOf);
    // Keep the reason and answer false.
    bool Refuse(Util::String reason);
    bool RefuseWithSystemError();

    void* archive = nullptr;  // unzFile
    Util::String refusal;
    Util::FileName outputFolder;
    std::uint64_t totalLimit = defaultTotalLimit;
    std::uint64_t totalWritten = 0;
    Util::String failure;
};
