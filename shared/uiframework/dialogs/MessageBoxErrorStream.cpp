/*
 * Shows a stream's reports and questions as message boxes, through one shared instance made on
 * first use, and yields no data when read.
 */
#include "uiframework/dialogs/MessageBoxErrorStream.h"

#include "uiframework/app/AppBase.h"
#include "uiframework/core/Framework.h"
#include "uiframework/status/ReportSentence.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "uiframework/core/Text.h"


namespace MFCUtil {

CMessageBoxErrorStream::CMessageBoxErrorStream() : Util::Stream(0)
{
}

CMessageBoxErrorStream::~CMessageBoxErrorStream() = default;

void CMessageBoxErrorStream::Report(const char* text, int level)
{
    // The base counts a report of an empty text and shows nothing.
    if (level < LEVEL_PLAIN)
        Util::Stream::Report("", level);
    // Only warnings and errors get the exclamation mark; every other level is shown as
    // information. The call above just counts, so the box appears for all levels.
    const unsigned icon = level == LEVEL_WARNING || level == LEVEL_ERROR ? MB_ICONEXCLAMATION : MB_ICONINFORMATION;
    ShowMessageBox(ShownText(MakeReportSentence(text)), ToQString(CAppBase::GetAppName()), MB_OK | icon);
}

int CMessageBoxErrorStream::Ask(const char* question, const char* caption, unsigned type)
{
    // The question icon is ORed in, so type should bring no icon bits of its own: MB_ICONHAND,
    // 0x10, with 0x20 would make 0x30, the exclamation mark.
    return ShowMessageBox(ShownText(question ? question : ""), ToQString(caption ? caption : ""),
                          type | MB_ICONQUESTION, GetMainWnd());
}

void CMessageBoxErrorStream::ReadAt(std::uint64_t, void*, std::size_t, std::size_t& countRead)
{
    countRead = 0;
}

CMessageBoxErrorStream& GetMessageBoxErrorStream()
{
    static CMessageBoxErrorStream stream;
    return stream;
}

}  // namespace MFCUtil
