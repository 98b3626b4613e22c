/*
 * Shows the cards of one container in two views that share a grid cell, a list and a slot picture,
 * and lets the user add, remove and open them. CCardList rebuilds its rows from the container and
 * carries out its own menu commands. CCardPage creates the views, links them by callbacks, so that
 * either can ask for the other and a change in the picture refreshes the list, and keeps the
 * chosen view in a program setting. The picture exists only for some products, so the code tests
 * for it before use.
 */
#include "ui/properties/CardPage.h"

#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardInsertable.h"
#include "model/system/CardType.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/WndNovraSlots.h"
#include "ui/properties/CardPropertiesSheet.h"
#include "ui/properties/MenuStates.h"
#include "ui/properties/PageListPictures.h"
#include "uiframework/app/Menus.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "model/products/ProgramSettings.h"

#include <QActionGroup>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>

using namespace MFCUtil;

// A container that is not a CCardInsertable has no slots to describe, which reads as "none".
Util::String DescribeCardSlots(const CCardContainer& container, const CCard& card)
{
    const auto* insertable = dynamic_cast<const CCardInsertable*>(&container);
    if (!insertable)
        return "none";
    return insertable->DescribeSlotsOf(card);
}

CCardList::CCardList(CCardContainer& container, QWidget* parent) : CTListCtrlBase(parent), container(container)
{
    RegisterPageListPictures();
    setSelectionMode(QAbstractItemView::SingleSelection);
    int column = 0;
    cardColumn = column++;
    InsertColumn(cardColumn, "Card");
    jumperColumn = column++;
    InsertColumn(jumperColumn, "Jumper");
    // Without the slots column its index stays -1 and the description moves from column 3 to
    // column 2, so cells are matched against the stored indices and not against fixed numbers.
    if (container.GetProduct()->HasTypeFlag(TypeFlags::CardSlots)) {
        slotsColumn = column++;
        InsertColumn(slotsColumn, "Slots");
    }
    descriptionColumn = column;
    InsertColumn(descriptionColumn, "Description");
}

void CCardList::Refresh()
{
    std::vector<void*> rows;
    for (const CCardContainer::CardInfo& info : container.GetCards())
        rows.push_back(info.card);
    ReplaceRows(rows);
    // Has to follow ReplaceRows: it is the new rows that need watching, not those just replaced.
    watchedRows.WatchRows();
    AutoSizeColumns(false);
    SortByColumn(-1, 3);
}

Util::String CCardList::GetCellText(int row, int column)
{
    const CCard* card = GetItemObject(row);
    if (!card)
        return {};
    if (column == cardColumn)
        return CCard::GetCodeOf(card);
    if (column == slotsColumn)
        return DescribeCardSlots(container, *card);
    if (column == descriptionColumn)
        return card->GetType()->GetDescription();
    // Instances count from 0 but are shown from 1, so instance 0 reads "1". Cards without the
    // MultiInstance flag get an empty cell.
    if (column == jumperColumn && card->GetType()->HasFlag(CardTypeFlags::MultiInstance))
        return Util::String::Format("%d", card->GetInstance() + 1);
    return {};
}

int CCardList::GetItemIconId(int)
{
    return IDB_CARD;
}

// Fills the menu, runs it and carries out the chosen command before returning it. A container that
// cannot take cards gets no menu and returns 0.
int CCardList::ShowItemMenu(int x, int y, int row, int, QMenu* menu)
{
    auto* insertable = dynamic_cast<CCardInsertable*>(&container);
    if (!insertable)
        return 0;
    // A negative row is a click outside the rows: there is no card then, and the menu offers
    // neither Properties nor Remove.
    CCard* card = row >= 0 ? GetItemObject(row) : nullptr;
    QAction* details = AppendMenuItem(menu, MF_CHECKED, ID_DETAILS, tr("&Details"), 20061);
    QAction* graphic = AppendMenuItem(menu, MF_STRING, ID_GRAPHIC, tr("&Graphic"));
    // An action group is exclusive by default, so the two view entries behave as radio items.
    // Details is checked because this menu belongs to the list.
    auto* views = new QActionGroup(menu);
    for (QAction* view : {details, graphic}) {
        view->setCheckable(true);
        views->addAction(view);
    }
    details->setChecked(true);
    AppendMenuSeparator(menu);
    AppendMenuItem(menu, insertable->CanAddAnyCard() ? MF_STRING : MF_GRAYED, ID_ADD, tr("&Add Card..."), 20063);
    if (card) {
        AppendMenuItem(menu, MF_STRING, ID_PROPERTIES, tr("P&roperties..."), 670);
        // CanRemoveCard needs somewhere to put its message; only its result is used here, to grey
        // the entry.
        Util::String message;
        AppendMenuItem(menu, container.CanRemoveCard(card, message) ? MF_STRING : MF_GRAYED, ID_REMOVE,
                       tr("R&emove %1 Card").arg(ToQString(CCard::GetCodeOf(card))), 32303);
    }
    KeepMenuStates(*menu);
    const int command = ShowContextMenu(menu, QPoint(x, y));
    switch (command) {
    case ID_ADD:
        // The dialog is reached through a hook that may be unset; Add then does no more than
        // refresh the list.
        if (ProductWindowDialogs& dialogs = GetProductWindowDialogs(); dialogs.addCard)
            dialogs.addCard(this, container);
        Refresh();
        break;
    case ID_REMOVE:
        if (card) {
            // The row goes before the card, so that the list no longer holds the pointer while the
            // container removes the card. Refresh then rebuilds the rows from what is left.
            DeleteRow(row);
            container.RemoveCard(card, true);
        }
        Refresh();
        break;
    case ID_PROPERTIES:
        if (card)
            RunCardProperties(this, *card);
        break;
    case ID_GRAPHIC:
        if (onShowGraphic)
            onShowGraphic();
        break;
    default:
        break;
    }
    return command;
}

void CCardList::OnDoubleClickRow(int row)
{
    // Unlike the menu, this also works when the container is not a CCardInsertable.
    if (CCard* card = GetItemObject(row))
        RunCardProperties(this, *card);
}

// graphicChosen is a reference to the program setting itself, so assigning to it in ShowGraphic
// changes the choice for other Cards pages as well.
CCardPage::CCardPage(CPropertySheetBase* sheet, CCardContainer& container)
    : CPropertyPageBase(sheet, IDD, "Cards"), container(container),
      graphicChosen(ProgramSettings::CardGraphic()), text(new QLabel(this)),
      list(new CCardList(container, this))
{
    auto* icon = new QWidget(this);
    icon->setFixedSize(32, 32);
    SetControlId(icon, IDC_INFO_ICON);
    SetControlId(text, IDC_TEXT);
    text->setWordWrap(true);
    SetControlId(list, IDC_LIST);
    list->setAccessibleName(tr("Cards"));
    auto* insertable = dynamic_cast<CCardInsertable*>(&container);
    // Both conditions are needed for the picture; otherwise graphic stays null and the page has
    // the list alone.
    if (insertable && container.GetProduct()->HasTypeFlag(TypeFlags::CardSlots)) {
        graphic = new CWndNovraSlots(*insertable, SLOT_COUNT, this);
        SetControlId(graphic, IDC_GRAPHIC);
        graphic->onShowList = [this] { ShowGraphic(false); };
        // The list is refreshed even while hidden, so it is current when the user switches back to
        // it.
        graphic->onChanged = [this] { list->Refresh(); };
    }
    list->onShowGraphic = [this] { ShowGraphic(true); };

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(text, 0, 1);
    layout->addWidget(list, 1, 0, 1, 2);
    // The picture goes in the same cell as the list; ShowGraphic keeps one of them hidden.
    if (graphic)
        layout->addWidget(graphic, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
}

bool CCardPage::OnInitDialog()
{
    CPropertyPageBase::OnInitDialog();
    // The rows are filled before ShowGraphic decides which view is seen.
    list->Refresh();
    ShowGraphic(graphicChosen);
    return true;
}

bool CCardPage::OnSetActive()
{
    const bool result = CPropertyPageBase::OnSetActive();
    // Cards may have changed while another page was in front, so the rows are read again on each
    // activation, whatever the base class answered.
    list->Refresh();
    return result;
}

void CCardPage::ShowGraphic(bool on)
{
    // The wish and the result can differ: with on true but no picture, shown is false and the list
    // stays.
    const bool shown = on && graphic;
    // The view that goes keeps the focus in the page: the one shown takes it.
    QWidget* going = shown ? static_cast<QWidget*>(list) : graphic;
    // Read before any view is hidden, because Qt moves the focus away from a widget that is being
    // hidden. Asking the window works even when it is not the active one.
    const bool hadFocus = going && window()->focusWidget() == going;
    if (graphic)
        graphic->setVisible(shown);
    const CProduct* controller = GetFirstProduct();
    const bool tavin = controller && (controller->IsTavinV6() || controller->IsTavinV8());
    const char* opening = tavin ? "This page shows the cards you have defined."
                                : "This page shows the recommended positions for the cards you have defined.";
    // Starts with a space because it is appended directly to the opening sentence.
    const char* closing = shown ? " Right-click within the graphic to add or remove cards, or to switch to a list view."
                                : " Right-click within the list to add or remove cards, or to switch to a graphical view.";
    text->setText(ToQString(Util::String(opening) + closing));
    list->setVisible(!shown);
    if (hadFocus)
        (shown ? static_cast<QWidget*>(graphic) : list)->setFocus(Qt::OtherFocusReason);
    // A product without the picture shows its list whatever was chosen for
    // the others.
    if (graphic)
        graphicChosen = on;
}

#include "moc_CardPage.cpp"
