/*
 * Shows the types a product offers and lets the user reset the product to one of them, or rename
 * and delete those the user stored. One list control serves two property pages, and a cast to
 * CTypeable decides whether it offers the user-type columns and commands. A row holds nothing but
 * its type number; texts and menu states are looked up from the product on demand. Commands run in
 * modal operation windows, after which the list is rebuilt from the product. The product can
 * disappear during such a run, so IsProductGone() is tested before the product is used again.
 */
#include "ui/properties/TypesPages.h"

#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/Typeable.h"
#include "model/products/FactoryTypeNames.h"
#include "ui/operations/OrletDialog.h"
#include "ui/operations/ProductOperations.h"
#include "ui/properties/MenuStates.h"
#include "ui/properties/PageListPictures.h"
#include "uiframework/app/Commands.h"
#include "uiframework/app/Menus.h"
#include "uiframework/controls/WndIcon.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <cstdint>

using namespace MFCUtil;

namespace {

// The pointer is the type number itself, not an address, so it must never be dereferenced. Going
// through intptr_t gives the integer the width of a pointer before the cast; GetRowType reverses
// both steps.
void* TypeRowObject(int type)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(type));
}

bool AskConfirmDelete(const char* question)
{
    // The second button, No, is the default, so pressing Enter at once deletes nothing. Any result
    // other than IDYES counts as a refusal.
    return ShowMessageBox(ShownText(question), QStringLiteral("Confirm Delete"),
                          MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

}  // namespace

// --- the list ---

CTypesList::CTypesList(CProduct& product, QWidget* parent)
    : CListCtrlBase(parent), product(product), typeable(dynamic_cast<CTypeable*>(&product)),
      watch(&product, [this] { ReplaceRows({}); })
{
    RegisterPageListPictures();
    setAccessibleName(tr("Types"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    InsertColumn(0, "Type");
    // The column numbers must agree with the cases in GetCellText. Column 2 exists only when the
    // cast to CTypeable succeeded.
    if (typeable) {
        InsertColumn(1, "Description/File Name");
        InsertColumn(2, "Status");
    } else {
        InsertColumn(1, "Description");
    }
}

void CTypesList::Refresh()
{
    if (IsProductGone())
        return;
    std::vector<void*> rows;
    const CProductType* type = product.GetProductType();
    if (type) {
        // The rows start at GetFirstUserTypeNumber(), and GetFamily() serves as their count: a
        // first number of 1 and a family of 5 give types 1 to 5.
        const int first = type->GetFirstUserTypeNumber();
        for (int number = first; number < first + type->GetFamily(); ++number)
            rows.push_back(TypeRowObject(number));
    }
    // Stored types are numbered without gaps from firstUserType, so a count of 3 adds
    // firstUserType to firstUserType + 2, and a count of 0 adds none.
    if (typeable)
        for (int number = CTypeable::firstUserType; number < CTypeable::firstUserType + typeable->GetStoredCount();
             ++number)
            rows.push_back(TypeRowObject(number));
    ReplaceRows(rows);
    AutoSizeColumns(false);
    // Sorting again by the current column keeps the user's order across a rebuild. It also means
    // that a row's position says nothing about its type; use GetRowType for that.
    SortByColumn(GetSortColumn(), SORT_TEXT | SORT_NOCASE);
}

int CTypesList::GetRowType(int row) const
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(GetItemObject(row)));
}

// A true result implies that typeable is not null, which lets GetCellText use it without a test of
// its own.
bool CTypesList::IsUserTypeRow(int type) const
{
    return typeable && type >= CTypeable::firstUserType;
}

Util::String CTypesList::GetCellText(int row, int column)
{
    const int type = GetRowType(row);
    const CProductType* productType = product.GetProductType();
    switch (column) {
    case 0:
        if (IsUserTypeRow(type))
            return typeable->GetTypeName(type);
        // The number shown comes from ShownFactoryTypeNumber, while the row keeps the internal
        // one. Code that needs the type must not parse it from this text.
        return Util::String::Format("Type %d", ShownFactoryTypeNumber(productType, type));
    case 1:
        if (IsUserTypeRow(type))
            return typeable->GetDocumentName(type - 5).c_str();
        return productType ? DescribeFactoryType(*productType, type) : Util::String("<predefined>");
    case 2:
        return typeable && typeable->GetCurrentType() == type ? "In use" : "";
    default:
        return {};
    }
}

int CTypesList::GetItemIconId(int)
{
    return IDB_TYPE;
}

// Returns the chosen command, or 0 when there is no row or no product. The type is read before any
// command runs, because Refresh replaces the rows and the row index may then stand for another
// type.
int CTypesList::ShowItemMenu(int x, int y, int row, int, QMenu* menu)
{
    if (row < 0 || IsProductGone())
        return 0;
    const int type = GetRowType(row);
    if (typeable) {
        const unsigned state = type < CTypeable::firstUserType ? MF_GRAYED : MF_STRING;
        AppendMenuItem(menu, state, ID_DELETE, tr("&Delete..."), 20053);
        AppendMenuItem(menu, state, ID_RENAME, tr("&Rename..."));
    }
    AppendMenuItem(menu, MF_STRING, ID_RESET, tr("Re&set to this Type..."));
    KeepMenuStates(*menu);
    const int command = ShowContextMenu(menu, QPoint(x, y));
    switch (command) {
    case ID_DELETE: {
        // Repeats the condition that greyed the menu item, so the lines below can rely on a
        // non-null typeable and a user type.
        if (!typeable || type < CTypeable::firstUserType)
            break;
        // Only the type in use needs this extra question; for another type the && stops early and
        // the operation window opens directly.
        if (type == typeable->GetCurrentType() &&
            !AskConfirmDelete("This type is currently in use.\nAre you sure you wish to delete it?"))
            break;
        OpenOperationWindow(ProductOperation::DeleteType, {&product, typeable, type}, parentWidget())->DoModal();
        Refresh();
        break;
    }
    case ID_RESET: {
        // The fetch that follows the reset may put the system back as it was,
        // without this product.
        OpenOperationWindow(ProductOperation::ResetToType, {&product, typeable, type}, this)->DoModal();
        Refresh();
        // The selection returns by position, so the index is checked against the rebuilt list,
        // which may be shorter.
        if (!IsProductGone() && row < GetRowCount())
            SelectRow(row);
        break;
    }
    case ID_RENAME: {
        if (!typeable || type < CTypeable::firstUserType)
            break;
        OpenOperationWindow(ProductOperation::RenameType, {&product, typeable, type, typeable->GetTypeName(type)},
                            parentWidget())
            ->DoModal();
        Refresh();
        break;
    }
    default:
        break;
    }
    return command;
}

// --- the page of a product with user types ---

CTypesPage::CTypesPage(CPropertySheetBase* sheet, CTypeable& typeable)
    : CPropertyPageBase(sheet, IDD, "Types"), typeable(typeable),
      list(new CTypesList(*typeable.GetProduct(), this)), text(new QLabel(this)), refresh(new QPushButton(tr("Re&fresh..."), this)),
      deleteAll(new QPushButton(tr("Delete &All..."), this))
{
    SetControlId(list, IDC_LIST);
    auto* icon = new QWidget(this);
    icon->setFixedSize(32, 32);
    SetControlId(icon, IDC_ICON);
    SetControlId(text, IDC_TEXT);
    text->setWordWrap(true);
    SetControlId(refresh, IDC_REFRESH);
    SetControlId(deleteAll, IDC_DELETE_ALL);
    deleteAll->setToolTip(tr("Delete all user types in the product."));
    // The width is measured from the translated caption plus 24 pixels of margin: a caption 60
    // pixels wide gives a minimum of 84.
    for (QPushButton* button : {refresh, deleteAll})
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 24);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(text, 0, 1);
    layout->addWidget(list, 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(deleteAll);
    buttons->addWidget(refresh);
    layout->addLayout(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);

    // The product test comes first so that the stored count is not read once the product is gone.
    // The member needs this-> because the constructor's parameter has the same name and is not
    // captured.
    CCommands::Instance().SetUpdateHandler(IDC_DELETE_ALL, this, [this](CCmdUI& state) {
        state.Enable(!list->IsProductGone() && this->typeable.GetStoredCount() > 0);
    });
}

bool CTypesPage::OnInitDialog()
{
    CPropertyPageBase::OnInitDialog();
    list->Refresh();
    return true;
}

// The view is worked out at each activation, so a page left while unread shows its list if the
// directory has been read by the time the user returns.
bool CTypesPage::OnSetActive()
{
    const bool result = CPropertyPageBase::OnSetActive();
    UpdateView();
    return result;
}

bool CTypesPage::OnCommand(int id)
{
    switch (id) {
    case IDC_REFRESH:
        OnRefresh();
        return true;
    case IDC_DELETE_ALL:
        OnDeleteAll();
        return true;
    default:
        return CPropertyPageBase::OnCommand(id);
    }
}

CWndIcon* CTypesPage::GetIcon() const
{
    return dynamic_cast<CWndIcon*>(GetDlgItem(this, IDC_ICON));
}

void CTypesPage::UpdateView()
{
    CWndIcon* icon = GetIcon();
    // Nothing fetched or stored yet; or a product opened from a document,
    // which keeps no types: what the list would show was never read. The
    // directory's own mark decides, taken with the directory: the serial
    // number comes from another read of a run, which may end between the
    // two, and a product may hold "00000000" as its serial number.
    const bool unread = !typeable.IsDirectoryRead();
    // While unread, this hides the list and the Delete All button. The search stops at direct
    // children because changing the visibility of the list's inner widgets would interfere with
    // the list's own handling of them. A control added to the page is hidden too unless it is
    // named in the exception.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == refresh || child == text || child == icon)
            continue;
        child->setVisible(!unread);
    }
    if (icon)
        icon->SetStandardIcon(unread ? ICON_WARNING : ICON_INFORMATION);
    text->setText(unread ? tr("Information is unavailable because you have not yet fetched or stored. Click the "
                              "Refresh button to read the information from the product now.")
                         : tr("This page shows the types stored in the product."));
    UpdateDialogControls();
    update();
}

void CTypesPage::OnRefresh()
{
    // A run that completed with warnings, or read part of the product before
    // it failed, is closed rather than ended with OK: the page shows what
    // the product holds now, whatever the outcome.
    OpenOperationWindow(ProductOperation::RefreshTypes, {typeable.GetProduct(), &typeable}, this)->DoModal();
    // Must precede UpdateView, which reads typeable without a test of its own.
    if (list->IsProductGone())
        return;
    UpdateData(false);
    UpdateView();
    list->Refresh();
    setFocus();
}

void CTypesPage::OnDeleteAll()
{
    // The question comes last, so it is asked only when the product is present and has at least
    // one stored type.
    if (list->IsProductGone() || typeable.GetStoredCount() <= 0 ||
        !AskConfirmDelete("Are you sure you wish to delete all user types?"))
        return;
    OpenOperationWindow(ProductOperation::DeleteAllTypes, {typeable.GetProduct(), &typeable}, this)->DoModal();
    // No product test is needed here: Refresh makes its own, and so does the update handler of the
    // Delete All button.
    list->Refresh();
    UpdateDialogControls();
}

// --- the page of a product with factory types only ---

CFactoryTypesPage::CFactoryTypesPage(CPropertySheetBase* sheet, CProduct& product)
    : CPropertyPageBase(sheet, IDD, "Types"), list(new CTypesList(product, this))
{
    auto* icon = new QWidget(this);
    icon->setFixedSize(32, 32);
    SetControlId(icon, IDC_ICON);
    // The text is fixed because this page, unlike CTypesPage, has no unread state to report.
    auto* text = new QLabel(tr("This page shows the types stored in the product. You can reset to a type by "
                               "right-clicking and choosing the \"Reset to this Type...\" item."),
                            this);
    text->setWordWrap(true);
    SetControlId(text, IDC_TEXT);
    SetControlId(list, IDC_LIST);
    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(text, 0, 1);
    layout->addWidget(list, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
}

bool CFactoryTypesPage::OnInitDialog()
{
    CPropertyPageBase::OnInitDialog();
    // The page fills the list once; after a reset from the context menu the list refreshes itself.
    list->Refresh();
    return true;
}

#include "moc_TypesPages.cpp"
