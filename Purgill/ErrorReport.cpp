#include "ErrorReport.h"

#include "StringTable.h"

#include <cstdio>
#include <cstring>
#include <vector>

void ReportDeletionRefused(const std::string& path, const char* reason)
{
    const int length = std::snprintf(nullptr, 0, StringTable::DeleteFailed, path.c_str(), reason);
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::snprintf(text.data(), text.size(), StringTable::DeleteFailed, path.c_str(), reason);
    std::fprintf(stderr, "%s: %s\n", StringTable::Caption, text.data());
}

void ReportDeletionFailure(const std::string& path, int errorNumber)
{
    ReportDeletionRefused(path, std::strerror(errorNumber));
}

void ReportUnknownSwitch(const std::string& text)
{
    std::fprintf(stderr, "%s: ", StringTable::Caption);
    std::fprintf(stderr, StringTable::UnknownSwitch, text.c_str());
    std::fputc('\n', stderr);
}

void ReportNoProcessId(const std::string& text)
{
    std::fprintf(stderr, "%s: ", StringTable::Caption);
    std::fprintf(stderr, StringTable::NoProcessId, text.c_str());
    std::fputc('\n', stderr);
}

void ShowUsage(std::FILE* stream)
{
    std::fputs(StringTable::Usage, stream);
}
