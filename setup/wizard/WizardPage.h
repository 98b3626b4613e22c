#pragma once

// What setup's wizard pages share: the picture at the left, the page text 1110
// beside it, and access to the sheet's buttons and the application object.

#include "foundation/String.h"
#include "uiframework/dialogs/PropertySheet.h"

class CSetupApp;
class QGridLayout;
class QLabel;
class QPushButton;

namespace Setup {

enum : int {
    IDC_PICTURE = 1000,
    IDC_PAGE_TEXT = 1110,
};
// The answers of the message box with "Yes to All" and "No to All".
enum : int { IDYESTOALL = 14, IDNOTOALL = 15 };

// The wizard's picture (a tall banner), drawn once.
QPixmap WizardPicture();
// The choices of the update-check page: files on this computer, and the maker's
// web site; 32 pixels, drawn for 1x and 2x screens.
QIcon LocalFilesIcon();
QIcon WebSiteIcon();
// Setup's menu images: "About Setup..." of the window menu and "Details" of
// the component trees.
enum : int { IDB_ABOUT_MENU = 20059, IDB_DETAILS_MENU = 20061 };
void RegisterMenuImages();

class CWizardPage : public MFCUtil::CPropertyPageBase {
    Q_OBJECT
public:
    CWizardPage(MFCUtil::CPropertySheetBase* sheet, int templateId, const char* caption);

protected:
    static CSetupApp& App();
    // The picture in column 0 and the page text in column 1 of the page's grid;
    // further controls go below the text.
    QGridLayout* Grid() const { return grid; }
    QLabel* PageText() const { return pageText; }
    void SetPageText(const Util::String& text);
    QPushButton* SheetButton(int id) const;
    void SetNextText(const char* text);

private:
    QGridLayout* grid;
    QLabel* pageText;
};

}  // namespace Setup
