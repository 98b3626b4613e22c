/*
 * Reads a zip archive through minizip and unpacks its entries below a chosen folder, within limits
 * on name, kind and size. OpenZip comes first; the archive then has one current entry, which the
 * Goto methods move and which GetFileInfo and the extraction methods act on. ExtractCurrent does
 * the writing: it checks the entry, makes its folders and commits the temporary file only after
 * length and checksum agree. A refused extraction leaves its reason in failure, a refused archive
 * in refusal. totalWritten runs across all entries since the archive was opened, so the total
 * limit holds for the archive and not for one entry.
 */
#include "setup/engine/Unzipper.h"

#include "platform/AtomicFile.h"
#include "platform/BoundedFile.h"
#include "platform/PathPlace.h"

#include <unzip.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t blockSize = 20480;
// Entries that unpack to at most 1048576 bytes are not tested for their ratio, as small repetitive
// files may well pack very tightly.
constexpr std::uint64_t ratioCheckSize = 1 << 20;
constexpr std::uint64_t maximumRatio = 1000;
// The zip format's number for Unix in the upper byte of "version made by".
constexpr unsigned long unixHost = 3;
// Why an entry was not extracted.
constexpr const char* leavesFolder = "The name leads out of the folder it is unpacked into.";
constexpr const char* unreadable = "The archive entry cannot be read: it is damaged or packed in an unknown way.";
constexpr const char* damaged = "The archive data is damaged.";

unzFile Handle(void* archive) { return static_cast<unzFile>(archive); }

bool EqualsNoCase(const Util::String& a, const char* b) { return a.CompareNoCase(b) == 0; }

Util::String ExtensionOf(const Util::String& name)
{
    const std::size_t point = name.rfind('.');
    const std::size_t separator = name.find_last_of("\\/");
    // A point before the last separator belongs to a folder's name: "v1.2\readme" has no
    // extension, "a.tar.gz" has "gz".
    if (point == Util::String::npos || (separator != Util::String::npos && point < separator))
        return Util::String();
    return Util::String(name.substr(point + 1));
}

// The extension is given without its point and compared in any letter case, so "txt" finds
// "README.TXT".
bool HasExtension(const CUnzipper::FileInfo& info, const char* extension)
{
    return info.name.find('.') != Util::String::npos && EqualsNoCase(ExtensionOf(info.name), extension);
}

// Unpacks the two 16-bit words of a DOS time. Years count from 1980 there and from 1900 in tm,
// hence + 80; months count from 1, hence - 1; seconds are stored in steps of two. The time word
// 0x6B2F gives 13 hours, 25 minutes and 15 * 2 = 30 seconds.
timespec DosTimeToTimespec(unsigned long dosDate)
{
    const unsigned date = (dosDate >> 16) & 0xFFFF;
    const unsigned time = dosDate & 0xFFFF;
    std::tm parts{};
    parts.tm_mday = static_cast<int>(date & 0x1F);
    parts.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    parts.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    parts.tm_sec = static_cast<int>(time & 0x1F) * 2;
    parts.tm_min = static_cast<int>((time >> 5) & 0x3F);
    parts.tm_hour = static_cast<int>(time >> 11);
    // DOS times are local and do not say whether summer time held; -1 lets mktime decide.
    parts.tm_isdst = -1;
    return timespec{std::mktime(&parts), 0};
}

// The permission bits an extracted entry gets, or -1 for an entry that is no
// plain file or folder (a link, device, FIFO or socket). An entry without Unix
// modes keeps those of the file it replaces (modeOf), so a program stays a
// program; a new file gets 0644.
int EntryMode(const CUnzipper::FileInfo& info, const Util::FileName& modeOf)
{
    if (!CUnzipper::HasUnixMode(info)) {
        struct stat existing;
        // lstat looks at the name itself, so the mode of a file behind a link is not taken over.
        if (!modeOf.empty() && lstat(modeOf.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
            return static_cast<int>(existing.st_mode & 0777);
        return 0644;
    }
    const unsigned long unixMode = info.externalAttributes >> 16;
    const unsigned long type = unixMode & S_IFMT;
    // A type of 0 means that only permission bits were stored; such an entry passes as a plain
    // file.
    if (type != 0 && type != S_IFREG && type != S_IFDIR)
        return -1;
    // The mask drops the set-user, set-group and sticky bits: 0104755 becomes 0755. An entry whose
    // permission bits are all zero gets 0644, so that its owner can read it.
    const int permissions = static_cast<int>(unixMode & 0777);
    return permissions ? permissions : 0644;
}

// Creates the folders from `within` down to `folder` (which lies inside it),
// mode 0755, refusing any part that is a link or no folder. Answers why it
// failed, empty on success.
Util::String CreateFoldersInside(const Util::FileName& within, const Util::FileName& folder)
{
    if (folder == within)
        return IsRealDirectory(within) ? Util::String() : Util::String(std::strerror(ENOTDIR));
    // Worked out by name alone: "/a/b/c" within "/a" leaves "b/c", and a folder outside begins
    // with "..".
    const std::filesystem::path rest = std::filesystem::path(folder.c_str()).lexically_relative(within.c_str());
    if (rest.empty() || *rest.begin() == ".." ||
        !Platform::LiesBelow(folder.c_str(), within.c_str(), Platform::LastLink::keep))
        return leavesFolder;
    std::filesystem::path path(within.c_str());
    for (const std::filesystem::path& part : rest) {
        path /= part;
        struct stat status;
        // lstat, not stat: a link has to be seen as a link for the test below to refuse it.
        if (lstat(path.c_str(), &status) != 0) {
            // Another process may have made the folder since the look above. EEXIST is therefore
            // no failure, and the second lstat judges whatever stands there now.
            if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
                return std::strerror(errno);
            chmod(path.c_str(), 0755);  // whatever the umask
            if (lstat(path.c_str(), &status) != 0)
                return std::strerror(errno);
        }
        if (S_ISLNK(status.st_mode))
            return "A link stands where a folder belongs.";
        if (!S_ISDIR(status.st_mode))
            return "A file stands where a folder belongs.";
    }
    return Util::String();
}

// An entry's file written through the programs' one way of replacing a file:
// a marked, locked temporary file beside the destination that a killed setup
// leaves for the next writer or the removal to clear. Failures leave errno set.
class TemporaryOutput {
public:
    // A failure is not thrown on but leaves the object without a file, so IsOpen has to be asked
    // before Write or Commit.
    TemporaryOutput(const Util::FileName& destination, int mode)
    {
        try {
            file.emplace(std::filesystem::path(destination.c_str()), static_cast<unsigned>(mode));
        } catch (const std::system_error& error) {
            errno = error.code().value();
        }
    }
    bool Write(const char* bytes, std::size_t count)
    {
        try {
            file->Write(std::string_view(bytes, count));
            return true;
        } catch (const std::system_error& error) {
            errno = error.code().value();
            return false;
        }
    }
    bool Commit(unsigned long dosDate)
    {
        // The access time is left alone; only the modification time comes from the archive. It is
        // set before the commit, so the file takes its place already dated.
        const timespec times[2] = {{0, UTIME_OMIT}, DosTimeToTimespec(dosDate)};
        try {
            if (futimens(file->Descriptor(), times) != 0)
                throw std::system_error(errno, std::generic_category(), "cannot date the unpacked file");
            file->Commit();
            return true;
        } catch (const std::system_error& error) {
            file->Discard();
            // Set after Discard, whose own system calls could change errno before the caller reads
            // it.
            errno = error.code().value();
            return false;
        }
    }
    bool IsOpen() const { return file.has_value(); }

private:
    // Empty when the temporary file could not be made.
    std::optional<Platform::AtomicFile> file;
};

}  // namespace

CUnzipper::CUnzipper(const char* path)
{
    if (path)
        OpenZip(path);
}

CUnzipper::~CUnzipper() { CloseZip(); }

bool CUnzipper::OpenZip(const char* path)
{
    // An archive already open is given up first, even when the new path turns out to be unusable.
    CloseZip();
    refusal.clear();
    if (!path || !*path)
        return false;
    try {
        // The archive is read through its own stream on the checked descriptor.
        Platform::BoundedFile file(path, kArchiveFile);
        zlib_filefunc64_def functions {};
        fill_fopen64_filefunc(&functions);
        int descriptor = file.Get();
        // The pointer to a local variable is enough, because the stream is opened before
        // unzOpen2_64 returns.
        functions.opaque = &descriptor;
        functions.zopen64_file = [](voidpf opaque, const void*, int) -> voidpf {
            // The stream gets a descriptor of its own: closing the archive closes the copy, while
            // BoundedFile keeps charge of the one it opened.
            const int copy = ::dup(*static_cast<int*>(opaque));
            FILE* stream = copy < 0 ? nullptr : ::fdopen(copy, "rb");
            // fdopen takes over the copy only when it succeeds; otherwise it would stay open.
            if (!stream && copy >= 0)
                ::close(copy);
            return stream;
        };
        archive = unzOpen2_64(path, &functions);
    } catch (const Platform::FileRefused& refused) {
        // Only a refusal without a system error gets a text here. After a system error refusal
        // stays empty.
        if (!refused.error())
            refusal = refused.what();
        return false;
    }
    if (!archive)
        return false;
    Util::FileName folder(path);
    folder.SetExtension(nullptr);
    // The default target is derived from the archive's own path; SetOutputFolder can replace it
    // afterwards.
    outputFolder = folder;
    totalWritten = 0;
    return true;
}

bool CUnzipper::CloseZip()
{
    if (!archive)
        return false;
    // The result is not used, as there may be no entry open. The answer to the caller is that of
    // closing the archive, and false when none was open.
    unzCloseCurrentFile(Handle(archive));
    const bool closed = unzClose(Handle(archive)) == UNZ_OK;
    archive = nullptr;
    return closed;
}

int CUnzipper::GetFileCount() const
{
    unz_global_info64 info;
    if (!archive || unzGetGlobalInfo64(Handle(archive), &info) != UNZ_OK)
        return 0;
    // The 64-bit count is held at INT_MAX, since entries are addressed by an int index. An empty
    // archive and no archive both answer 0.
    return info.number_entry > INT_MAX ? INT_MAX : static_cast<int>(info.number_entry);
}

bool CUnzipper::GetFileInfo(FileInfo& info) const
{
    // Reset first, so a failed call leaves no data of an earlier entry in info.
    info = FileInfo();
    if (!archive)
        return false;
    unz_file_info64 raw;
    char name[4096];
    char comment[256];
    if (unzGetCurrentFileInfo64(Handle(archive), &raw, name, sizeof name, nullptr, 0, comment, sizeof comment) !=
        UNZ_OK)
        return false;
    if (raw.size_filename >= sizeof name)
        return false;  // a name this long would be cut: never act on a part of it
    info.name.assign(name, raw.size_filename);
    // Names are kept with backslashes from here on; the folder test below and the search in
    // GotoFile rely on it.
    info.name.ReplaceAll("/", "\\");
    // A comment longer than 255 bytes is cut, unlike a name, because nothing is decided by it.
    info.comment.assign(comment, raw.size_file_comment < sizeof comment ? raw.size_file_comment : sizeof comment - 1);
    info.versionMadeBy = raw.version;
    info.versionNeeded = raw.version_needed;
    info.flags = raw.flag;
    info.compressionMethod = raw.compression_method;
    info.dosDate = raw.dosDate;
    info.crc = raw.crc;
    info.compressedSize = raw.compressed_size;
    info.uncompressedSize = raw.uncompressed_size;
    info.internalAttributes = raw.internal_fa;
    info.externalAttributes = raw.external_fa;
    info.isFolder = !info.name.empty() && info.name.back() == '\\';
    return true;
}

// Moves the current entry as a side effect, so a loop that steps with GotoNextFile goes on from
// the entry asked for.
bool CUnzipper::GetFileInfo(int index, FileInfo& info) { return GotoFile(index) && GetFileInfo(info); }

bool CUnzipper::GotoFirstFile(const char* extension)
{
    if (!archive || unzGoToFirstFile(Handle(archive)) != UNZ_OK)
        return false;
    if (!extension || !*extension)
        return true;
    FileInfo info;
    if (!GetFileInfo(info))
        return false;
    // When the first entry does not match, the search runs on through the following ones.
    return HasExtension(info, extension) || GotoNextFile(extension);
}

bool CUnzipper::GotoNextFile(const char* extension)
{
    if (!archive)
        return false;
    if (!extension || !*extension)
        return unzGoToNextFile(Handle(archive)) == UNZ_OK;
    FileInfo info;
    // An entry whose data cannot be read ends the search as well. After a failed search the
    // current entry is no longer the one it began with.
    while (unzGoToNextFile(Handle(archive)) == UNZ_OK && GetFileInfo(info)) {
        if (HasExtension(info, extension))
            return true;
    }
    return false;
}

bool CUnzipper::GotoFile(const char* name, bool ignorePath)
{
    if (!archive || !name)
        return false;
    Util::String slashed(name);
    slashed.ReplaceAll("\\", "/");
    // The 2 asks minizip to ignore letter case. The whole path is tried first, before any match by
    // the last part alone.
    if (unzLocateFile(Handle(archive), slashed.c_str(), 2) == UNZ_OK)
        return true;
    if (!ignorePath || !GotoFirstFile())
        return false;
    FileInfo info;
    do {
        if (!GetFileInfo(info))
            return false;
        const std::size_t separator = info.name.rfind('\\');
        // Only entries inside a folder are compared, as one without a folder was already found by
        // its full name above. "setup.ini" finds "bin\Setup.INI"; of several, the first in archive
        // order is taken.
        if (separator != Util::String::npos && EqualsNoCase(Util::String(info.name.substr(separator + 1)), name))
            return true;
    } while (GotoNextFile());
    return false;
}

// Indexes count from 0. The archive offers only steps here, so each call walks from the first
// entry; going through all entries is cheaper with GotoNextFile.
bool CUnzipper::GotoFile(int index)
{
    if (!archive || index < 0 || index >= GetFileCount() || !GotoFirstFile())
        return false;
    for (int i = 0; i < index; ++i) {
        if (!GotoNextFile())
            return false;
    }
    return true;
}

// Answers the entry's name as a relative path with forward slashes, or an empty name when it may
// not be used. Trailing separators go first, so the folder "docs\" becomes "docs"; a leading
// separator or a drive such as "C:" is refused.
Util::String CUnzipper::SafeEntryName(const Util::String& name)
{
    Util::String slashed(name);
    slashed.ReplaceAll("\\", "/");
    while (!slashed.empty() && slashed.back() == '/')
        slashed.pop_back();
    if (slashed.empty() || slashed.front() == '/')
        return Util::String();
    if (slashed.size() >= 2 && slashed[1] == ':')
        return Util::String();
    std::size_t start = 0;
    while (start <= slashed.size()) {
        std::size_t end = slashed.find('/', start);
        if (end == Util::String::npos)
            end = slashed.size();
        const Util::String part(slashed.substr(start, end - start));
        // Refused wherever it stands, even in "a/../b", which would stay inside. This has to
        // happen before Normalise, which could fold the ".." away.
        if (part == "..")
            return Util::String();
        start = end + 1;
    }
    Util::FileName folded(slashed);
    folded.Normalise();
    // A name such as "./" comes down to the folder itself and names nothing to unpack.
    if (folded.empty() || folded == "." || folded.IsAbsolute())
        return Util::String();
    return folded;
}

bool CUnzipper::HasUnixMode(const FileInfo& info)
{
    // Both parts are needed: the upper byte names the system that wrote the entry, and the upper
    // 16 bits of the attributes hold the mode. A versionMadeBy of 0x031E gives 3, so the mode
    // counts if it is not 0.
    return (info.versionMadeBy >> 8) == unixHost && (info.externalAttributes >> 16) != 0;
}

bool CUnzipper::UnzipFile(const Util::FileName& path, const Util::FileName& within, const Util::FileName& modeOf)
{
    FileInfo info;
    if (!GetFileInfo(info))
        return Refuse(unreadable);
    // Without modeOf, a file already at path lends its permissions to the new one when the archive
    // has no Unix modes.
    return ExtractCurrent(path, within, info, modeOf.empty() ? path : modeOf);
}

// Answers false so that a caller can record the reason and return in one statement.
bool CUnzipper::Refuse(Util::String reason)
{
    failure = std::move(reason);
    return false;
}

// To be called straight after the failed step, before another call can change errno.
bool CUnzipper::RefuseWithSystemError()
{
    return Refuse(Util::String(std::strerror(errno)));
}

// The tests run from name to kind to place to size, and the output file is opened only when all
// have passed. Folders may already have been made when a later test refuses the entry.
bool CUnzipper::ExtractCurrent(const Util::FileName& path, const Util::FileName& within, const FileInfo& info,
                               const Util::FileName& modeOf)
{
    failure.clear();
    // The entry's own name is tested even where the caller chose the destination, as UnzipFile
    // does.
    if (SafeEntryName(info.name).empty())
        return Refuse(leavesFolder);
    const int mode = EntryMode(info, modeOf);
    if (mode < 0)
        return Refuse("The archive holds a link, a device or a pipe here, not a file.");
    const Util::FileName destination = path.GetFullPath();
    const Util::FileName folder = within.empty() ? destination.GetDirectory() : within.GetFullPath();
    // By name here; the links on the way are looked at as the folders are made.
    const std::filesystem::path relative =
        std::filesystem::path(destination.c_str()).lexically_relative(folder.c_str());
    // With destination "/a/b/f" and folder "/a" this is "b/f". A "." would be the folder itself,
    // and ".." at the start a place outside it.
    if (relative.empty() || relative == "." || *relative.begin() == "..")
        return Refuse(leavesFolder);
    // Some archives mark a folder only by its Unix type, without a separator at the end of the
    // name.
    const bool unixFolder =
        (info.versionMadeBy >> 8) == unixHost && ((info.externalAttributes >> 16) & S_IFMT) == S_IFDIR;
    if (info.isFolder || unixFolder) {
        failure = CreateFoldersInside(folder, destination);
        return failure.empty();
    }
    failure = CreateFoldersInside(folder, destination.GetDirectory());
    if (!failure.empty())
        return false;
    // Asked again now that the folders exist and their real place can be looked up.
    if (!Platform::LiesInside(destination.GetDirectory().c_str(), folder.c_str()))
        return Refuse("A link on the way leads out of the folder it is unpacked into.");
    // The zero test guards the division, which drops the remainder: 2001999 bytes from 2000 packed
    // give 1000 and pass, 2002000 give 1001 and are refused.
    if (info.uncompressedSize > ratioCheckSize &&
        (info.compressedSize == 0 || info.uncompressedSize / info.compressedSize > maximumRatio))
        return Refuse(Util::String::Format("The entry claims to unpack to over %llu times its packed size.",
                                           static_cast<unsigned long long>(maximumRatio)));
    // The size the entry claims is counted before anything is written. The reading loop below then
    // holds the entry to that claim.
    if (totalWritten + info.uncompressedSize > totalLimit)
        return Refuse(Util::String::Format("The archive unpacks to more than %s in all.",
                                           Util::FormatByteSize(totalLimit, 1).c_str()));

    TemporaryOutput output(destination, mode);
    if (!output.IsOpen())
        return RefuseWithSystemError();
    if (unzOpenCurrentFile(Handle(archive)) != UNZ_OK)
        return Refuse(unreadable);
    std::vector<char> block(blockSize);
    std::uint64_t written = 0;
    for (;;) {
        // A positive count is data, 0 is the end of the entry and a negative count an error.
        const int count = unzReadCurrentFile(Handle(archive), block.data(), static_cast<unsigned>(block.size()));
        if (count == 0)
            break;
        // The first failing test sets the reason and ends the loop. Excess data is noticed before
        // it is written, so the temporary file does not grow past the claimed size.
        if (count < 0)
            failure = count == UNZ_ERRNO ? Util::String(std::strerror(errno)) : Util::String(damaged);
        else if (written + static_cast<std::uint64_t>(count) > info.uncompressedSize)
            failure = "The entry holds more data than the archive says.";
        else if (!output.Write(block.data(), static_cast<std::size_t>(count)))
            failure = std::strerror(errno);
        if (!failure.empty())
            break;
        written += static_cast<std::uint64_t>(count);
    }
    // Closed after a failed loop too, so that no entry is left open in the archive. The checksum
    // is judged by this call once all data has been read, which is why its answer is kept.
    const int closed = unzCloseCurrentFile(Handle(archive));
    if (!failure.empty())
        return false;
    if (closed == UNZ_CRCERROR)
        return Refuse("The unpacked data does not match its checksum.");
    if (closed != UNZ_OK)
        return Refuse(damaged);
    if (written != info.uncompressedSize)
        return Refuse("The entry holds less data than the archive says.");
    // Only entries read completely count towards the limit.
    totalWritten += written;
    return output.Commit(info.dosDate) || RefuseWithSystemError();
}

bool CUnzipper::UnzipTo(const char* folder, bool ignorePath)
{
    if (!archive)
        return false;
    const Util::FileName target = folder ? Util::FileName(folder) : outputFolder;
    if (target.empty())
        return Refuse(std::strerror(ENOENT));
    if (!CreateFolder(target))
        return RefuseWithSystemError();
    FileInfo info;
    if (!GetFileInfo(info))
        return Refuse(unreadable);
    // With paths ignored, files land directly in the target, so a folder entry has nothing to do
    // and counts as a success.
    if (info.isFolder && ignorePath) {
        failure.clear();
        return true;
    }
    Util::String name = SafeEntryName(info.name);
    if (name.empty())
        return Refuse(leavesFolder);
    // Entries of the same name from different folders then share one destination: "docs\a.txt" and
    // "img\a.txt" both become "a.txt", and the later one replaces the earlier.
    if (ignorePath)
        name = Util::FileName(name).GetFileName();
    const Util::FileName destination(target, name);
    return ExtractCurrent(destination, target, info, destination);
}

bool CUnzipper::UnzipTo(int index, const char* folder, bool ignorePath)
{
    return GotoFile(index) && UnzipTo(folder, ignorePath);
}

bool CUnzipper::UnzipAll(const char* folder, bool ignorePath)
{
    // An archive without entries answers false, not an empty success.
    if (!archive || !folder || !CreateFolder(folder) || GetFileCount() == 0 || !GotoFirstFile())
        return false;
    do {
        // The first failure ends the run and leaves its reason in failure; files unpacked before
        // it stay in place.
        if (!UnzipTo(folder, ignorePath))
            return false;
    } while (GotoNextFile());
    return true;
}

bool CUnzipper::Unzip(bool ignorePath)
{
    return !outputFolder.empty() && UnzipAll(outputFolder.c_str(), ignorePath);
}

// Adds up the sizes the entries claim, without unpacking them, and leaves out entries that cannot
// be read. It moves the current entry, so a caller has to choose its entry again afterwards.
std::uint64_t CUnzipper::GetTotalSize()
{
    std::uint64_t total = 0;
    if (!GotoFirstFile())
        return 0;
    FileInfo info;
    do {
        if (GetFileInfo(info))
            total += info.uncompressedSize;
    } while (GotoNextFile());
    return total;
}

bool CUnzipper::SetOutputFolder(const char* folder)
{
    if (!folder || !*folder)
        return false;
    const Util::FileName name(folder);
    // A file of that name is refused before outputFolder is changed; a missing folder is created
    // below.
    if (name.Exists() && !name.IsDirectory())
        return false;
    outputFolder = name;
    return CreateFolder(name);
}

bool CUnzipper::CreateFolder(const Util::FileName& path)
{
    if (path.empty())
        return false;
    // An existing folder is a success; anything else under that name cannot become one.
    if (path.Exists())
        return path.IsDirectory();
    return path.CreateDirectories();
}

bool CUnzipper::CreateFilePath(const Util::FileName& path)
{
    // Makes only the folders above path, not path itself; a path without a folder part answers
    // false.
    const Util::FileName folder = path.GetDirectory();
    return !folder.empty() && CreateFolder(folder);
}

bool CUnzipper::SetFileModTime(const Util::FileName& path, unsigned long dosDate)
{
    const timespec times[2] = {{0, UTIME_OMIT}, DosTimeToTimespec(dosDate)};
    // Dates a link itself and not the file it leads to, and leaves the access time as it is.
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}
