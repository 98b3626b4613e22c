#pragma once

// The programs' own message box: the text, caption and MB_ type of the system
// call, laid out with an icon and a row of buttons, with the button sets the
// system box lacks (types 7, 8 and 9 with "Yes to All" and "No to All"). Ctrl+C
// copies it; it does not close without an answer unless it has a Cancel button.
//
// CMessageBoxNoRemind adds a check box that lets the user have the answer
// remembered: it is kept in the user's settings under the section "Reminder",
// named by the caption, and from then on returned without showing the box.

#include "foundation/String.h"
#include "foundation/Vector.h"
#include "uiframework/dialogs/DialogBase.h"
#include "uiframework/resources/Icon.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace MFCUtil {

// Answers of the extra button sets.
inline constexpr int IDYESTOALL = 14;
inline constexpr int IDNOTOALL = 15;
// Extra button sets (the type's low four bits) and flags.
inline constexpr unsigned MB_YESNOTOALL = 7;        // Yes, Yes to All, No, No to All
inline constexpr unsigned MB_YESNOTOALLCANCEL = 8;  // the same and Cancel
inline constexpr unsigned MB_YESNONOTOALL = 9;      // Yes, No, No to All
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;
inline constexpr unsigned MB_HELP = 0x4000;

class CMessageBox : public CDialogBase {
    Q_OBJECT

public:
    struct CButtonInfo {
        int id = 0;
        bool enabled = true;
        Util::String text;
        QPushButton* button = nullptr;  // owned by the box once it is laid out
    };

    CMessageBox(const char* text, const char* caption, unsigned type, QWidget* parent = nullptr);
    // An empty box captioned "Error" without buttons; AddButton adds them.
    explicit CMessageBox(QWidget* parent);
    ~CMessageBox() override;

    // Runs the box modally; the responder may answer it as a message box.
    int DoModal() override;

    void AddButton(const char* text, int id, bool enabled = true);
    // Yes/No or Yes/No/Cancel.
    bool IsChoice() const;

    const Util::String& GetText() const { return text; }
    const Util::String& GetCaption() const { return caption; }
    unsigned GetType() const { return type; }
    const Util::Vector<CButtonInfo>& GetButtons() const { return buttons; }
    // The button Escape and the Close command press; -1 when none.
    int GetEscapeButton() const { return escapeButton; }
    int GetDefaultButton() const { return defaultButton; }
    // The id of the default button (the first when the type names none of
    // them); IDCANCEL for a box without buttons.
    int GetDefaultAnswer() const;
    // The chosen icon; none for a type whose icon bits name no icon.
    const CIcon* GetIcon() const { return hasIcon ? &icon : nullptr; }
    QPushButton* GetButtonWidget(int id) const;
    QLabel* GetTextControl() const { return textControl; }

    // Command handlers.
    void OnButton(int id);
    void OnCopy();
    // The text OnCopy puts on the clipboard (line ends LF).
    Util::String GetCopyText() const;

    // The width of the box's text area, after OnInitDialog.
    int GetTextWidth() const { return textWidth; }

protected:
    bool OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ChooseIcon();

    Util::String text;
    unsigned type;
    Util::Vector<CButtonInfo> buttons;
    int escapeButton = -1;
    CIcon icon;
    bool hasIcon = true;
    bool systemModal;
    Util::String caption;
    int defaultButton;
    QLabel* textControl = nullptr;
    QLabel* iconControl = nullptr;
    int textWidth = 0;
};

class CMessageBoxNoRemind : public CMessageBox {
    Q_OBJECT

public:
    enum : int { IDC_REMIND = 20015 };

    // flags: bit n set means answer n is never remembered; Cancel never is.
    CMessageBoxNoRemind(const char* text, const char* caption, unsigned type, unsigned flags,
                        QWidget* parent = nullptr);
    ~CMessageBoxNoRemind() override;

    // The remembered answer, else the box's answer (remembered when the check
    // box was ticked and the answer may be).
    int DoModal() override;

    QCheckBox* GetCheckBox() const { return checkBox; }
    unsigned GetNeverRememberedMask() const { return neverRemembered; }

    // The remembered answer for a caption, -1 when there is none.
    static int GetRememberedAnswer(const Util::String& caption);
    static void RememberAnswer(const Util::String& caption, int answer);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnUpdateButtons();

    bool ticked = false;
    unsigned neverRemembered;
    QCheckBox* checkBox = nullptr;
};

// The one call through which questions and notices are asked: the remembered
// answer, or the answer of a CMessageBoxNoRemind over the focus window.
int MessageBoxNoRemind(const char* text, const char* caption, unsigned type, unsigned flags = 0);

}  // namespace MFCUtil
