#include "uiframework/asyncop/AsyncOpStream.h"

#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/status/ReportSentence.h"

#include "foundation/CancelToken.h"

#include <cstring>

namespace MFCUtil {

CAsyncOpStream::CAsyncOpStream(CAsyncOpDialog& dialog) : Util::Stream(0), dialog(dialog)
{
}

CAsyncOpStream::~CAsyncOpStream() = default;

void CAsyncOpStream::EndLine()
{
    SendToDialog(pendingLine.c_str(), pendingLine.size(), LEVEL_PLAIN);
    pendingLine.clear();
}

void CAsyncOpStream::Report(const char* text, int level)
{
    // The base counts a report of an empty text and shows nothing.
    if (level < LEVEL_PLAIN) {
        Util::Stream::Report("", level);
        if (level != LEVEL_INFO)
            if (const std::shared_ptr<Util::CancelToken> stop = dialog.GetCancelToken(); stop && stop->IsCancelled())
                ++tally;
    }
    SendToDialog(text ? text : "", text ? std::strlen(text) : 0, level);
}

int CAsyncOpStream::Ask(const char* question, const char* caption, unsigned type)
{
    return dialog.AskUser(question ? question : "", caption ? caption : "", type);
}

void CAsyncOpStream::WriteAt(std::uint64_t, const void* bytes, std::size_t count)
{
    SendToDialog(static_cast<const char*>(bytes), count, LEVEL_PLAIN);
}

void CAsyncOpStream::SendToDialog(const char* text, std::size_t length, int level)
{
    Util::String line(text, length);
    line.Replace('\n', ' ');
    line = MakeReportSentence(line.c_str());
    if (!line.empty())
        dialog.ShowStatus(line, level);
}

}  // namespace MFCUtil
