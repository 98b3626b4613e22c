#pragma once

// CDialogHelper extends the window helper with what every dialog, property
// sheet and property page shares: the three ways a dialog runs (modal,
// modeless, embedded as a child window), the layout work done when the dialog
// is initialised (size grip, tab order by position, mnemonics for labels and
// buttons, information and warning banners), a 100 ms renewal of the controls'
// command state, transparent controls over a tab control and context help.

#include "uiframework/core/WndHelper.h"
#include "uiframework/controls/WndIcon.h"
#include "uiframework/status/WndStatus.h"

#include <QBasicTimer>
#include <QBrush>
#include <QPointer>
#include <QRect>

#include <array>
#include <functional>
#include <vector>

class QSizeGrip;

namespace MFCUtil {

class CPropertySheetBase;

using MnemonicTable = std::array<bool, 256>;

// The lowered character after the first "&" of the control's text that is
// followed by a character; 0 when none.
char GetMnemonic(const QWidget* control);
// Gives the control a mnemonic on the first letter or digit of its text not yet
// used; nothing when its text has one already. True when one was added.
bool AddMnemonic(QWidget* control, MnemonicTable& used);

// The controls of a dialog: its child windows, and the controls inside group
// boxes and plain container widgets placed on it.
std::vector<QWidget*> DialogControls(const QWidget* dialog);

// Qt keeps the tab order as a ring that starts after the window itself: the
// control goes right after the window, so that tabbing starts there whatever
// order the controls were made in.
void PutFirstInTabOrder(QWidget* window, QWidget* control);

class CDialogHelper : public CWndHelper {
public:
    enum Mode { MODAL = 0, MODELESS = 1, EMBEDDED = 2 };

    CDialogHelper(QWidget* window, int templateId, QWidget* parent);
    ~CDialogHelper() override;

    void InitLayout();
    void SortTabOrder();
    void AssignMnemonics();
    void FitHeight();
    void SetBackgroundSource(QWidget* source);
    void CaptureBackground();
    void ShowHelpPopup(int x, int y);

    bool OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    bool OnEvent(QEvent* event) override;

    // Idle work: every 100 ms while the dialog is visible and on WM_KICKIDLE.
    virtual void OnKickIdle() {}
    // A sheet answers itself; everything else null.
    virtual CPropertySheetBase* AsPropertySheet() { return nullptr; }

    // The initialisation a window class runs when its dialog is initialised,
    // before the dialog's own OnInitDialog.
    void OnInitDialogMessage();
    // Renews the enabled and checked state of every control that has a command
    // update handler.
    void UpdateDialogControls();

    // A dialog that the user may resize: it gets a size grip.
    void SetResizable(bool resizable) { this->resizable = resizable; }
    bool IsResizable() const { return resizable; }
    int GetMode() const { return mode; }
    int GetTemplateId() const { return templateId; }
    QWidget* GetParentWnd() const { return parentWindow; }
    QWidget* GetBackgroundSource() const { return backgroundSource; }
    const QBrush& GetBackgroundBrush() const { return backgroundBrush; }

    bool inInit = false;
    bool initialised = false;
    QSizeGrip* sizeGrip = nullptr;
    int templateId;
    QPointer<QWidget> parentWindow;
    int mode = EMBEDDED;
    std::function<void()> clearOwner;  // clears the owner's variable of a modeless dialog
    CWndInfo infoBanner;
    CWndWarn warnBanner;
    CWndStatus statusBox{QColor(), Qt::SolidLine};
    CPropertySheetBase* owningSheet = nullptr;
    QPointer<QWidget> backgroundSource;
    QRect backgroundRect;
    QBrush backgroundBrush;

protected:
    void PlaceSizeGrip();
    // The property sheet this dialog or page is placed in, null when none.
    QWidget* OwningSheetWindow() const;

private:
    // Puts the member window where the dialog's placeholder control with the
    // id stands; false when there is none.
    bool TakeOver(int id, CWndIcon& member);

    bool resizable = false;
    QBasicTimer updateTimer;
};

}  // namespace MFCUtil
