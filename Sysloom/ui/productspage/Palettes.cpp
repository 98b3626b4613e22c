/*
 * Fills the resource bar's lists with what can be added to the system and turns presses, double
 * clicks and menu commands on a row into drags and insertions. Each palette's Refresh gathers its
 * product types, loudspeaker types or cards and hands them to FillObjects, which replaces the rows
 * only when the entries differ, then sizes the columns and sorts. Rows hold pointers to the
 * model's objects, not copies. What can still be added changes with the system, so Refresh runs
 * again after a drag ends and after most insertions made here.
 */
#include "ui/productspage/Palettes.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "document/ConfigDoc.h"
#include "foundation/Settings.h"
#include "model/items/Item.h"
#include "model/products/DiagramView.h"
#include "model/products/DiagramWindows.h"
#include "model/products/MainWindow.h"
#include "model/products/ModelApplication.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/products/families/Kalvo.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/InteractiveConnection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerType.h"
#include "ui/pageinfo/MainWindowServices.h"
#include "ui/productspage/PaletteImages.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/ResourceBar.h"
#include "uiframework/app/Menus.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace {

constexpr int kViewResourceBar = 32307;

std::vector<const CProductType*> Listed(const Util::Vector<const CProductType*>& types)
{
    return {types.begin(), types.end()};
}

// Takes a pointer to one of the document's list getters, so the palettes share the check for a
// missing document, which gives an empty list.
template <class Get>
std::vector<const CProductType*> DocumentList(Get get)
{
    const CConfigDoc* document = CConfigDoc::GetCurrent();
    return document ? Listed((document->*get)()) : std::vector<const CProductType*>{};
}

// The card types the product (a card holder) can still take, of its allowed list.
bool CanTake(CProduct& product, const CCardType* card)
{
    // A product without a card container can take no card, so callers need not check for one
    // first.
    CCardContainer* container = product.GetCardContainer();
    return container && container->CanAddCard(card, nullptr);
}

// Called only after AddCard has reported success, so a refused card causes no repaint.
void RedrawAfterCard(CProduct& product)
{
    GetDiagramWindows().RefreshProductWindow(product);
    GetDiagramView().RedrawDiagram();
}

}  // namespace

// --- every palette ---

CProductPalette::CProductPalette(CResourceBar& bar, int id) : MFCUtil::CTListCtrlBase<CDropObject>(&bar), bar(bar)
{
    setObjectName(QString::number(id));
    setMouseTracking(true);
    viewport()->setCursor(Qt::PointingHandCursor);
    // A press on a row starts a drag and a double click inserts, so rows are never shown as
    // selected.
    setSelectionMode(QAbstractItemView::NoSelection);
}

// Brings the columns in line with the bar's details setting. Column 0 is made once and stays;
// headings must not be empty, since its first entry names that column.
void CProductPalette::SetupColumnsNamed(const std::vector<const char*>& headings)
{
    if (GetColumnCount() == 0)
        InsertColumn(0, headings.front());
    if (bar.GetDetails()) {
        // Starts at the present count, so a repeated call adds nothing: with one column and three
        // headings it inserts columns 1 and 2.
        for (size_t index = static_cast<size_t>(GetColumnCount()); index < headings.size(); ++index)
            InsertColumn(static_cast<int>(index), headings[index]);
    } else {
        // Goes from the last column down, because deleting one would shift the indexes of those to
        // its right.
        for (int column = GetColumnCount() - 1; column >= 1; --column)
            DeleteColumn(column);
    }
}

void CProductPalette::SetupColumns()
{
    // The columns come before Refresh, which fills the rows and sizes the columns that exist by
    // then.
    SetupColumnsNamed({"Type", "Description"});
    Refresh();
    if (GetSortColumn() < 0)
        SortRows();
}

// Puts entries with the same picture together; the loudspeaker and card palettes order by text
// instead.
void CProductPalette::SortRows()
{
    SortByColumn(0, SORT_IMAGE | SORT_NOCASE);
}

void CProductPalette::Fill(const std::vector<const CProductType*>& types)
{
    FillObjects({types.begin(), types.end()});
}

// Compares the entries with the rows without regard to order, since the rows are sorted. Rows A,
// B, C against C, A, B are left as they are; against A, B, D the count matches but C is not found,
// so the rows are replaced. The comparison counts on each object coming once.
void CProductPalette::FillObjects(const std::vector<const CDropObject*>& objects)
{
    bool same = static_cast<int>(objects.size()) == GetRowCount();
    for (int row = 0; same && row < GetRowCount(); ++row)
        same = std::find(objects.begin(), objects.end(), GetRowObject(row)) != objects.end();
    if (!same) {
        // Rows are kept as untyped pointers, so what goes in must be the address of the
        // CDropObject part. Fill and FillCards see to that by converting to the base class before
        // they call.
        std::vector<void*> rows;
        for (const CDropObject* object : objects)
            rows.push_back(static_cast<void*>(const_cast<CDropObject*>(object)));
        ReplaceRows(rows);
    }
    AutoSizeColumns(false);
    SortRows();
}

void CProductPalette::AutoSizeColumns(bool stretchLast)
{
    MFCUtil::CTListCtrlBase<CDropObject>::AutoSizeColumns(stretchLast);
    // Told after the base class has set the widths, so the bar can read the new ones.
    bar.OnColumnsSized(*this);
}

Util::String CProductPalette::GetCellText(int row, int column)
{
    const CProductType* type = GetRowType(row);
    if (!type)
        return {};
    return column == 0 ? CProductType::GetName(type) : type->GetLongName();
}

QIcon CProductPalette::GetItemIcon(int row)
{
    return PaletteImage::Icon(GetItemIconId(row));
}

int CProductPalette::GetItemIconId(int row)
{
    const CProductType* type = GetRowType(row);
    // The 0 for a row without a type matches none of the named pictures, so PaletteImage draws its
    // default one.
    return type ? type->GetBitmapId() : 0;
}

// Answers the row plus 1, so that 0 can mean no help text: the first row gives 1. The text is set
// only when the answer is not 0.
int CProductPalette::GetHelpText(const QPoint& point, Util::String& text)
{
    int row = -1;
    int column = -1;
    // The point comes in the palette's coordinates, while the cell test works in those of the
    // viewport, as the mouse handler's use of it shows.
    const QPoint local = viewport()->mapFrom(this, point);
    if (!HitTestCell(local.x(), local.y(), row, column) || row < 0)
        return 0;
    const CProductType* type = GetRowType(row);
    if (!type)
        return 0;
    text = type->GetLongName();
    return row + 1;
}

bool CProductPalette::CreateRowProduct(int row)
{
    const CProductType* type = GetRowType(row);
    return type && CProduct::Create(type, true, true) != nullptr;
}

void CProductPalette::mousePressEvent(QMouseEvent* event)
{
    int row = -1;
    int column = -1;
    // Mouse events of a scroll area's viewport already carry viewport coordinates, so no mapping
    // is needed here.
    const QPoint point = event->position().toPoint();
    // A left press on a row is not passed to the base class; other buttons and presses beside the
    // rows are.
    if (event->button() == Qt::LeftButton && HitTestCell(point.x(), point.y(), row, column) && row >= 0) {
        // The press only picks the row up: the main window runs the drag.
        if (IMainWindowServices* services = GetMainWindowServices())
            services->BeginDrag(this, &bar.GetCanvas(), GetRowObject(row));
        return;
    }
    MFCUtil::CTListCtrlBase<CDropObject>::mousePressEvent(event);
}

void CProductPalette::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press of a double click has already begun a drag. It is ended before the base
    // class handles the double click, so that no drag runs on during an insertion.
    if (IMainWindowServices* services = GetMainWindowServices(); services && services->IsDragging())
        services->EndDrag();
    MFCUtil::CTListCtrlBase<CDropObject>::mouseDoubleClickEvent(event);
}

bool CProductPalette::OnWndMsg(unsigned message, MFCUtil::WPARAM wParam, MFCUtil::LPARAM lParam,
                               MFCUtil::LRESULT* result)
{
    // Only a drag end with a wParam of 1 refreshes the list; one with another value goes to the
    // base class like other messages.
    if (message == IMainWindowServices::WM_DRAG_END && wParam == 1) {
        // An entry that can no longer be added goes.
        Refresh();
        *result = 0;
        return true;
    }
    return MFCUtil::CTListCtrlBase<CDropObject>::OnWndMsg(message, wParam, lParam, result);
}

int CProductPalette::ShowItemMenu(int x, int y, int row, int /*column*/, QMenu* /*base*/)
{
    // The palette's own entries, set as the palette sees them (not by the
    // command registry, which knows none of them).
    QMenu own;
    QMenu* menu = &own;
    // Insert needs a row to act on, so a click beside the rows offers only Details and Hide.
    if (row >= 0) {
        MFCUtil::AppendMenuItem(menu, MFCUtil::MF_STRING, ID_INSERT, tr("&Insert"));
        MFCUtil::AppendMenuSeparator(menu);
    }
    MFCUtil::AppendMenuItem(menu, bar.GetDetails() ? MFCUtil::MF_CHECKED : MFCUtil::MF_STRING, ID_DETAILS,
                            tr("&Details"), 20061);
    MFCUtil::AppendMenuItem(menu, MFCUtil::MF_STRING, ID_HIDE, tr("&Hide"));
    // The menu is a local object, so the choice has to be made and handled before this method
    // returns.
    const int command = ShowContextMenu(menu, QPoint(x, y));
    switch (command) {
    case ID_INSERT:
        OnDoubleClickRow(row);
        break;
    case ID_DETAILS:
        bar.SetDetails(!bar.GetDetails());
        break;
    case ID_HIDE:
        // The notice comes before the command, so the user learns how to get the bar back while it
        // is still shown.
        MFCUtil::MessageBoxNoRemind("You can show the resource bar by checking Resource Bar in the View menu.",
                                    "Hide Resource Bar", MFCUtil::MB_OK | MFCUtil::MB_ICONINFORMATION);
        // Hiding goes through the main window's own command instead of hiding the bar directly
        // from here.
        GetMainWindow().SendCommand(kViewResourceBar);
        break;
    default:
        break;
    }
    return command;
}

// --- controllers, amplifiers, other products, sources ---

void CControllerPalette::Refresh()
{
    Fill(DocumentList(&CConfigDoc::GetControllerTypes));
}

void CControllerPalette::OnDoubleClickRow(int row)
{
    CreateRowProduct(row);
}

void CAmplifierPalette::Refresh()
{
    Fill(DocumentList(&CConfigDoc::GetAmplifierTypes));
}

void CAmplifierPalette::OnDoubleClickRow(int row)
{
    CreateRowProduct(row);
    // The document is asked for its amplifier types again, so the rows follow what it offers after
    // the insertion.
    Refresh();
}

void COtherPalette::Refresh()
{
    Fill(DocumentList(&CConfigDoc::GetOtherProductTypes));
}

void CSourcePalette::Refresh()
{
    std::vector<const CProductType*> types = DocumentList(&CConfigDoc::GetSourceTypes);
    // DocumentList gives a copy, so the extra entry does not reach the document's own list. The
    // default type is added only once the catalogues are built.
    if (AreCataloguesBuilt())
        types.push_back(CProductType::GetDefault());
    Fill(types);
}

void CSourcePalette::OnDoubleClickRow(int row)
{
    const CProductType* type = GetRowType(row);
    if (!type)
        return;
    // Types that pass this test are created straight away; for the rest the main window's command
    // takes over, and the row's type is not passed along with it.
    if (type->HasFlag(TypeFlags::MakersProduct | TypeFlags::VideoProcessor) || (type->GetFlags2() & TypeFlags2::FixedConnectors))
        CreateRowProduct(row);
    else
        GetMainWindow().SendCommand(CProductCtrl::ID_INSERT_OTHER_SOURCE);
    Refresh();
}

// --- loudspeakers ---

void CSpeakerPalette::SetupColumns()
{
    SetupColumnsNamed({"Name", "Type", "Kind"});
    Refresh();
}

void CSpeakerPalette::SortRows()
{
    SortByColumn(0, SORT_TEXT | SORT_NOCASE);
}

void CSpeakerPalette::Refresh()
{
    const Util::Vector<CProductType*> types = CSpeaker::GetSpeakerTypes();
    Fill({types.begin(), types.end()});
    // The message is worked out only for an empty list, as it explains why there is nothing to
    // pick.
    if (!types.empty())
        return;
    Util::String text = "No more speakers can be added.";
    // The first product is taken as the controller. Without one, or with one of another family,
    // the first sentence stands alone.
    const CProduct* controller = GetFirstProduct();
    if (controller && controller->GetProductType()->IsFalvoFamily() && GetAudioApplication(controller) != 4)
        text += " The controller is not in surround mode.";
    SetMessageText(text);
}

void CSpeakerPalette::SetMessageText(const Util::String& text)
{
    SetEmptyText(text);
    // Filling an already empty list with nothing replaces no rows, so the viewport is asked to
    // repaint for the new text to show.
    viewport()->update();
}

Util::String CSpeakerPalette::GetCellText(int row, int column)
{
    const CProductType* type = GetRowType(row);
    if (!type)
        return {};
    switch (column) {
    case 0: return CProductType::GetName(type);
    case 1: return type->HasFlag(SpeakerTypeFlags::Dsp) ? "Digital" : "Analogue";
    // Subwoofer is tested before FullRange, so a type with both flags is listed as a subwoofer;
    // one with neither is a small loudspeaker.
    default:
        return type->HasFlag(SpeakerTypeFlags::Subwoofer) ? "Subwoofer" : type->HasFlag(SpeakerTypeFlags::FullRange) ? "Large loudspeaker" : "Small loudspeaker";
    }
}

void CSpeakerPalette::OnDoubleClickRow(int row)
{
    const auto& insertSpeaker = GetProductWindowDialogs().insertSpeaker;
    // The dialog is a replaceable function that may be unset, in which case a double click inserts
    // nothing. No position is given to it, only the type.
    if (const CProductType* type = GetRowType(row); type && insertSpeaker)
        insertSpeaker(this, CSpeakerType::NoPosition, type);
    Refresh();
}

// --- cards ---

CCardPalette::CCardPalette(CResourceBar& bar, int id) : CProductPalette(bar, id)
{
    SetEmptyText("No more cards can be added. All available slots are filled.");
}

void CCardPalette::SortRows()
{
    // Every card row has the same picture, so ordering by picture would leave the cards unsorted.
    SortByColumn(0, SORT_TEXT | SORT_NOCASE);
}

void CCardPalette::FillCards(const std::vector<const CCardType*>& cards)
{
    FillObjects({cards.begin(), cards.end()});
}

// The cast is unchecked and holds because the card palettes fill their rows through FillCards
// alone. The base class reads rows as product types, which is why cell text, icon and help text
// are overridden for cards. Callers check for null.
const CCardType* CCardPalette::GetRowCard(int row) const
{
    return static_cast<const CCardType*>(GetRowObject(row));
}

Util::String CCardPalette::GetCellText(int row, int column)
{
    const CCardType* card = GetRowCard(row);
    if (!card)
        return {};
    return column == 0 ? card->GetCode() : card->GetDescription();
}

QIcon CCardPalette::GetItemIcon(int)
{
    return PaletteImage::Icon(PaletteImage::Card);
}

int CCardPalette::GetItemIconId(int)
{
    return PaletteImage::Card;
}

int CCardPalette::GetHelpText(const QPoint& point, Util::String& text)
{
    int row = -1;
    int column = -1;
    const QPoint local = viewport()->mapFrom(this, point);
    if (!HitTestCell(local.x(), local.y(), row, column) || row < 0 || !GetRowCard(row))
        return 0;
    text = GetRowCard(row)->GetDescription();
    return row + 1;
}

void CTavinCardPalette::Refresh()
{
    std::vector<const CCardType*> cards;
    CProduct* controller = GetFirstProduct();
    if (controller && controller->IsTavin() && controller->GetCardContainer()) {
        // The allowed list ends with a null pointer and may itself be null; both end the loop.
        for (const CCardType* const* card = controller->GetCardContainer()->GetAllowedCardTypes(); card && *card;
             ++card) {
            // Power supplies are not offered, nor is a required card limited to one per product. A
            // required card with a limit of 2 is still listed while the container can take it.
            if ((*card)->HasFlag(CardTypeFlags::PowerSupply) || ((*card)->HasFlag(CardTypeFlags::Required) && (*card)->GetMaxPerProduct() == 1))
                continue;
            if (CanTake(*controller, *card))
                cards.push_back(*card);
        }
    }
    FillCards(cards);
}

void CTavinCardPalette::OnDoubleClickRow(int row)
{
    // The controller is looked up and checked again, since the system may have changed after the
    // rows were filled.
    CProduct* controller = GetFirstProduct();
    const CCardType* card = GetRowCard(row);
    if (controller && card && controller->IsTavin() && controller->GetCardContainer()) {
        // The wait cursor lasts until the end of this block, so it covers both the adding and the
        // redraw.
        CWaitCursor wait;
        if (controller->GetCardContainer()->AddCard(card, -1))
            RedrawAfterCard(*controller);
    }
    // Runs whether or not the card went in, so that cards which no longer fit leave the list.
    Refresh();
}

namespace {

// The Kalvo products that hold numbered slots, last first.
std::vector<CProduct*> SlotKalvos()
{
    std::vector<CProduct*> found;
    const auto& products = SystemProducts();
    for (auto it = products.rbegin(); it != products.rend(); ++it)
        if (!(*it)->IsSpeaker() && dynamic_cast<CKalvo_3*>(*it))
            found.push_back(*it);
    return found;
}

}  // namespace

void CKalvoCardPalette::Refresh()
{
    std::vector<const CCardType*> cards;
    const std::vector<CProduct*> kalvos = SlotKalvos();
    // The candidates come from the allowed list of the first Kalvo found, which is the last in the
    // system. A card is listed when at least one of them can take it: with one Kalvo full and
    // another with room, it stays.
    if (!kalvos.empty()) {
        for (const CCardType* const* card = kalvos.front()->GetCardContainer()->GetAllowedCardTypes(); card && *card;
             ++card)
            if (std::any_of(kalvos.begin(), kalvos.end(), [card](CProduct* kalvo) { return CanTake(*kalvo, *card); }))
                cards.push_back(*card);
    }
    FillCards(cards);
}

void CKalvoCardPalette::OnDoubleClickRow(int row)
{
    const CCardType* card = GetRowCard(row);
    if (!card)
        return;
    // With two or more of these products a double click does not tell which is meant, so nothing
    // is added and the user is asked to drag.
    if (CountProductsOfType(ProductRoles::KalvoV3()) >= 2) {
        MFCUtil::ShowMessageBox(QStringLiteral("Please drag and drop to the Kalvo to which you wish to add the card"),
                                QString(), MFCUtil::MB_OK | MFCUtil::MB_ICONEXCLAMATION, this);
        return;
    }
    for (CProduct* kalvo : SlotKalvos()) {
        CWaitCursor wait;
        if (kalvo->GetCardContainer()->AddCard(card, -1))
            RedrawAfterCard(*kalvo);
    }
}

#include "moc_Palettes.cpp"
