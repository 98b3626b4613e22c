/*
 * Joins the available functions, the key grid and the hidden printable list into one page of a
 * product. Entering the page refreshes all three from the model, and leaving it writes the grid
 * back. Each page enters itself in a shared list when built and leaves it when destroyed, which
 * lets the free functions at the end reach the pages of one product or of all.
 */
#include "ui/editors/ButtonSplitter.h"

#include "model/products/Product.h"
#include "model/products/SoftButtons.h"
#include "ui/editors/AvailableTab.h"
#include "ui/editors/ButtonCtrl.h"
#include "ui/editors/SoftKeyList.h"
#include "ui/pageinfo/MainWindowServices.h"
#include "uiframework/core/Text.h"

#include <algorithm>

namespace {

std::vector<CButtonSplitter*>& SoftKeyPages()
{
    static std::vector<CButtonSplitter*> pages;
    return pages;
}

// The page toolbar sets: undo and redo while the page is shown, none after.
constexpr int kUndoRedoToolbar = 304;
constexpr int kNoToolbar = 302;

}  // namespace

// The printable list is created for the base class and fetched back through GetPrintedList, which
// works because bases are initialised before members. The page then becomes its Qt parent.
CButtonSplitter::CButtonSplitter(CProduct& product, CSoftButtons& keys, QWidget* parent)
    : CSplitterView(product.GetDefaultName() + "Soft Keys", nullptr, nullptr, false, true, false, false, parent),
      CPrintingDelegatedToList(new CSoftKeyList(keys)),
      CPropertyPageInfo(this, &product),
      product(product),
      keyList(static_cast<CSoftKeyList*>(GetPrintedList()))
{
    keyList->setParent(this);
    keyList->setWindowTitle(MFCUtil::ToQString(Util::String::Format("%s Soft Keys", product.GetDefaultName().c_str())));
    keyList->setAccessibleName(keyList->windowTitle());
    keyList->resize(0, 0);
    keyList->hide();
    // The grid has to exist before the available pane, which takes it as an argument. The grid
    // itself gets no pane.
    grid = new CButtonCtrl(nullptr, this, keys);
    available = new CAvailableTab(grid, keys, product, this);
    minSplit = MIN_SPLIT;
    SetLeftPane(available);
    grid->CreateEmbedded();
    SetRightPane(grid);
    // A split position below the minimum, or of exactly 100, is replaced by the pane's preferred
    // width, but never by less than 85. A preferred width of 60 gives 85, one of 200 gives 200.
    if (GetSplitPos() < MIN_SPLIT || GetSplitPos() == 100)
        SetSplitPos(std::max<int>(MIN_SPLIT, available->sizeHint().width()));
    // Registered last, so the list holds only pages whose panes exist.
    SoftKeyPages().push_back(this);
}

CButtonSplitter::~CButtonSplitter()
{
    // Without this, the list would keep a dangling pointer that the next reload would follow.
    std::erase(SoftKeyPages(), this);
}

const std::vector<CButtonSplitter*>& CButtonSplitter::GetPages()
{
    return SoftKeyPages();
}

Util::String CButtonSplitter::GetInfoText() const
{
    return InfoText();
}

Util::String CButtonSplitter::InfoText()
{
    return Util::String::Format(
        " This window allows you to assign your preferred <a helpid=\"%d\">key functions</a> to the product's "
        "<a helpid=\"%d\">soft keys</a>. Drag and drop key functions from the left-hand pane to assign them to soft "
        "keys. Key functions corresponding to sources that are not currently present are disabled. Empty rows "
        "(those containing no assigned functions) will not appear when you cycle round the rows by pressing "
        "<strong>Next</strong>.",
        IDH_KEY_FUNCTIONS, IDH_SOFT_KEYS);
}

Util::String CButtonSplitter::GetTitle() const
{
    return TitleFor(product);
}

Util::String CButtonSplitter::TitleFor(const CProduct& product)
{
    return product.GetDefaultName() + " soft keys";
}

// The offered source keys, the grid and the printable list are all brought up to date here, since
// the model may have changed while another page was shown. The step number is not used.
bool CButtonSplitter::OnEnter(int)
{
    SetDone(true);
    available->UpdateSourceKeys();
    grid->LoadCells();
    keyList->Refresh();
    if (IMainWindowServices* services = GetMainWindowServices())
        services->SetPageToolbar(kUndoRedoToolbar);
    return true;
}

bool CButtonSplitter::OnLeave(int)
{
    grid->WriteCells();
    if (IMainWindowServices* services = GetMainWindowServices())
        services->SetPageToolbar(kNoToolbar);
    return true;
}

// Writing does nothing on a page whose grid was never loaded, so a save cannot overwrite the
// product's keys from cells that were not filled.
void CButtonSplitter::ExchangeData(bool save)
{
    if (save)
        grid->WriteCells();
    else
        grid->LoadCells();
}

void ReloadSoftKeyPages()
{
    for (CButtonSplitter* page : SoftKeyPages())
        page->ExchangeData(false);
}

// Pages are matched by the address of their product, not by its name. If the product has no page,
// nothing happens.
void ExchangeSoftKeyPageData(const CProduct& product, bool save)
{
    for (CButtonSplitter* page : SoftKeyPages())
        if (page->GetOwner() == &product)
            page->ExchangeData(save);
}

#include "moc_ButtonSplitter.cpp"
