/*
 * Runs the wizard page on which components are ticked, and keeps its trees, details, sizes and
 * space check in step. Entering the page fills both trees from the local and downloadable roots
 * and starts a timer that reads the free space again. A change of tab or of current item leads to
 * UpdateDetails, which rewrites the details from the visible tree and then asks for the download
 * sizes; these come back later through a callback. The ticks live in the records themselves, so
 * the totals, the completeness check and the questions asked on Next walk the records and not the
 * tree items.
 */
#include "setup/wizard/StatusPage.h"

#include "setup/app/SetupApp.h"
#include "setup/engine/InstallInfo.h"
#include "setup/wizard/DownloadSizeRequests.h"
#include "setup/wizard/StatusTree.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/MessageBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTimer>

#include <ctime>

namespace {

constexpr unsigned questionStyle = 8 | MFCUtil::MB_DEFBUTTON2;  // Yes, Yes to All, No, No to All, Cancel
const Util::Version noVersion(0, 0, 0, 0);

// Counts only records marked as components, so a root that holds nothing but groups gives false.
// The walk goes over the whole tree even after a hit.
bool AnyComponents(CInstallInfo& root)
{
    bool any = false;
    Setup::ForEachRecord(root, [&any](CInstallInfo& record) { any = any || record.isComponent; });
    return any;
}

}  // namespace

CStatusPage::CStatusPage(MFCUtil::CPropertySheetBase* sheet) : CWizardPage(sheet, IDD, "Choose Components")
{
    MFCUtil::HideWindow(MFCUtil::GetDlgItem(this, Setup::IDC_PICTURE), true);
    PageText()->setMinimumHeight(PageText()->fontMetrics().lineSpacing() * 2);
    SetPageText("Tick the components you wish to install. Right-click a component to read its description.");
    tabs = new QTabBar(this);
    MFCUtil::SetControlId(tabs, IDC_TABS);
    tabs->addTab(QStringLiteral("Local Versions"));
    tabs->addTab(QStringLiteral("Downloadable Versions"));
    // Connected only after both tabs are added: adding the first tab makes it current and emits
    // this signal, and the handler would then use trees and a details list that do not exist yet.
    connect(tabs, &QTabBar::currentChanged, this, [this] {
        ShowVisibleTree();
        UpdateDetails();
    });
    localTree = new CStatusTree(*this, true);
    downloadableTree = new CStatusTree(*this, false);
    for (CStatusTree* tree : {localTree, downloadableTree}) {
        tree->setMinimumSize(MFCUtil::DialogUnitsToPixelsX(150), MFCUtil::DialogUnitsToPixelsY(90));
        connect(tree, &QTreeWidget::currentItemChanged, this, [this, tree] { OnTreeSelChanged(*tree); });
    }
    // "Tick the components ..." names the tabs when they show, else the tree.
    PageText()->setBuddy(tabs);
    details = new QListWidget(this);
    MFCUtil::SetControlId(details, IDC_DETAILS);
    details->setSelectionMode(QAbstractItemView::NoSelection);
    // The list's first line says what it holds.
    details->setAccessibleName(QStringLiteral("Properties"));
    details->setMinimumWidth(MFCUtil::DialogUnitsToPixelsX(120));
    auto* download = new QLabel(QStringLiteral("Total download required:"), this);
    // The id is how ShowDownloadSizes finds this label again to write its text; the space label
    // and the location edit are found in the same way.
    MFCUtil::SetControlId(download, IDC_DOWNLOAD);
    auto* space = new QLabel(QStringLiteral("Space required:"), this);
    MFCUtil::SetControlId(space, IDC_SPACE);
    warning = new QLabel(this);
    warning->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    auto* locationLabel = new QLabel(QStringLiteral("Installation location:"), this);
    auto* locationEdit = new QLineEdit(this);
    locationEdit->setReadOnly(true);
    MFCUtil::SetControlId(locationEdit, IDC_LOCATION);
    // The path is shortened to the edit's width, so it is shortened again when that changes.
    locationEdit->installEventFilter(this);

    Grid()->addWidget(tabs, 1, 1, 1, 2);
    // Both trees share one grid cell, so exactly one of them may be shown at a time;
    // ShowVisibleTree sees to that.
    Grid()->addWidget(localTree, 2, 1);
    Grid()->addWidget(downloadableTree, 2, 1);
    Grid()->addWidget(details, 2, 2);
    // The warning sits in the picture's column, which this page does not show.
    Grid()->addWidget(download, 3, 1, 1, 2);
    Grid()->addWidget(warning, 4, 0, Qt::AlignRight);
    Grid()->addWidget(space, 4, 1, 1, 2);
    auto* locationRow = new QHBoxLayout;
    locationRow->addWidget(locationLabel);
    locationRow->addWidget(locationEdit, 1);
    Grid()->addLayout(locationRow, 5, 1, 1, 2);
    Grid()->setRowStretch(2, 1);
    MFCUtil::HideWindow(warning, true);
    timer = new QTimer(this);
    timer->setInterval(TIMER_PERIOD_MS);
    connect(timer, &QTimer::timeout, this, [this] { OnTimer(); });
    // The callback runs ShowDownloadSizes again when sizes arrive, which updates the total and the
    // shown line without rebuilding the list.
    sizes = std::make_unique<Setup::CDownloadSizeRequests>([this] { ShowDownloadSizes(); });
}

// Defined here and not in the header because the unique_ptr needs the complete
// CDownloadSizeRequests to delete it, and the header only declares that class.
CStatusPage::~CStatusPage() = default;

bool CStatusPage::IsPageApplicable()
{
    return App().mode != CSetupEngine::MODE_REMOVE;
}

// A result with all bits set means the free space is not known and becomes -1. Code that uses
// freeSpace has to test for a negative value before comparing, or an unknown size would look like
// a full disk.
void CStatusPage::ReadFreeSpace()
{
    const std::uint64_t free = App().installFolder.GetFreeSpace();
    freeSpace = free == ~std::uint64_t(0) ? -1 : static_cast<std::int64_t>(free);
}

bool CStatusPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    ReadFreeSpace();
    return true;
}

bool CStatusPage::OnSetActive()
{
    // The tabs are of use only when there is a choice. With components in just one root they are
    // hidden, and GetVisibleTree picks the tree by itself.
    const bool both = AnyComponents(Setup::GetLocalRoot()) && AnyComponents(Setup::GetDownloadableRoot());
    MFCUtil::HideWindow(tabs, !both);
    if (both) {
        // Each entry to the page starts on the downloadable tab. The signal is blocked because the
        // trees still hold their previous fill here; FillTrees and ShowVisibleTree below do the
        // work of the handler.
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentIndex(1);
    }
    MFCUtil::HideWindow(MFCUtil::GetDlgItem(this, IDC_DOWNLOAD), !AnyComponents(Setup::GetDownloadableRoot()));
    FillTrees();
    ShowVisibleTree();
    ComputeSpaceRequired();
    timer->start();
    // Starts from the bare install folder; UpdateDetails adds the subfolder of a record once one
    // is current.
    SetInstallLocation(InstallFolder());
    return CWizardPage::OnSetActive();
}

bool CStatusPage::OnKillActive()
{
    timer->stop();
    // What the page no longer shows is not asked; the installation asks what it needs.
    sizes->Stop();
    SetNextText("&Next >");
    return CWizardPage::OnKillActive();
}

// Disk space can change while the page is open. The new figures are picked up by IsPageComplete
// and by the warning in OnKickIdle; the text of the space line is written in UpdateDetails.
void CStatusPage::OnTimer()
{
    ReadFreeSpace();
    ComputeSpaceRequired();
}

CStatusTree& CStatusPage::GetVisibleTree() const
{
    // isHidden tells whether the tabs were hidden explicitly, so the answer is right even before
    // the page itself is on screen, when isVisible would still be false. If neither root has
    // components, the local tree is chosen and shows its empty text.
    if (!tabs->isHidden())
        return tabs->currentIndex() == 0 ? *localTree : *downloadableTree;
    const bool onlyDownloadable = !AnyComponents(Setup::GetLocalRoot()) && AnyComponents(Setup::GetDownloadableRoot());
    return onlyDownloadable ? *downloadableTree : *localTree;
}

void CStatusPage::SelectTab(int index)
{
    tabs->setCurrentIndex(index);
}

void CStatusPage::ShowVisibleTree()
{
    CStatusTree& visible = GetVisibleTree();
    CStatusTree& other = &visible == localTree ? *downloadableTree : *localTree;
    // Must be read before the two HideWindow calls below, which change both states.
    const bool comingIntoView = visible.isHidden() && !other.isHidden();
    MFCUtil::HideWindow(localTree, &visible != localTree);
    MFCUtil::HideWindow(downloadableTree, &visible != downloadableTree);
    // The tree coming into view stands on the component the other one stood
    // on. Only then: a hidden tree that moved along with every arrow would
    // tell a screen reader of focus on a cell nobody sees.
    if (comingIntoView) {
        const CInstallInfo* record = CStatusTree::GetRecord(other.currentItem());
        QTreeWidgetItem* twin = record ? visible.FindItem(record->GetKey()) : nullptr;
        if (twin && visible.currentItem() != twin) {
            // Blocked so that the move does not run UpdateDetails by itself; the tab handler calls
            // it once after this method returns.
            const QSignalBlocker quiet(&visible);
            visible.setCurrentItem(twin);
        }
    }
    PageText()->setBuddy(tabs->isHidden() ? static_cast<QWidget*>(&visible) : tabs);
}

void CStatusPage::FillTrees()
{
    // While this is set OnTreeSelChanged does nothing, since clearing and adding items can change
    // the current item many times over. Both trees are cleared before either is filled because
    // FillTree ends in UpdateDetails, which may read the current item of the other tree.
    filling = true;
    records = Setup::RecordIndex::OfBothTrees();
    localTree->clear();
    downloadableTree->clear();
    FillTree(*localTree, Setup::GetLocalRoot());
    FillTree(*downloadableTree, Setup::GetDownloadableRoot());
    filling = false;
}

void CStatusPage::FillTree(CStatusTree& tree, CInstallInfo& root)
{
    tree.clear();
    tree.SetEmptyText("No components are available for installation.");
    // The root gets no item of its own: with a null parent its children become the top-level
    // items. Groups are pruned only afterwards, when it is known which of them stayed empty.
    AddSubtree(tree, nullptr, root, 0);
    tree.PruneEmptyGroups();
    if (tree.topLevelItemCount() > 0)
        tree.scrollToItem(tree.topLevelItem(0));
    UpdateDetails();
}

void CStatusPage::AddSubtree(CStatusTree& tree, QTreeWidgetItem* parent, CInstallInfo& record, int depth)
{
    for (CInstallInfo* child = record.GetFirstChild(); child; child = child->GetNextSibling())
        AddSubtree(tree, tree.AddItem(parent, *child), *child, depth + 1);
    // Only top-level items start expanded. The root call has depth 0 but no parent item, its
    // children arrive with depth 1 and are opened, and their children arrive with depth 2 and stay
    // closed.
    if (parent && depth < 2)
        parent->setExpanded(true);
}

void CStatusPage::ComputeSpaceRequired()
{
    // A ticked component installed already is written again, each file beside
    // its old one before it takes its place: it needs its space as any other.
    spaceRequired = Setup::GetLocalRoot().GetInstallSize(true) + Setup::GetDownloadableRoot().GetInstallSize(true);
}

CInstallInfo* CStatusPage::ShownRecord() const
{
    return CStatusTree::GetRecord(GetVisibleTree().currentItem());
}

Util::String CStatusPage::DownloadSizeLine(const CInstallInfo& record) const
{
    return "Download size:\t" + Setup::DownloadSizeText(record.OwnDownloadSize());
}

bool CStatusPage::IsAskingSizes() const
{
    return sizes->IsAsking();
}

void CStatusPage::ShowDownloadSizes()
{
    // The total counts the selected components, the details show one more:
    // the server is asked for those, the shown one first, from a worker.
    CInstallInfo& downloadable = Setup::GetDownloadableRoot();
    sizes->WantSelected(downloadable);
    CInstallInfo* shown = ShownRecord();
    const bool shownDownloadable = shown && shown->isComponent && !shown->IsLocal();
    // Only a component from the downloadable side has a size to ask for; a group, a local record
    // or no record leaves just the total to write.
    if (shownDownloadable)
        sizes->Want(*shown, true);
    const Util::String total = Setup::DownloadSizeText(downloadable.GetDownloadSize());
    MFCUtil::SetWindowText(MFCUtil::GetDlgItem(this, IDC_DOWNLOAD), MFCUtil::ToQString("Total download:\t" + total));
    if (!shownDownloadable)
        return;
    // The line changes in place: the list is not made again under a reader's eyes.
    const QString line = MFCUtil::ToQString(DownloadSizeLine(*shown));
    // The line is found by its prefix because its row varies: the date line above it is not there
    // for each component. Text that has not changed is left alone.
    for (int row = 0; row < details->count(); ++row) {
        QListWidgetItem* item = details->item(row);
        if (item->text().startsWith(QStringLiteral("Download size:\t")) && item->text() != line)
            item->setText(line);
    }
}

// Rebuilds the list from the current item of the visible tree. The order matters: the lines must
// be in place before ShowDownloadSizes looks for the one it updates, and the space must be
// computed before its text is made.
void CStatusPage::UpdateDetails()
{
    details->clear();
    CStatusTree& visible = GetVisibleTree();
    const CInstallInfo* record = CStatusTree::GetRecord(visible.currentItem());
    // An empty line only sets lines apart: nothing to choose or to read.
    const auto add = [this](const Util::String& line) {
        auto* item = new QListWidgetItem(MFCUtil::ToQString(line), details);
        if (line.empty())
            item->setFlags(Qt::NoItemFlags);
    };
    add("Properties:");
    add("");
    if (record && record->isComponent) {
        std::tm local{};
        localtime_r(&record->date, &local);
        if (local.tm_year + 1900 != 1970) {
            char date[32];
            std::strftime(date, sizeof date, "%Y-%m-%d", &local);
            add(Util::String("Date:\t\t") + date);
        }
        add("Installed version:\t" +
            (record->installedVersion == noVersion ? Util::String("None") : record->installedVersion.ToString(false)));
        add("Available version:\t" + (record->version == noVersion ? Util::String() : record->version.ToString(false)));
        if (!record->IsLocal())
            add(DownloadSizeLine(*record));
        add("Installed size:\t" + Setup::SizeText(record->KnownInstalledSize()));
        // Looks up the same key on the other side. If the local record has version 1.2 and the web
        // one 1.3, the local tab says that the web version is more recent; an equal or older
        // version adds no line.
        const CInstallInfo* other = records.Find(record->GetKey(), !record->IsLocal());
        if (other && other->version > record->version) {
            add("");
            add(Util::String::Format("%s version is more recent.", &visible == localTree ? "Web" : "Local"));
        }
    }
    // Groups count here too, not just components. With no record the location shown before stays.
    if (record)
        SetInstallLocation(Util::FileName(InstallFolder(), record->installSubDir));
    // Two lines are the heading and the empty line added above, so nothing was said about a
    // component.
    if (details->count() == 2)
        details->addItem(QStringLiteral("(select a sub-component)"));
    ShowDownloadSizes();
    ComputeSpaceRequired();
    Util::String space = "Space required:\t" + Setup::SizeText(spaceRequired);
    // Left out when the free space is unknown.
    if (freeSpace >= 0)
        space += " [" + Setup::SizeText(freeSpace) + " available]";
    MFCUtil::SetWindowText(MFCUtil::GetDlgItem(this, IDC_SPACE), MFCUtil::ToQString(space));
}

QStringList CStatusPage::DetailLines() const
{
    QStringList lines;
    for (int row = 0; row < details->count(); ++row)
        lines << details->item(row)->text();
    return lines;
}

Util::String CStatusPage::InstallFolder()
{
    // Before the install-folder page has been shown, the folder it will offer.
    const Util::String& chosen = App().installFolder;
    return chosen.empty() ? Util::String(CSetupEngine::GetDefaultInstallFolder()) : chosen;
}

void CStatusPage::SetInstallLocation(const Util::String& path)
{
    location = MFCUtil::PathToQString(path);
    ShowInstallLocation();
}

// Works from the whole path in location and never from the text of the edit, which may be
// shortened already. Cutting in the middle keeps both the drive or root and the last folder
// readable, and the tool tip has the full path. The lower limit of 40 pixels covers an edit that
// has no proper width yet: a computed width of 26 is treated as 40.
void CStatusPage::ShowInstallLocation()
{
    auto* edit = qobject_cast<QLineEdit*>(MFCUtil::GetDlgItem(this, IDC_LOCATION));
    QStyleOptionFrame option;
    option.initFrom(edit);
    const int width = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() - 4;
    edit->setText(edit->fontMetrics().elidedText(location, Qt::ElideMiddle, std::max(width, 40)));
    edit->setCursorPosition(0);
    edit->setToolTip(location);
}

bool CStatusPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == MFCUtil::GetDlgItem(this, IDC_LOCATION))
        ShowInstallLocation();
    // The event is passed on, so the edit still handles its own resize.
    return CWizardPage::eventFilter(watched, event);
}

void CStatusPage::OnTreeSelChanged(CStatusTree& tree)
{
    // FillTree calls UpdateDetails itself once the tree is complete.
    if (filling)
        return;
    UpdateDetails();
    (void)tree;
}

// Needs at least one ticked component, as ticked groups alone do not count, and enough space. An
// unknown free space does not hold the user up, and an exact fit passes: 500 free for 500 required
// is enough, 499 is not.
bool CStatusPage::IsPageComplete()
{
    bool anySelected = false;
    for (CInstallInfo* root : {&Setup::GetLocalRoot(), &Setup::GetDownloadableRoot()})
        Setup::ForEachRecord(*root, [&](CInstallInfo& record) {
            anySelected = anySelected || (record.isComponent && record.selected);
        });
    return anySelected && (freeSpace < 0 || freeSpace >= spaceRequired);
}

void CStatusPage::OnKickIdle()
{
    CWizardPage::OnKickIdle();
    // The same space test as in IsPageComplete, turned round and repeated on idle, so the warning
    // follows new ticks and timer readings without a call from either.
    MFCUtil::HideWindow(warning, !(freeSpace >= 0 && freeSpace < spaceRequired));
}

int CStatusPage::OnWizardNext()
{
    // Zero means that no "to all" answer has been given. It is declared outside both loops so that
    // one such answer holds for the remaining records of both trees.
    int sticky = 0;
    bool cancelled = false;
    for (CInstallInfo* root : {&Setup::GetLocalRoot(), &Setup::GetDownloadableRoot()}) {
        Setup::ForEachRecord(*root, [&](CInstallInfo& record) {
            // A return only ends the visit to this record and the walk goes on, so the flag is
            // what keeps further questions from appearing after Cancel. Records unticked before
            // that stay unticked.
            if (cancelled || !record.isComponent || !record.selected)
                return;
            Util::String text;
            Util::String caption;
            if (record.installedVersion == record.version) {
                text = "This component is already installed. Do you wish to reinstall it?";
                caption = Util::String::Format("%s v%s", record.name.c_str(), record.version.ToString(true).c_str());
            } else if (record.installedVersion > record.version) {
                text = Util::String::Format("A later version (%s) of this component is already installed.\nDo you "
                                            "wish to overwrite it with the earlier version?",
                                            record.installedVersion.ToString(true).c_str());
                caption = Util::String::Format("%s %s", record.name.c_str(), record.version.ToString(true).c_str());
            } else {
                return;
            }
            int answer = sticky;
            if (answer == 0) {
                MFCUtil::CMessageBox question(text.c_str(), caption.c_str(), questionStyle, this);
                answer = question.DoModal();
            }
            if (answer == MFCUtil::IDCANCEL) {
                cancelled = true;
                return;
            }
            if (answer == Setup::IDYESTOALL || answer == Setup::IDNOTOALL)
                sticky = answer;
            if (answer == MFCUtil::IDNO || answer == Setup::IDNOTOALL)
                record.selected = false;
        });
    }
    // After Cancel the second check is not made at all. In both cases -1 keeps the wizard on this
    // page, and the base class is not called.
    if (cancelled || !App().MayChangeInstallation(GetSheet()))
        return -1;
    return CWizardPage::OnWizardNext();
}

#include "moc_StatusPage.cpp"
