#pragma once

// Numeric identifiers shared by every window of the programs: dialog results,
// message-box types, standard command ids and the framework's control ids.
// The values are the ones the programs have always used, so that ids stored in
// settings (remembered answers) and ids that behaviour depends on stay valid.

namespace MFCUtil {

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

// Standard command ids.
enum : int {
    ID_FILE_NEW = 0xE100,
    ID_FILE_OPEN = 0xE101,
    ID_FILE_CLOSE = 0xE102,
    ID_FILE_SAVE = 0xE103,
    ID_FILE_SAVE_AS = 0xE104,
    ID_FILE_PRINT = 0xE107,
    ID_FILE_PRINT_PREVIEW = 0xE109,
    ID_APP_ABOUT = 0xE140,
    ID_APP_EXIT = 0xE141,
    ID_HELP = 0xE146,
    ID_EDIT_COPY = 0xE122,
    ID_EDIT_CUT = 0xE123,
    ID_EDIT_PASTE = 0xE125,
    ID_EDIT_SELECT_ALL = 0xE12A,
};

// Control ids that the framework gives meaning to.
enum : int {
    IDC_STATUS_WARNING = 20010,    // status box showing the warning icon
    IDC_BANNER_WARNING = 20011,    // warning banner
    IDC_BANNER_INFO = 20012,       // information banner
    IDC_ABOUT_ICON = 20016,        // About box: program icon
    IDC_STATUS_INFO = 20019,       // status box showing the information icon
    IDC_ABOUT_TEXT = 20037,        // About box: program name, version, rights
    IDC_SIZE_GRIP = 59936,         // size grip of resizable dialogs
};

// Standard icon indexes of the application (CAppBase::GetStandardIcon).
enum : int {
    ICON_INFORMATION = 0,
    ICON_WARNING = 1,
    ICON_ERROR = 2,
    ICON_NONE = 3,
};

}  // namespace MFCUtil
