#pragma once

// What a program decides before it makes its application object, which needs
// a display: Qt ends the process with an abort when the platform it would use
// has none. A run that needs no window takes the offscreen platform instead;
// a run that needs one says so in one line and ends, as does one whose
// folders cannot be made.

#include <functional>

namespace MFCUtil {

// True when a display is named (DISPLAY or WAYLAND_DISPLAY) or a platform is
// chosen (QT_QPA_PLATFORM, or "-platform" on the command line).
bool DisplayNamed(int argc, const char* const* argv);

// Says on standard error that the program has no display to show its window
// on and that it did nothing; answers the exit status for that (1).
int RefuseWithoutDisplay(const char* program);

// While it lives (the making of the application object), a display that is
// named but does not answer (a stale DISPLAY under ssh, sudo or cron) ends the
// program with status 1 and one line on standard error, in place of Qt's
// abort; what Qt says meanwhile is held and passed on once the display has
// answered.
class UnansweredDisplayGuard {
public:
    explicit UnansweredDisplayGuard(const char* program);
    ~UnansweredDisplayGuard();
    UnansweredDisplayGuard(const UnansweredDisplayGuard&) = delete;
    UnansweredDisplayGuard& operator=(const UnansweredDisplayGuard&) = delete;
};

// The platform switch that runs the application without a window, for the
// arguments the application object is made with.
inline constexpr const char* offscreenSwitch[] = {"-platform", "offscreen"};

// Makes the application (make) and runs it (run answers its exit status).
// Its folders (settings, data, temporary files, locks) are made as it is
// made: when they cannot be (a sandbox or home folder this user cannot write
// in), the program says so on standard error in one line and ends with status
// 1, in place of an abort. A failure of the system that ends the run later is
// said as what it is, also in one line with status 1.
int RunWhereFoldersCanBeMade(const char* program, const std::function<void()>& make, const std::function<int()>& run);

// In a run that no one attends (no display to ask on), the text of each
// message box that gets its default answer is written on standard error: the
// reason a run failed reaches whoever started it.
void TellUnattendedMessagesOnStandardError();

}  // namespace MFCUtil
