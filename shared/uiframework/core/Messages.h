#pragma once

// Private window messages. A message is a numbered request with two arguments
// and an answer, delivered synchronously (SendMessage) or through the event
// queue (PostMessage) to any window. Windows built on CWndHelper receive them in
// CWndHelper::OnWndMsg; other windows can handle CMessageEvent in event().

#include <QEvent>

#include <cstdint>

class QObject;

namespace MFCUtil {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

enum : unsigned {
    WM_USER = 0x0400,
    WM_APP = 0x8000,
    WM_DEVICECHANGE = 0x0219,
    WM_KICKIDLE = 0x036A,
    WM_SETTEXT = 0x000C,
    WM_GETTEXT = 0x000D,
    WM_GETTEXTLENGTH = 0x000E,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
};

// Notification codes in the high word of WM_COMMAND's wParam.
enum : unsigned {
    EN_CHANGE = 0x0300,
};

// System-menu commands (WM_SYSCOMMAND's wParam).
enum : unsigned {
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_RESTORE = 0xF120,
};

class CMessageEvent : public QEvent {
public:
    CMessageEvent(unsigned message, WPARAM wParam, LPARAM lParam);

    static QEvent::Type EventType();

    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    // Whether a window took the message as its own (CWndHelper::OnWndMsg
    // answered true), whatever its result.
    bool handled = false;
};

// Delivers the message now and answers the receiver's result (0 when the
// receiver is null or did not handle it).
LRESULT SendMessage(QObject* receiver, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);

// Queues the message for the receiver's thread; answers false for a null receiver.
bool PostMessage(QObject* receiver, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);

}  // namespace MFCUtil
