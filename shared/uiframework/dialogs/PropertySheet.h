#pragma once

// Property sheets and their pages. A sheet shows its pages as tabs, or one at a
// time with Back, Next and Finish in wizard mode, and runs modal, modeless or
// embedded in a parent window. It remembers the last active page per caption
// (section "Properties" of the settings). In a wizard each page decides whether
// it takes part (IsPageApplicable) and whether the user may go on
// (IsPageComplete); the buttons follow from those answers. The browser Back and
// Forward keys and mouse buttons step through a wizard.

#include "foundation/String.h"
#include "uiframework/dialogs/DialogBase.h"
#include "uiframework/resources/ImageList.h"

#include <vector>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace MFCUtil {

class CPropertyPageBase;

// Wizard buttons (control ids) and their flags.
enum : int {
    ID_WIZBACK = 12323,
    ID_WIZNEXT = 12324,
    ID_WIZFINISH = 12325,
};
enum : unsigned {
    PSWIZB_BACK = 0x1,
    PSWIZB_NEXT = 0x2,
    PSWIZB_FINISH = 0x4,
    PSWIZB_DISABLEDFINISH = 0x8,
};
enum : int { PSBTN_BACK = 0, PSBTN_NEXT = 1, PSBTN_FINISH = 2 };
enum : int { APPCOMMAND_BROWSER_BACKWARD = 1, APPCOMMAND_BROWSER_FORWARD = 2 };

class CPropertySheetBase : public CDialogBase {
    Q_OBJECT

public:
    // selectPage -1 opens the remembered page; any other index opens that page
    // and becomes the remembered one.
    CPropertySheetBase(const Util::String& caption, QWidget* parent = nullptr, int selectPage = -1);
    ~CPropertySheetBase() override;

    // Must be called before the sheet runs.
    void SetWizardMode();
    bool IsWizard() const { return wizard; }

    // The sheet takes the page over.
    void AddPage(CPropertyPageBase* page);
    // Takes the page out and deletes it.
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(pages.size()); }
    CPropertyPageBase* GetPage(int index) const;
    int GetPageIndex(const CPropertyPageBase* page) const;
    // Renames the page's tab; false in a wizard, which has no tabs.
    bool SetTabText(const CPropertyPageBase* page, const Util::String& text);
    CPropertyPageBase* GetActivePage() const;
    int GetActiveIndex() const { return activeIndex; }
    // The old page may refuse to be left (outside wizards); false then.
    bool SetActivePage(int index);
    bool SetActivePage(CPropertyPageBase* page);

    // The template id of the first page after (before) the active one that
    // applies; 0 when none.
    int GetNextPageId() const;
    int GetPrevPageId() const;
    CPropertyPageBase* GetNextPage() const;
    CPropertyPageBase* GetPrevPage() const;

    void SetWizardButtons(unsigned flags);
    // Clicks Back, Next or Finish (PSBTN_...).
    void PressButton(int button);
    QPushButton* GetWizardButton(int id) const;
    // The heading text of a wizard: the active page's title.
    QLabel* GetHeading() const { return headingTitle; }
    // Browser Back (1) or Forward (2) in a wizard: presses Back or Next when
    // that button is there and enabled and no context menu is open. True when
    // pressed.
    bool OnAppCommand(int command);

    // For a sheet whose pages edit their model directly: one button,
    // "&Close", in the place of OK and Cancel. Escape and the close box then
    // close the sheet as that button does, so that what the active page holds
    // is kept (or the page refuses and the sheet stays). Called from the
    // sheet's initialisation.
    void ShowCloseOnly();

    int DoModal() override;
    bool CreateEmbedded(int controlId);
    void OnOK() override;
    bool OnCommand(int id) override;
    CPropertySheetBase* AsPropertySheet() override { return this; }

    CImageListBase& GetTabImageList() { return tabImages; }
    // 1 after a Next, -1 after a Back; read by derived wizards' pages.
    int direction = 0;
    // While one page is put in another's place.
    bool IsSwitchingPages() const { return switching; }

protected:
    bool OnInitDialog() override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    virtual void OnWizardFinish();

private:
    void BuildButtons();
    void ShowPage(int index);
    // Tab goes from the tabs through the active page to the buttons.
    void OrderTabs();
    void OnTabChanged(int index);
    // Ctrl+Tab and its kin: the page step pages on, round past the ends.
    void StepPage(int step);
    int FindApplicable(int from, int step) const;
    void RememberActivePage();

    bool wizard = false;
    int& rememberedPage;
    int startPage;
    // A wizard without a caption takes the active page's title.
    bool titledByPages;
    int activeIndex = -1;
    bool switching = false;
    bool closeOnly = false;
    std::vector<CPropertyPageBase*> pages;
    QTabWidget* tabs;
    // A wizard's heading (the active page's title) and the lines that set the
    // heading and the buttons apart from the page.
    QWidget* heading;
    QLabel* headingTitle;
    QFrame* headingLine;
    QStackedWidget* stack;
    QFrame* buttonLine;
    QHBoxLayout* buttonRow;
    CImageListBase tabImages{16, 16};
};

class CPropertyPageBase : public CDialogBase {
    Q_OBJECT

public:
    // With a title, the tab shows it; else the page's window title.
    CPropertyPageBase(CPropertySheetBase* sheet, int templateId, const char* title = nullptr);

    virtual bool OnSetActive();
    virtual bool OnKillActive();
    // The sheet closed with OK, for each page that was shown: what the page
    // kept on leaving its tab is written where it belongs. Cancel, Escape
    // and the close box never call it, so a page that writes only here
    // leaves its settings as the sheet found them.
    virtual void OnApply() {}
    // -1: stay (the page moves the sheet itself).
    virtual int OnWizardBack();
    virtual int OnWizardNext();
    virtual bool IsPageApplicable() { return true; }
    virtual bool IsPageComplete() { return true; }
    void OnKickIdle() override;

    void UpdateWizardButtons();
    CPropertySheetBase* GetSheet() const { return sheet; }
    void SetSheet(CPropertySheetBase* owner) { sheet = owner; }
    const Util::String& GetTitle() const { return title; }
    // Stores the text with its first letter in upper case as the title and
    // shows it unchanged on the page's tab; 0 when there is no tab.
    int SetTabCaption(const Util::String& text);
    // The page's controls exist and are laid out (before it is first shown).
    void EnsureInitialised() { InitDialog(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A tab's page hidden for another keeps the keys for the page coming.
    bool focusNextPrevChild(bool next) override;

private:
    CPropertySheetBase* sheet;
    Util::String title;
};

}  // namespace MFCUtil
