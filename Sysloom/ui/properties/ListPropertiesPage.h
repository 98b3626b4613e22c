#pragma once

// A page of one top-level folder of a product's item tree (a category: its
// setup, its system settings, ...), shown in a product property list under a
// sentence that says what the page holds.

#include "foundation/String.h"
#include "uiframework/dialogs/PropertySheet.h"

class CProduct;
class CProductPropertyList;
class QLabel;

class CListPropertiesPage : public MFCUtil::CPropertyPageBase {
    Q_OBJECT

public:
    enum : int { IDD = 620, IDC_INFO_ICON = 20012, IDC_INFO_TEXT = 2368, IDC_LIST = 2238 };

    // The sheet gives the folder's name as the category and the title; a page
    // of the main window sets both afterwards.
    CListPropertiesPage(MFCUtil::CPropertySheetBase* sheet, CProduct* product, const Util::String& category,
                        const char* title, int dialogId = IDD);

    // The word that names the category in sentences: the title in lower case,
    // "general" for the setup and "advanced" for the maker's own folder.
    Util::String GetCategoryWord() const;
    static Util::String CategoryWordOf(const Util::String& title);
    // "This page shows ... properties of the ...".
    Util::String GetInfoSentence() const;

    bool OnSetActive() override;

    CProductPropertyList* GetList() const { return list; }
    CProduct* GetProduct() const { return product; }
    const Util::String& GetCategory() const { return category; }
    void SetCategory(const Util::String& name) { category = name; }

protected:
    bool OnInitDialog() override;

    // The information icon (the dialog's own banner once it is set up).
    QWidget* GetInfoIcon() const;

    QLabel* infoText;
    CProductPropertyList* list;

private:
    CProduct* product;
    Util::String category;
};
