#pragma once

// The one vocabulary of message boxes, from the foundation up: the answers (the
// button chosen, also a dialog's result) and the types (buttons, icon, default
// button). The values are the ones the programs have always used, so that
// answers stored in settings (remembered answers) stay valid. The window
// framework takes them as its own (MFCUtil::IDOK, MFCUtil::MB_YESNO).

#include <vector>

namespace WinUtil {
inline namespace MessageBoxes {

// Dialog and message-box results.
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
    IDCLOSE = 8,
    IDHELP = 9,
    IDTRYAGAIN = 10,
    IDCONTINUE = 11,
};

// Message-box types: buttons in the low four bits, icon in the next four.
enum : unsigned {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_CANCELTRYCONTINUE = 0x06,
    MB_TYPEMASK = 0x0F,

    MB_ICONHAND = 0x10,
    MB_ICONERROR = MB_ICONHAND,
    MB_ICONSTOP = MB_ICONHAND,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = MB_ICONEXCLAMATION,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = MB_ICONASTERISK,
    MB_ICONMASK = 0xF0,

    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
};

// The answers of the buttons of a message-box type, in button order.
std::vector<int> MessageBoxButtons(unsigned type);

// The answer of the type's default button (MB_DEFBUTTONn), the first when the
// type names a button it does not have.
int MessageBoxDefaultAnswer(unsigned type);

}  // namespace MessageBoxes
}  // namespace WinUtil
