#pragma once

// What setup's wizard pages share: the picture at the left, the page text 1110
// beside it, and access to the sheet's buttons and the application object.

#include "foundation/String.h"
#include "uiframework/dialogs/PropertySheet.h"

#include <functional>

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

// The wizard's picture, a tall banner of 112 x 260, drawn for a screen of the
// pixel ratio.
QPixmap WizardPicture(qreal pixelRatio);
// A picture that draw makes for a pixel ratio, shown at the ratio of the
// screen the label is on: drawn again when the window moves to a screen of
// another ratio, so it is sharp at every scale.
QLabel* MakeSharpPicture(QWidget* parent, std::function<QPixmap(qreal pixelRatio)> draw);
// The choices of the update-check page (files on this computer, the maker's
// web site) and of the maintenance page (repairing the installation); 32
// pixels, drawn at whatever size and pixel ratio they are asked for.
QIcon LocalFilesIcon();
QIcon WebSiteIcon();
QIcon RepairIcon();
// The program's own icon: its window's and the finish page's.
QIcon ComputerIcon();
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
    // Left to the sheet, which opens its system menu there.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QGridLayout* grid;
    QLabel* pageText;
};

}  // namespace Setup
