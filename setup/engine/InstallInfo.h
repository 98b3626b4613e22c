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

#include <cstdint>
#include <ctime>

class CSetupEngine;

class CInstallInfo : public Util::Tree<CInstallInfo> {
public:
    CInstallInfo(const Util::String& name, bool isComponent);
    // Copies every field; the copy has no parent and no children.
    CInstallInfo(const CInstallInfo& other);
    CInstallInfo& operator=(const CInstallInfo&) = delete;
    ~CInstallInfo() override;  // deletes the children

    Util::String GetKey() const;
    // The first record (pre-order, root included) of the local or downloadable
    // tree whose key equals key exactly.
    static CInstallInfo* Find(const Util::String& key, bool local);

    bool IsLocal() const;
    bool IsDownloadable() const;
    bool IsZip() const;
    bool IsInstalled() const;
    bool AllSelected() const;
    bool AnySelected() const;
    std::int64_t GetDownloadSize() const;
    std::int64_t GetInstallSize(bool includeInstalled) const;
    Util::Version GetInstalledVersion() const;

    // Adds the records of a "node" or "component" element under parent; this
    // record is the template a component is read into.
    void ReadElement(CSetupEngine& engine, CInstallInfo* parent, const Util::XMLElement& element,
                     const Util::FileName& manifest);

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
    std::int64_t installedSize = 0;
    bool selected = false;
    bool runAfterInstall = false;
    int isComponent = 0;
    bool exec = false;
    Util::String sha256;  // 64 hex digits, or empty

private:
    void ReadComponent(CSetupEngine& engine, CInstallInfo* parent, const Util::XMLElement& element,
                       const Util::FileName& manifest);
    bool BelongsTo(const CInstallInfo* root) const;
};

namespace Setup {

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
