/*
 * Reads component lists into two process-wide trees of install records and answers questions about
 * them: what is installed, what is selected, and how many bytes a download or an installation
 * takes. ReadElement turns each group into a record at once and reads each component into a
 * temporary template, which is copied into the tree only when it passes every check. A ListReading
 * carries the list's settings and an index of both trees, so a new component can be weighed
 * against the record of the same key on the other side. The totals are worked out by recursion on
 * each call, not stored.
 */
#include "setup/engine/InstallInfo.h"

#include "foundation/Exception.h"
#include "foundation/RegistryKey.h"
#include "foundation/WinUtil.h"
#include "platform/PathPlace.h"
#include "setup/engine/SetupEngine.h"
#include "setup/engine/Unzipper.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<CInstallInfo> localRoot;
std::unique_ptr<CInstallInfo> downloadableRoot;

const Util::Version noVersion(0, 0, 0, 0);

bool IsZero(const Util::Version& version) { return version == noVersion; }

// "file:", "http:", "c:" and any other URL scheme or drive in front.
bool HasScheme(const Util::String& text)
{
    const std::size_t colon = text.find(':');
    if (colon == Util::String::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text.front())))
        return false;
    for (std::size_t at = 1; at < colon; ++at) {
        const unsigned char ch = static_cast<unsigned char>(text[at]);
        if (!std::isalnum(ch) && ch != '+' && ch != '-' && ch != '.')
            return false;
    }
    return true;
}

// Builds the exception without throwing it, so that callers write the throw themselves and the
// control flow stays visible there.
Util::Exception OutsideFolder(const Util::XMLElement& element, const char* attribute, const char* text,
                              const char* folder)
{
    return Util::Exception(element, Util::String::Format("The \"%s\" attribute \"%s\" must be a relative path "
                                                         "inside %s.",
                                                         attribute, text, folder)
                                        .c_str());
}

// A path attribute that must stay inside a folder (by default the install
// folder): relative, no URL or drive, no "..".
Util::FileName RelativePathAttribute(const Util::XMLElement& element, const char* attribute,
                                     const char* folder = "the installation folder")
{
    // A missing and an empty attribute both give an empty file name, which callers take as "not
    // given" and not as an error.
    const char* text = element.GetAttribute(attribute);
    if (!text || !*text)
        return Util::FileName();
    Util::String slashed(text);
    // Backslashes become slashes first, so that the checks below see one separator and "a\..\b" is
    // caught like "a/../b". The error message still quotes the attribute as it was written.
    slashed.ReplaceAll("\\", "/");
    bool climbs = slashed.front() == '/' || HasScheme(slashed);
    // Compares whole path segments with "..", so "data..old/x" passes and "data/../x" is refused.
    // The search stops at the first such segment; a trailing slash only yields one last, empty
    // segment.
    for (std::size_t start = 0; !climbs && start <= slashed.size();) {
        std::size_t end = slashed.find('/', start);
        if (end == Util::String::npos)
            end = slashed.size();
        climbs = slashed.compare(start, end - start, "..") == 0;
        start = end + 1;
    }
    if (climbs)
        throw OutsideFolder(element, attribute, text, folder);
    return Util::FileName(slashed);
}

// Reads a byte count that must be a plain decimal number. A missing or empty attribute gives 0; a
// negative number, one too large for 64 bits, or trailing text as in "12kb" throws.
std::int64_t SizeAttribute(const Util::XMLElement& element, const char* attribute)
{
    const char* text = element.GetAttribute(attribute);
    if (!text || !*text)
        return 0;
    std::int64_t value = 0;
    const char* end = text + std::char_traits<char>::length(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || value < 0)
        throw Util::Exception(
            element, Util::String::Format("Illegal integer value \"%s\" on \"%s\" attribute.", text, attribute).c_str());
    return value;
}

Util::String Sha256Attribute(const Util::XMLElement& element)
{
    // Only a missing attribute means "no digest". One that is present but empty fails the length
    // check and throws.
    const char* text = element.GetAttribute("sha256");
    if (!text)
        return Util::String();
    Util::String digest(text);
    bool good = digest.size() == 64;
    for (char ch : digest)
        good = good && std::isxdigit(static_cast<unsigned char>(ch));
    if (!good)
        throw Util::Exception(element, Util::String::Format("Illegal sha256 value \"%s\".", text).c_str());
    // Lower case gives each digest a single spelling, so "AB..." and "ab..." are stored alike.
    for (char& ch : digest)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return digest;
}

std::time_t ReadDate(const Util::XMLElement& element)
{
    const Util::String text = element.GetText();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The time of day is optional: "2024-05-31" fills three fields and leaves the time at
    // 00:00:00. Fewer than three fields count as no date and give 0, whereas fields out of range
    // throw.
    if (std::sscanf(text.c_str(), "%4d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) < 3)
        return 0;
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        throw Util::Exception(element, Util::String::Format("Illegal date \"%s\" in <date>.", text.c_str()).c_str());
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applies. The fields are
    // taken as local time.
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

// Serialises the element with its own tag and children, adding no indentation or line breaks.
Util::String OuterXml(const Util::XMLElement& element)
{
    TiXmlPrinter printer;
    printer.SetIndent("");
    printer.SetLineBreak("");
    element.GetNode()->Accept(&printer);
    return Util::String(printer.CStr());
}

// The installed size of a file, folder or zip archive on disk.
std::int64_t SizeOnDisk(const Util::FileName& file, bool zip)
{
    // For an archive, the total the unzipper reports is used and not the size of the archive file.
    // A refused archive throws before its total is read.
    if (zip) {
        CUnzipper archive(file.c_str());
        if (!archive.GetRefusal().empty())
            throw Util::Exception(archive.GetRefusal().c_str());
        return static_cast<std::int64_t>(archive.GetTotalSize());
    }
    if (IsRealDirectory(file)) {
        std::int64_t total = 0;
        // Adds up the files at every depth. A negative size counts as 0, so it can't lower the
        // total.
        for (const Util::FileName& entry : file.GetEntries(Util::FileName::ENTRY_FILES | Util::FileName::ENTRY_DESCEND))
            total += std::max<std::int64_t>(entry.GetSize(), 0);
        return total;
    }
    return std::max<std::int64_t>(file.GetSize(), 0);
}

}  // namespace

CInstallInfo::CInstallInfo(const Util::String& displayName, bool component)
    : Tree("?"), name(displayName), isComponent(component ? 1 : 0)
{
    // Only the name is set at this point, so the lookup uses it as the key. With an empty name, as
    // for the templates in ReadElement, it returns the zero version without opening the registry.
    installedVersion = GetInstalledVersion();
}

// The fields are listed by hand. A new field must be added here too, or it is lost when
// ReadComponent puts its copy into the tree.
CInstallInfo::CInstallInfo(const CInstallInfo& other)
    : Tree(other),
      id(other.id),
      componentXml(other.componentXml),
      file(other.file),
      installSubDir(other.installSubDir),
      name(other.name),
      program(other.program),
      summary(other.summary),
      version(other.version),
      installedVersion(other.installedVersion),
      description(other.description),
      date(other.date),
      downloadSize(other.downloadSize),
      downloadSizeAsked(other.downloadSizeAsked),
      installedSize(other.installedSize),
      selected(other.selected),
      runAfterInstall(other.runAfterInstall),
      isComponent(other.isComponent),
      exec(other.exec),
      sha256(other.sha256)
{
}

CInstallInfo::~CInstallInfo()
{
    // Each removal makes the next child the first one, so the loop ends when none is left.
    while (CInstallInfo* child = GetFirstChild())
        RemoveChild(child, true);
}

// The key under which a record is found in the registry and in RecordIndex. Changing id or name
// after a record has been indexed does not move its entry.
Util::String CInstallInfo::GetKey() const { return id.empty() ? name : id; }

// Walks up through the parents, starting with the record itself, so a root belongs to its own
// tree. A record not yet appended, such as a template, belongs to neither.
bool CInstallInfo::BelongsTo(const CInstallInfo* root) const
{
    for (const CInstallInfo* record = this; record; record = record->GetParent()) {
        if (record == root)
            return true;
    }
    return false;
}

bool CInstallInfo::IsLocal() const { return BelongsTo(&Setup::GetLocalRoot()); }
bool CInstallInfo::IsDownloadable() const { return BelongsTo(&Setup::GetDownloadableRoot()); }
bool CInstallInfo::IsZip() const { return file.GetExtension().CompareNoCase("zip") == 0; }
bool CInstallInfo::IsInstalled() const { return !IsZero(installedVersion); }

bool CInstallInfo::AllSelected() const
{
    // Groups are judged by their contents and components by their own flag; the children of a
    // component are not looked at. A group without children counts as all selected here, but
    // AnySelected returns false for it.
    for (const CInstallInfo* child = GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->isComponent ? !child->selected : !child->AllSelected())
            return false;
    }
    return true;
}

bool CInstallInfo::AnySelected() const
{
    for (const CInstallInfo* child = GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->isComponent ? child->selected : child->AnySelected())
            return true;
    }
    return false;
}

Setup::DownloadSize CInstallInfo::GetDownloadSize() const
{
    // A total with a part not known is not known: it is not the sum of the rest.
    Setup::DownloadSize total = selected ? OwnDownloadSize() : Setup::DownloadSize{};
    for (const CInstallInfo* child = GetFirstChild(); child; child = child->GetNextSibling()) {
        const Setup::DownloadSize part = child->GetDownloadSize();
        // One unknown part makes the whole sum unknown, while toAsk goes on counting. Parts of 100
        // bytes and 50 bytes give 150; parts of 100 bytes and none give none.
        total.bytes = total.bytes && part.bytes ? std::optional(*total.bytes + *part.bytes) : std::nullopt;
        total.toAsk += part.toAsk;
    }
    return total;
}

Setup::DownloadSize CInstallInfo::OwnDownloadSize() const
{
    // A size not asked yet counts as 0 bytes with toAsk at 1, not as unknown. As long as toAsk is
    // above 0, the bytes of a total are therefore only a partial sum.
    if (!downloadSizeAsked)
        return {.bytes = 0, .toAsk = 1};
    return {.bytes = KnownDownloadSize(), .toAsk = 0};
}

std::optional<std::int64_t> CInstallInfo::KnownDownloadSize() const
{
    return downloadSize < 0 ? std::nullopt : std::optional(downloadSize);
}

std::optional<std::int64_t> CInstallInfo::KnownInstalledSize() const
{
    // A size of 0 stands for "not given", which is what SizeAttribute returns when the list has no
    // size.
    return installedSize == 0 ? std::nullopt : std::optional(installedSize);
}

std::int64_t CInstallInfo::GetInstallSize(bool includeInstalled) const
{
    // An unselected record adds nothing itself, but its descendants are still counted. Unless
    // includeInstalled is set, records with any installed version are left out, even when a newer
    // version is selected.
    std::int64_t total = selected && (includeInstalled || !IsInstalled()) ? installedSize : 0;
    for (const CInstallInfo* child = GetFirstChild(); child; child = child->GetNextSibling())
        total += child->GetInstallSize(includeInstalled);
    return total;
}

// Tries the sources in order and returns the first version that is not zero: the numbers under the
// component's registry key, the version text there, the version of the program's registered file,
// and last the uninstall entries. It reads id, name and program, so these must be set before the
// call.
Util::Version CInstallInfo::GetInstalledVersion() const
{
    const Util::String key = GetKey();
    if (!key.empty()) {
        const auto components = WinUtil::CRegistryKey::OpenExisting(HKEY_LOCAL_MACHINE, Setup::componentsKey + key);
        if (components.IsOpen()) {
            const Util::Version numbers(static_cast<int>(components.ReadInt("v1")),
                                        static_cast<int>(components.ReadInt("v2")),
                                        static_cast<int>(components.ReadInt("v3")),
                                        static_cast<int>(components.ReadInt("v4")));
            if (!IsZero(numbers))
                return numbers;
            const Util::Version text(components.ReadString("version").c_str());
            if (!IsZero(text))
                return text;
        }
    }
    // The remaining sources concern the program file, so a component without one ends here as not
    // installed.
    if (program.empty())
        return noVersion;
    const Util::FileName registered = WinUtil::FindAppPath(program.GetFileName().c_str());
    if (!registered.empty()) {
        const Util::Version fromFile(registered);
        if (!IsZero(fromFile))
            return fromFile;
    }
    const auto uninstall = WinUtil::CRegistryKey::OpenExisting(HKEY_LOCAL_MACHINE, Setup::uninstallKey);
    if (!uninstall.IsOpen())
        return noVersion;
    // The first entry with the matching display name decides the result. Each path from there on
    // returns, and later entries are not examined.
    for (WinUtil::CRegistryKey::SubKeyIterator entry(uninstall); !entry.AtEnd(); entry.Next()) {
        if (entry.Current().ReadString("DisplayName") != "Orvane Product Configuration")
            continue;
        const Util::String command = entry.Current().ReadString("UninstallString");
        const std::size_t switchAt = command.find("-f");
        if (switchAt == Util::String::npos)
            return noVersion;
        // The text after "-f" is a path, perhaps in quotes. Only its folder is used: the program
        // is looked for there under a fixed name.
        Util::String path(command.substr(switchAt + 2));
        if (!path.empty() && path.front() == '"')
            path.erase(0, 1);
        if (!path.empty() && path.back() == '"')
            path.pop_back();
        const Util::FileName older(Util::FileName(path).GetDirectory(), "Orvane");
        if (!older.IsFile())
            return noVersion;
        const Util::Version fromFile(older);
        // The program file exists but carries no version, so it is reported as 2.0.0.0. A zero
        // version would make IsInstalled say that it is absent.
        return IsZero(fromFile) ? Util::Version(2, 0, 0, 0) : fromFile;
    }
    return noVersion;
}

void CInstallInfo::ReadElement(Setup::ListReading& reading, CInstallInfo* parent, const Util::XMLElement& element)
{
    if (element.GetName() == "component") {
        ReadComponent(reading, parent, element);
        return;
    }
    const char* groupName = element.GetAttribute("name");
    auto* group = new CInstallInfo(groupName ? groupName : "", false);
    // The group is appended before its children are read, because the index relies on records
    // arriving in pre-order. From here on the tree owns it.
    reading.Append(*parent, group);
    for (auto child = element.Begin(); child != element.End(); ++child) {
        const Util::String childName = child.GetName();
        if (childName == "summary") {
            group->summary = child.GetText();
        } else if (childName == "component" || childName == "node") {
            // A new template for each child keeps fields of one component from showing up in the
            // next. A nested group leaves the template unused and creates its own record.
            CInstallInfo fresh("", false);
            fresh.ReadElement(reading, group, child);
        }
    }
}

// Fills this template from the element and appends a copy of it. An early return adds nothing to
// the tree: this happens for an empty href or a missing file when files are looked for beside the
// manifest, and for a repeated downloadable component. Malformed attributes throw instead.
void CInstallInfo::ReadComponent(Setup::ListReading& reading, CInstallInfo* parent, const Util::XMLElement& element)
{
    CSetupEngine& engine = reading.engine;
    const char* text = element.GetAttribute("name");
    name = text ? text : "";
    isComponent = 1;
    installSubDir = RelativePathAttribute(element, "installsubdir");
    if (element.GetAttribute("exe"))
        program = RelativePathAttribute(element, "exe");
    exec = element.GetBoolAttribute("exec");
    runAfterInstall = element.GetBoolAttribute("runafterinstall");
    componentXml = OuterXml(element);
    text = element.GetAttribute("version");
    version = Util::Version(text ? text : "");
    if (IsZero(version))
        version = Util::Version(1, 0, 0, 0);
    text = element.GetAttribute("id");
    id = text ? text : "";
    sha256 = Sha256Attribute(element);
    const std::int64_t sizeAttribute = SizeAttribute(element, "size");
    const bool selectIfNewer = element.GetBoolAttribute("selectifnewer");
    // Must come after name, id and program have been read, since the lookup uses all three.
    installedVersion = GetInstalledVersion();

    const bool local = reading.local;
    const char* href = element.GetAttribute("href");
    const Util::String hrefText = href ? href : "";
    // An href is a path beside the manifest for the local list, and also for the downloadable list
    // when the engine has a local folder. Otherwise it is kept as written and no file is looked
    // up.
    if (local || !engine.localFolder.empty()) {
        // A file beside the manifest, never one elsewhere on this machine.
        const char* const besideManifest = "the manifest's folder";
        const Util::FileName relative = RelativePathAttribute(element, "href", besideManifest);
        if (relative.empty())
            return;
        const Util::FileName folder = reading.list.GetFullPath().GetDirectory();
        file = Util::FileName(folder, relative);
        // Resolved: a link beside the manifest may not lead elsewhere. The
        // path as written stays inside (checked above), so only a link takes
        // it out; "." and the like name the folder itself.
        switch (Platform::PlaceInFolder(file.c_str(), folder.c_str())) {
        case Platform::PathPlace::below:
            break;
        case Platform::PathPlace::folderItself:
            throw OutsideFolder(element, "href", hrefText.c_str(), besideManifest);
        case Platform::PathPlace::outside:
            throw Util::Exception(element, Util::String::Format("The \"href\" attribute \"%s\" leads through a "
                                                                "link out of %s.",
                                                                hrefText.c_str(), besideManifest)
                                               .c_str());
        }
        if (!file.Exists())
            return;
        installedSize = SizeOnDisk(file, IsZip());
        if (!local)
            downloadSize = file.GetSize();
    } else {
        // The server is asked for the size once it is needed: a list of many
        // components is read without a request for each.
        file = Util::FileName(hrefText);
        downloadSize = -1;
        downloadSizeAsked = false;
    }
    if (!local) {
        // For a downloadable component the size stated in the list replaces the one measured on
        // disk, even when the list gives none and the value becomes 0.
        installedSize = sizeAttribute;
        // A downloadable record with the same key and version is already in the tree, so this one
        // is dropped. The same key with a different version is still added.
        if (const CInstallInfo* twin = reading.Find(GetKey(), false); twin && twin->version == version)
            return;
    }

    selected = false;
    // Only a version newer than the installed one can be selected, and it is compared with the
    // first record of its key in the other tree. With 1.0 installed and 1.2 in both trees, the
    // local one is selected whatever selectifnewer says. A 1.3 against that 1.2 is selected only
    // if selectifnewer is set, and an older one stays unselected.
    if (version > installedVersion) {
        CInstallInfo* other = reading.Find(GetKey(), !local);
        if (!other || version > other->version)
            selected = selectIfNewer;
        else if (other->version == version)
            selected = local;
        // Selecting this record clears the one in the other tree, so that the same component is
        // not taken from both.
        if (other && selected)
            other->selected = false;
    }

    for (auto child = element.Begin(); child != element.End(); ++child) {
        const Util::String childName = child.GetName();
        if (childName == "date")
            date = ReadDate(child);
        else if (childName == "summary")
            summary = child.GetText();
        else if (childName == "description")
            description = child.GetSourceInnerXml();
    }
    // The copy takes the fields as they are now, so everything must be set before this line. The
    // template itself stays outside the tree.
    reading.Append(*parent, new CInstallInfo(*this));
}

namespace Setup {

Util::String SizeText(std::optional<std::int64_t> bytes)
{
    // A negative count is shown as unknown too, which also keeps it from turning into a huge
    // number in the unsigned conversion.
    return bytes && *bytes >= 0 ? Util::FormatByteSize(static_cast<unsigned long long>(*bytes), 1)
                                : Util::String("Unknown");
}

Util::String DownloadSizeText(const DownloadSize& size)
{
    // Both messages need bytes to be present. Once one part is known to have no size, the total
    // can't become known, so "Unknown" is shown even if other sizes are still to be asked.
    if (size.bytes && size.toAsk == 1)
        return "Asking the server...";
    if (size.bytes && size.toAsk > 1)
        return Util::String::Format("Asking the server for %d sizes...", size.toAsk);
    return SizeText(size.bytes);
}

CInstallInfo& GetLocalRoot()
{
    if (!localRoot)
        localRoot = std::make_unique<CInstallInfo>("Local Components", false);
    return *localRoot;
}

CInstallInfo& GetDownloadableRoot()
{
    if (!downloadableRoot)
        downloadableRoot = std::make_unique<CInstallInfo>("Downloadable Components", false);
    return *downloadableRoot;
}

// The old tree is destroyed, so pointers to its records, including those in a ListReading or
// RecordIndex made earlier, are no longer valid.
void ReplaceDownloadableRoot(const Util::String& name) { downloadableRoot = std::make_unique<CInstallInfo>(name, false); }

void ResetComponentTrees()
{
    localRoot = std::make_unique<CInstallInfo>("Local Components", false);
    downloadableRoot = std::make_unique<CInstallInfo>("Downloadable Components", false);
}

RecordIndex RecordIndex::OfBothTrees()
{
    RecordIndex index;
    // The flag also picks the array slot: false is 0 for the downloadable tree, true is 1 for the
    // local one. Roots and groups are indexed along with the components.
    for (const bool inLocal : {false, true})
        ForEachRecord(inLocal ? GetLocalRoot() : GetDownloadableRoot(),
                      [&](CInstallInfo& record) { index.Add(record, inLocal); });
    return index;
}

CInstallInfo* RecordIndex::Find(const Util::String& key, bool inLocal) const
{
    const auto found = firstOfKey[inLocal].find(key);
    return found == firstOfKey[inLocal].end() ? nullptr : found->second;
}

void RecordIndex::Add(CInstallInfo& record, bool inLocal)
{
    // emplace leaves an existing entry alone, so the first record added under a key stays the one
    // that Find returns. This is why records must be added in pre-order.
    firstOfKey[inLocal].emplace(record.GetKey(), &record);
}

// The index is built from the trees as they stand now, so a root that is to be replaced must be
// replaced before this.
ListReading::ListReading(CSetupEngine& engine, const Util::FileName& list, bool local)
    : engine(engine), list(list), local(local), records(RecordIndex::OfBothTrees())
{
}

void ListReading::Append(CInstallInfo& parent, CInstallInfo* record)
{
    // The parent takes ownership of the record and deletes it with its other children. The parent
    // must belong to the tree that the local flag names, or the record is indexed on the wrong
    // side.
    parent.InsertChild(record);
    records.Add(*record, local);
}

}  // namespace Setup
