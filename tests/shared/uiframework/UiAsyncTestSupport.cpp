/*
 * Swaps itself in as the current report stream and restores the previous one, so nested captures
 * must end in reverse order.
 */
#include "UiAsyncTestSupport.h"

namespace UiTest {

CapturedReports::CapturedReports() : Util::Stream(0), previous(Util::SetCurrentStream(this))
{
}

CapturedReports::~CapturedReports()
{
    Util::SetCurrentStream(previous);
}

void CapturedReports::Report(const char* text, int level)
{
    Util::Stream::Report(text, level);
    lines.push_back({text ? text : "", level});
}

}  // namespace UiTest
