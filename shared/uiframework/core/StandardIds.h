#pragma once

// Numeric identifiers shared by every window of the programs: dialog results,
// message-box types (both from foundation/MessageBoxTypes.h), standard command
// ids and the framework's control ids.
// The values are the ones the programs have always used, so that ids stored in
// settings (remembered answers) and ids that behaviour depends on stay valid.

#include "foundation/MessageBoxTypes.h"

namespace MFCUtil {

// Dialog and message-box results and message-box types: the foundation's.
using namespace WinUtil::MessageBoxes;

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
