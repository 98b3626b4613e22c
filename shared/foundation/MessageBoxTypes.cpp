/*
 * Decodes a message-box type into the answers of its buttons and picks the default one among them.
 */
#include "foundation/MessageBoxTypes.h"

namespace WinUtil::MessageBoxes {

std::vector<int> MessageBoxButtons(unsigned type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
    }
}

int MessageBoxDefaultAnswer(unsigned type)
{
    const std::vector<int> buttons = MessageBoxButtons(type);
    // MB_DEFBUTTON2 (0x100) gives index 1, so MB_YESNO with it answers IDNO. The list has at least
    // one entry, which keeps front() valid.
    const size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

}  // namespace WinUtil::MessageBoxes
