/*
 * Trims the text first, so that one of blanks alone returns empty before its last character is
 * read.
 */
#include "uiframework/status/ReportSentence.h"

namespace MFCUtil {

Util::String MakeReportSentence(const char* text)
{
    Util::String sentence(text);
    sentence.Trim();
    if (sentence.empty())
        return sentence;
    if (sentence.back() != '.')
        sentence += ".";
    return sentence.Capitalised();
}

}  // namespace MFCUtil
