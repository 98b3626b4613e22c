/*
 * Shows one folder of a product's item tree in a list under an explanatory sentence. The
 * constructor only builds and lays out the controls; OnInitDialog finds the folder, fills the list
 * and writes the sentence. Category and title are read at that point, so they can still be set
 * after construction, but a later SetCategory does not refill the list.
 */
#include "ui/properties/ListPropertiesPage.h"

#include "model/items/Item.h"
#include "model/products/Product.h"
#include "ui/properties/ProductPropertyList.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QGridLayout>
#include <QLabel>

using namespace MFCUtil;

CListPropertiesPage::CListPropertiesPage(CPropertySheetBase* sheet, CProduct* product, const Util::String& category,
                                         const char* title, int dialogId)
    : CPropertyPageBase(sheet, dialogId, title), infoText(new QLabel(this)),
      list(new CProductPropertyList(product, this)), product(product), category(category)
{
    auto* icon = new QWidget(this);
    icon->setFixedSize(32, 32);
    SetControlId(icon, IDC_INFO_ICON);
    SetControlId(infoText, IDC_INFO_TEXT);
    infoText->setWordWrap(true);
    SetControlId(list, IDC_LIST);
    // The list stands for the page: a screen reader names it as the tab.
    list->setAccessibleName(QString::fromLatin1(title));
    list->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(infoText, 0, 1);
    layout->addWidget(list, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
}

QWidget* CListPropertiesPage::GetInfoIcon() const
{
    return GetDlgItem(this, IDC_INFO_ICON);
}

Util::String CListPropertiesPage::GetCategoryWord() const
{
    return CategoryWordOf(GetTitle());
}

// The comparison is made in lower case: "Setup" gives "general", "Orvane" gives "advanced", and
// "System" simply becomes "system". Static, so that a title or sentence can be worded without a
// page.
Util::String CListPropertiesPage::CategoryWordOf(const Util::String& title)
{
    Util::String word = title;
    word.MakeLower();
    if (word == "setup")
        return "general";
    if (word == "orvane")
        return "advanced";
    return word;
}

Util::String CListPropertiesPage::GetInfoSentence() const
{
    return Util::String::Format(
        "This page shows %s properties of the %s. Click a property's value to modify it.",
        GetCategoryWord().c_str(), product ? product->GetDefaultName().c_str() : "");
}

bool CListPropertiesPage::OnInitDialog()
{
    CPropertyPageBase::OnInitDialog();
    CItem* root = product ? product->GetRootItem() : nullptr;
    CItem* folder = root ? root->Find(category.c_str()) : nullptr;
    // A missing product, root or folder, or an item of that name that is no folder, all end as a
    // null folder here.
    list->SetFolder(folder && folder->IsFolder() ? folder : nullptr);
    if (list->GetRowCount() > 0)
        list->SelectRow(0);
    // Written here and not in the constructor because the sentence depends on the title, which may
    // be set in between.
    infoText->setText(ToQString(GetInfoSentence()));
    AssignMnemonics();
    return true;
}

bool CListPropertiesPage::OnSetActive()
{
    list->setFocus();
    return CPropertyPageBase::OnSetActive();
}

#include "moc_ListPropertiesPage.cpp"
