#pragma once

// Small services of the operating system in the one form the programs use:
// grey shades for disabled drawing, opening a web or file address, the running
// program's path, a program's registered path, and what kind of program and
// system this is. (The clock and delay are in Timing.h, loaded libraries in
// ModuleHandle.h, system error texts in ErrorText.h.)

#include "foundation/FileName.h"

#include <cstdint>

// A windowed program (one without a console) says so once, at namespace scope
// in its main source file:
//     ORVANE_WINDOWED_PROGRAM();
#define ORVANE_WINDOWED_PROGRAM() extern "C" const bool orvane_windowed_program = true

namespace WinUtil {

using COLORREF = std::uint32_t;  // 0x00BBGGRR

// The grey of the same brightness: (30 R + 59 G + 11 B) / 100 in every channel.
COLORREF ToGrey(COLORREF colour);

// Opens an http, https or file address with the desktop's program for it
// (xdg-open). Any other address, or a failure to start that program, is shown
// in a message box ("URL Open Failure") and answered with false.
bool OpenUrl(const char* url);

// The running program's file (from /proc/self/exe) and its folder; empty when
// they cannot be found.
Util::FileName GetModuleFileName();
Util::FileName GetModuleDirectory();

// The default value of the program's key under HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths"; empty when the program
// is not registered. Only reads: no key is created.
Util::FileName FindAppPath(const char* programFileName);

// True in a program that declared itself windowed (ORVANE_WINDOWED_PROGRAM).
bool IsWindowsApplication();

// The index of the running Windows version in the table of known versions
// (0 Win32s ... 9 Windows 7); -1 for a system the table does not know, which on
// Linux is always the answer.
int GetWindowsVersion();

}  // namespace WinUtil
