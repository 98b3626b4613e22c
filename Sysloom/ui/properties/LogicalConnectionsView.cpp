/*
 * Lays out the key list and the sources grid as a main-window page and prints one grid for each
 * key in use. OnInitDialog takes both lists out of the layout, and from then on PlaceLists sets
 * their geometry, there and at every resize. A printing run depends on its order: GetPageCount
 * builds the printing grids, the flow over them and the column count, PrintPage uses the flow and
 * the count, and EndPrinting drops them all.
 */
#include "ui/properties/LogicalConnectionsView.h"

#include "model/products/Product.h"
#include "model/products/SourceTable.h"
#include "ui/properties/PexilList.h"
#include "ui/properties/SourcePropertyList.h"
#include "uiframework/core/Text.h"
#include "uiframework/printing/PrintView.h"
#include "uiframework/printing/PrintableListCtrls.h"
#include "model/products/ProgramSettings.h"

#include <QLabel>
#include <QLayout>

#include <algorithm>

using namespace MFCUtil;

CLogicalConnectionsView::CLogicalConnectionsView(CProduct* product) : CAnyView<CLogicalConnectionsPage>(product) {}

CLogicalConnectionsView::~CLogicalConnectionsView() = default;

Util::String CLogicalConnectionsView::GetInfoText() const
{
    // Program text without mark-up characters: the information bar shows it as it is.
    return GetInfoSentence();
}

bool CLogicalConnectionsView::IsAvailable() const
{
    return IsAvailableFor();
}

Util::String CLogicalConnectionsView::GetTitle() const
{
    return TitleFor(GetProduct());
}

bool CLogicalConnectionsView::IsAvailableFor()
{
    return ProgramSettings::PropertyPages();
}

Util::String CLogicalConnectionsView::TitleFor(const CProduct* product)
{
    // Without a product the name is empty and the title comes out as " sources".
    return Util::String::Format("%s sources", product ? product->GetDefaultName().c_str() : "");
}

bool CLogicalConnectionsView::OnEnter(int step)
{
    if (!CAnyView<CLogicalConnectionsPage>::OnEnter(step))
        return false;
    grid->BuildInputChoices();
    grid->viewport()->update();
    return true;
}

bool CLogicalConnectionsView::OnInitDialog()
{
    CLogicalConnectionsPage::OnInitDialog();
    infoText->hide();
    if (QWidget* icon = GetInfoIcon())
        icon->hide();
    // The main window's information bar carries the sentence; a tall main
    // window leaves the lists at the height of a sheet's page. The lists are
    // placed by hand, so that they never hold the page to their size.
    layout()->removeWidget(keys);
    // Once out of the layout, the lists get no geometry from it, so PlaceLists has to run at once
    // and again on each resize.
    layout()->removeWidget(grid);
    PlaceLists();
    return true;
}

void CLogicalConnectionsView::resizeEvent(QResizeEvent* event)
{
    CAnyView<CLogicalConnectionsPage>::resizeEvent(event);
    PlaceLists();
}

void CLogicalConnectionsView::PlaceLists()
{
    if (!keys || !grid || !layout())
        return;
    const QMargins margins = layout()->contentsMargins();
    const int spacing = std::max(layout()->spacing(), 0);
    // The clamp also catches a page shorter than its margins: with margins of 10 above and below,
    // a page 600 high gives 580, cut to 400, and one 15 high gives -5, raised to 0.
    const int height = std::clamp(this->height() - margins.top() - margins.bottom(), 0, int{MAX_LIST_HEIGHT});
    keys->setGeometry(margins.left(), margins.top(), KEY_LIST_WIDTH, height);
    const int gridLeft = margins.left() + KEY_LIST_WIDTH + spacing;
    // The grid takes the width left over, but not less than its minimum: at width 600, side
    // margins of 10 and spacing 6 it starts at 176 and is 414 wide.
    grid->setGeometry(gridLeft, margins.top(), std::max(width() - gridLeft - margins.right(), grid->minimumWidth()),
                      height);
}

// --- printing ---

bool CLogicalConnectionsView::PreparePrinting()
{
    return grid->PreparePrinting();
}

bool CLogicalConnectionsView::CanPrint()
{
    for (int key = 0; key < kSourceKeyCount; ++key)
        if (IsSourceInUse(key))
            return true;
    return false;
}

int CLogicalConnectionsView::GetPageCount()
{
    // The grids are built once per run, and later calls count the same ones again.
    if (printingLists.empty()) {
        Util::Vector<CListCtrlBase*> lists;
        for (int key = 0; key < kSourceKeyCount; ++key) {
            if (!IsSourceInUse(key))
                continue;
            auto list = std::make_unique<CSourcePropertyList>(*GetProduct(), this);
            list->setGeometry(0, 0, 0, 0);
            list->BuildInputChoices();
            list->setWindowTitle(ToQString(GetPexilKeyLegend(key)));
            list->SetKey(key);
            // The flow gets plain pointers, while printingLists owns the grids and has to outlive
            // it.
            lists.push_back(list.get());
            printingLists.push_back(std::move(list));
        }
        flow = std::make_unique<CPrintableListCtrls>(lists);
    }
    // Read at each call, so a changed orientation alters the column count without building the
    // grids anew.
    const CPrintView* view = CPrintView::GetCurrent();
    printColumns = view && view->IsLandscape() ? 4 : 2;
    return flow->CountPages(printColumns);
}

void CLogicalConnectionsView::PrintPage()
{
    PrintHeader(Util::String::Format("%s Source Properties",
                                     GetProduct() ? GetProduct()->GetDefaultName().c_str() : ""));
    if (flow)
        flow->PrintColumns(printColumns);
}

void CLogicalConnectionsView::EndPrinting()
{
    // The flow goes first, because it was made from pointers to the grids that the next line
    // destroys.
    flow.reset();
    printingLists.clear();
    printColumns = 0;
}

#include "moc_LogicalConnectionsView.cpp"
