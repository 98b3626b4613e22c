/*
 * Counts each beep in a process-wide atomic, then sounds it through Qt.
 */
#include "uiframework/core/Beep.h"

#include <QApplication>

#include <atomic>

namespace MFCUtil {

namespace {

std::atomic<int> g_beeps{0};

}  // namespace

void MessageBeep(unsigned)
{
    ++g_beeps;
    QApplication::beep();
}

int MessageBeepCount()
{
    return g_beeps.load();
}

}  // namespace MFCUtil
