/*
 * Turns what an operation prints, reports or writes into one-line statuses for the dialog, and
 * passes its questions on. The three kinds of text meet in SendToDialog, which folds line breaks
 * into sentences before the dialog gets the line.
 */
#include "uiframework/asyncop/AsyncOpStream.h"

#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/status/ReportSentence.h"

#include "foundation/CancelToken.h"

#include <algorithm>
#include <cstring>
#include <string_view>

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
        // Information is left out of the tally, and so is anything reported before the token was
        // cancelled.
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
    // The position is ignored, and the length goes along because the bytes need not end in a null.
    SendToDialog(static_cast<const char*>(bytes), count, LEVEL_PLAIN);
}

void CAsyncOpStream::SendToDialog(const char* text, std::size_t length, int level)
{
    // A status is one line: a line break of the report ends a sentence there
    // unless the line ends with punctuation of its own ("...:").
    Util::String line;
    // For example "copy failed:\ndisk full\nretry later" is joined as "copy failed: disk full.
    // Retry later".
    for (std::string_view rest(text, length); !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        Util::String piece(rest.substr(0, end));
        piece.Trim();
        // Steps past the line feed too; the cap keeps the last piece, which has none, within
        // range.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // Skipping blank pieces avoids doubled full stops.
        if (piece.empty())
            continue;
        if (line.empty())
            line = piece;
        else if (std::string_view(".:;,!?").find(line.back()) != std::string_view::npos)
            line += " " + piece;
        else
            line += ". " + piece.Capitalised();
    }
    line = MakeReportSentence(line.c_str());
    if (!line.empty())
        dialog.ShowStatus(line, level);
}

}  // namespace MFCUtil
