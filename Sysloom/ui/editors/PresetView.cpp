/*
 * Lays out the preset tree, the selected entry's properties and the stream mapping side by side,
 * and prints the mapping followed by the visible presets. The tree drives the property list
 * directly, while changes to presets reach the mapping through a callback. For printing,
 * GetPageCount builds one hidden list per visible preset, PrintPage draws them in columns, and
 * EndPrinting deletes them and gives the property list the tree's choice back.
 */
#include "ui/editors/PresetView.h"

#include "model/items/FolderItem.h"
#include "model/products/PresetProduct.h"
#include "model/products/Product.h"
#include "ui/editors/PresetList.h"
#include "ui/editors/PresetMappingList.h"
#include "ui/editors/PresetTree.h"
#include "uiframework/app/Commands.h"
#include "uiframework/controls/Hyperlink.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/printing/PrintableListCtrls.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

using namespace MFCUtil;

namespace {

// Below the top of the page, in print units: the mapping table, and the
// presets' lists under it.
constexpr int kMappingTop = 720;
constexpr int kPresetListsTop = 920;

}  // namespace

CPresetView::CPresetView(CProduct& controller, CPresetProduct& presets, QWidget* parent)
    : CDialogBase(IDD, parent),
      CPropertyPageInfo(this, &controller),
      controller(controller),
      presets(presets),
      mapping(new CPresetMappingList(this)),
      list(new CPresetList(presets, controller, this)),
      tree(new CPresetTree(presets, controller, list, this))
{
    SetControlId(tree, IDC_TREE);
    SetControlId(list, IDC_LIST);
    SetControlId(mapping, IDC_MAPPING);
    list->SetGridLines(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    mapping->setWindowTitle(QStringLiteral("Preset Mapping"));
    // The tree reports copies, deletions and renames, after which the mapping is refreshed to
    // match the presets.
    tree->SetPresetsChanged([this] { mapping->Refresh(); });
    // The information text's link.
    CCommands::Instance().SetHandler(ID_COPY_PRESET, this, [this] { OnCommand(ID_COPY_PRESET); });

    auto* layout = new QGridLayout(this);
    // The label's mnemonic moves the focus to its pane. The accessible name is the caption without
    // the ampersand and the final colon, so a caption has to end in one character that can be
    // dropped.
    const auto addPane = [this, layout](int column, const char* caption, QWidget* pane) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        label->setBuddy(pane);
        // A list is not named by its label for a screen reader: "Preset".
        pane->setAccessibleName(label->text().remove(QLatin1Char('&')).chopped(1));
        layout->addWidget(label, 0, column);
        layout->addWidget(pane, 1, column);
    };
    addPane(0, "&Preset:", tree);
    addPane(1, "P&roperties:", list);
    addPane(2, "&Default preset (by audio stream type):", mapping);
    // The mapping table has five columns of preset names.
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 3);
    layout->setColumnStretch(2, 5);
    // Only the row of panes takes extra height; the captions keep theirs.
    layout->setRowStretch(1, 1);
}

// The lists made for a print job are the page's children and go with it.
CPresetView::~CPresetView()
{
    // A rename still open ends when the page's widget goes (its editor loses
    // the focus), after this page is gone: its end must not call back here.
    tree->SetPresetsChanged({});
}

Util::String CPresetView::GetTitle() const
{
    return Title();
}

Util::String CPresetView::Title()
{
    return "DSP presets";
}

Util::String CPresetView::GetInfoText() const
{
    return InfoTextFor(controller);
}

Util::String CPresetView::InfoTextFor(const CProduct& controller)
{
    // The link carries the command's number, which leads to the handler set in the constructor.
    // The product's name is escaped because the text is markup.
    return Util::String::Format(
        "The left-hand panes show %s DSP presets. To change a preset's properties, select it in the leftmost pane "
        "and then click on the values in the adjacent list. You can create new, user-defined, presets by "
        "right-clicking on a preset and <a cmdid=\"%d\">copying the currently selected preset</a>. The right-hand "
        "pane shows the mapping between audio stream types and presets for each source. You can change an audio "
        "stream/preset mapping by clicking it. ",
        CHyperlink::Escape(controller.GetDefaultName()).c_str(), static_cast<int>(ID_COPY_PRESET));
}

bool CPresetView::OnEnter(int)
{
    SetDone(true);
    // The tree goes first, because its Refresh selects the root and so decides which folder the
    // list shows.
    tree->Refresh();
    list->Refresh();
    mapping->Refresh();
    return true;
}

bool CPresetView::OnCommand(int id)
{
    if (id == ID_COPY_PRESET) {
        // Needs no check of the selection: CopyToNew tells the user when a group is selected.
        tree->CopyToNew(tree->currentItem());
        return true;
    }
    return CDialogBase::OnCommand(id);
}

// --- printing ---

bool CPresetView::PreparePrinting()
{
    // Kept in a variable so that the mapping is prepared even if the list is not ready; a direct
    // && would skip it.
    const bool listReady = list->PreparePrinting();
    return mapping->PreparePrinting() && listReady;
}

void CPresetView::BeginPrinting()
{
    list->BeginPrinting();
    mapping->BeginPrinting();
    // The page's own list leaves the tree's choice during the job; EndPrinting restores it.
    list->SetFolder(presets.GetPreset(0));
}

void CPresetView::EndPrinting()
{
    for (CListCtrlBase* printed : printedPresets)
        delete printed;
    // Once this is empty, the next job builds its lists anew from the presets visible then.
    printedPresets.clear();
    printedColumns.reset();
    list->EndPrinting();
    mapping->EndPrinting();
    // The preset list shows the tree's choice again.
    list->SetFolder(CPresetTree::GetFolder(tree->currentItem()));
}

int CPresetView::PresetListsTop()
{
    // The presets start below the mapping table, whose height depends on the page width: with a
    // top of 0 and a table 300 high they start at 920 + 300 = 1220. Counting and printing both use
    // this, so that their page breaks agree.
    const QRect page = GetPrintContext().drawRect;
    return page.top() + kPresetListsTop + mapping->GetPrintHeight(page.width());
}

int CPresetView::GetPageCount()
{
    // The lists are built on the first call and kept for the job, so repeated counts work on the
    // same ones.
    if (printedPresets.empty()) {
        for (int position = 0; position < presets.GetPresetCount(); ++position) {
            CFolderItem* preset = presets.GetPreset(position);
            if (!preset || !preset->IsVisible())
                continue;
            auto* printed = new CPresetList(presets, controller, this);
            printed->SetGridLines(true);
            // The list is a child of the page, so it is kept empty in size and hidden to stay off
            // the screen.
            printed->resize(0, 0);
            printed->hide();
            printed->setWindowTitle(ToQString(preset->GetName()));
            printed->SetFolder(preset);
            printedPresets.push_back(printed);
        }
        printedColumns = std::make_unique<CPrintableListCtrls>(
            Util::Vector<CListCtrlBase*>(printedPresets.begin(), printedPresets.end()));
    }
    // Hands over printColumns by address; PrintPage passes the same member on to PrintColumns.
    return printedColumns->CountPages(2, &printColumns, PresetListsTop());
}

void CPresetView::PrintPage()
{
    CPrintInfo& info = GetPrintContext();
    if (!info.painter)
        return;
    // Called for its side effect: it creates printedColumns, which is used below, if no count came
    // before.
    if (!printedColumns)
        GetPageCount();
    PrintHeader("DSP Presets");
    const QRect page = info.drawRect;
    if (info.currentPage == 1) {
        const Util::String title = "Preset Mapping";
        // The table is printed on the first page only. QRect's right() and bottom() are the last
        // positions inside, so 1 is added to get the outer edges: left 0 and width 100 give 99,
        // then 100.
        mapping->PrintList(*info.painter, page.left(), page.top() + kMappingTop, page.right() + 1, page.bottom() + 1,
                           &title);
    }
    printedColumns->PrintColumns(printColumns, PresetListsTop());
}

#include "moc_PresetView.cpp"
