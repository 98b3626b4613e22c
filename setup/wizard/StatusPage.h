#pragma once

// "Choose Components": the local and the downloadable component trees (as tabs
// while both hold components), the selected record's properties, the download
// and space needed and the install location. Before moving on it asks about
// components that are installed in the same or a later version already.

#include "setup/engine/InstallInfo.h"
#include "setup/wizard/WizardPage.h"

#include <cstdint>
#include <memory>

class CStatusTree;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabBar;
class QTimer;
class QTreeWidgetItem;
namespace Setup {
class CDownloadSizeRequests;
}

class CStatusPage : public Setup::CWizardPage {
    Q_OBJECT
public:
    enum : int {
        IDD = 236,
        IDC_TABS = 1130,
        IDC_DETAILS = 2192,
        IDC_DOWNLOAD = 1048,
        IDC_SPACE = 1049,
        IDC_LOCATION = 1052,
        TIMER_PERIOD_MS = 10000,
    };
    explicit CStatusPage(MFCUtil::CPropertySheetBase* sheet);
    ~CStatusPage() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    int OnWizardNext() override;
    bool IsPageApplicable() override;
    bool IsPageComplete() override;
    void OnKickIdle() override;

    void FillTrees();
    void UpdateDetails();
    void ComputeSpaceRequired();
    CStatusTree& GetVisibleTree() const;
    CStatusTree& GetTree(bool local) const { return local ? *localTree : *downloadableTree; }
    // The records of both trees by key, as the trees stood at the last fill:
    // the trees do not change while the page is shown.
    const Setup::RecordIndex& Records() const { return records; }
    void SetInstallLocation(const Util::String& path);
    // The install folder, or before one is chosen the folder that will be offered.
    static Util::String InstallFolder();
    void OnTimer();
    void Refresh() { FillTrees(); }
    void SelectTab(int index);

    QTabBar* GetTabs() const { return tabs; }
    QStringList DetailLines() const;
    // Whether the update server is being asked a size the page shows.
    bool IsAskingSizes() const;
    std::int64_t GetSpaceRequired() const { return spaceRequired; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowInstallLocation();
    void FillTree(CStatusTree& tree, CInstallInfo& root);
    void AddSubtree(CStatusTree& tree, QTreeWidgetItem* parent, CInstallInfo& record, int depth);
    void OnTreeSelChanged(CStatusTree& tree);
    void ShowVisibleTree();
    void ReadFreeSpace();
    // The record whose properties the details list shows; null for none.
    CInstallInfo* ShownRecord() const;
    // The total download and the shown record's download size, as far as the
    // server has told them; the sizes not yet told are asked.
    void ShowDownloadSizes();
    Util::String DownloadSizeLine(const CInstallInfo& record) const;

    QListWidget* details = nullptr;
    QTabBar* tabs = nullptr;
    bool filling = false;
    std::int64_t freeSpace = -1;
    std::int64_t spaceRequired = 0;
    CStatusTree* localTree = nullptr;
    CStatusTree* downloadableTree = nullptr;
    Setup::RecordIndex records;
    QTimer* timer = nullptr;
    // Shown while the selection needs more space than there is.
    QLabel* warning = nullptr;
    // The whole install location; the edit shows it shortened to its width.
    QString location;
    // The sizes the page shows, asked while it is shown.
    std::unique_ptr<Setup::CDownloadSizeRequests> sizes;
};
