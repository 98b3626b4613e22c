#pragma once

// CInstallInfo: one record of a component tree, read from a component
// manifest ("components.xml"). A record is a group ("node" element) or a
// component ("component" element). Two trees exist per process: the local one
// (the manifest beside setup) and the downloadable one (the update area's).

#include "foundation/FileName.h"
#include "foundation/String.h"
#include "foundation/Tree.h"
#include "foundation/Version.h"
#include "foundation/XML.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <unordered_map>

class CSetupEngine;
namespace Setup {
class ListReading;

// A download size as far as the update server has told it: the bytes, none
// when the server does not give one of the sizes they add up; and how many
// of those sizes the server has not been asked yet.
struct DownloadSize {
    std::optional<std::int64_t> bytes = 0;
    int toAsk = 0;
};
}  // namespace Setup

class CInstallInfo : public Util::Tree<CInstallInfo> {
public:
    CInstallInfo(const Util::String& name, bool isComponent);
    // Copies every field; the copy has no parent and no children.
    CInstallInfo(const CInstallInfo& other);
    CInstallInfo& operator=(const CInstallInfo&) = delete;
    ~CInstallInfo() override;  // deletes the children

    Util::String GetKey() const;

    bool IsLocal() const;
    bool IsDownloadable() const;
    bool IsZip() const;
    bool IsInstalled() const;
    bool AllSelected() const;
    bool AnySelected() const;
    // The download size of this record when selected plus that of every
    // descendant: no bytes when any of them is selected with a size the
    // server does not give.
    Setup::DownloadSize GetDownloadSize() const;
    // This record's own download size, whether selected or not.
    Setup::DownloadSize OwnDownloadSize() const;
    // This record's own download size, none while it is not known; the
    // installed size, none when the list gives none.
    std::optional<std::int64_t> KnownDownloadSize() const;
    std::optional<std::int64_t> KnownInstalledSize() const;
    std::int64_t GetInstallSize(bool includeInstalled) const;
    Util::Version GetInstalledVersion() const;

    // Adds the records of a "node" or "component" element under parent; this
    // record is the template a component is read into.
    void ReadElement(Setup::ListReading& reading, CInstallInfo* parent, const Util::XMLElement& element);

    Util::String id;
    Util::String componentXml;
    Util::FileName file;
    Util::FileName installSubDir;
    Util::String name;
    Util::FileName program;
    Util::String summary;
    Util::Version version{0, 0, 0, 0};
    Util::Version installedVersion{0, 0, 0, 0};
    Util::String description;
    std::time_t date = 0;
    std::int64_t downloadSize = 0;
    // A component of the update server's list has its download size asked of
    // the server only once it is needed (CSetupEngine::AskDownloadSize):
    // until then downloadSize is -1, as for a size the server does not give.
    bool downloadSizeAsked = true;
    std::int64_t installedSize = 0;
    bool selected = false;
    bool runAfterInstall = false;
    int isComponent = 0;
    bool exec = false;
    Util::String sha256;  // 64 hex digits, or empty

private:
    void ReadComponent(Setup::ListReading& reading, CInstallInfo* parent, const Util::XMLElement& element);
    bool BelongsTo(const CInstallInfo* root) const;
};

namespace Setup {

// The first record (pre-order, root included) of each key in the local and in
// the downloadable tree, found without a walk of either tree: the trees as
// they stood when it was made, and the records added to it since.
class RecordIndex {
public:
    RecordIndex() = default;  // of no record
    static RecordIndex OfBothTrees();

    CInstallInfo* Find(const Util::String& key, bool inLocal) const;
    // A record that comes after every record of its tree in pre-order.
    void Add(CInstallInfo& record, bool inLocal);

private:
    std::array<std::unordered_map<Util::String, CInstallInfo*>, 2> firstOfKey;  // downloadable, local
};

// One reading of a component list into the local or the downloadable tree.
// Each component read finds the records of its key in both trees through the
// index; every record the reading adds goes through Append.
class ListReading {
public:
    ListReading(CSetupEngine& engine, const Util::FileName& list, bool local);

    // The index's Find, for the trees as the reading has made them.
    CInstallInfo* Find(const Util::String& key, bool inLocal) const { return records.Find(key, inLocal); }
    // The record becomes the parent's last child: after every record of its
    // tree in pre-order, as each record a list adds stands.
    void Append(CInstallInfo& parent, CInstallInfo* record);

    CSetupEngine& engine;
    const Util::FileName list;
    const bool local;

private:
    RecordIndex records;
};

// A size as setup shows it: with one decimal in the largest unit that fits,
// "Unknown" for a size not known.
Util::String SizeText(std::optional<std::int64_t> bytes);
// A download size as setup shows it: as SizeText once known; while the server
// is still to be asked for a part of it, that it is being asked (a page that
// shows it asks it), with how many sizes when more than one.
Util::String DownloadSizeText(const DownloadSize& size);

// The process-wide tree roots.
CInstallInfo& GetLocalRoot();
CInstallInfo& GetDownloadableRoot();
// Replaces the downloadable tree by a new, empty root of that name.
void ReplaceDownloadableRoot(const Util::String& name);
// Both trees back to new, empty roots ("Local Components", "Downloadable
// Components"); for tests and for a fresh start.
void ResetComponentTrees();

// Calls visit on every record of the tree below root, in pre-order, root included.
template <class Visit>
void ForEachRecord(CInstallInfo& root, Visit visit)
{
    for (CInstallInfo* record = &root; record; record = record->Next())
        visit(*record);
}

}  // namespace Setup
