#include <cstdio>
#include <cstdlib>

#include "foundation/Stream.h"

namespace Util {

namespace {

// Where trace lines go: the file named by ORVANE_TRACE_FILE (appended to), or
// standard error.
std::FILE* TraceOutput()
{
    static std::FILE* const output = [] {
        const char* path = std::getenv("ORVANE_TRACE_FILE");
        std::FILE* file = path && *path ? std::fopen(path, "a") : nullptr;
        if (file)
            std::setvbuf(file, nullptr, _IOLBF, 0);
        return file ? file : stderr;
    }();
    return output;
}

}  // namespace

TraceStream::TraceStream() : Stream(UPDATE)
{
    name = "<stdtrace>";
}

void TraceStream::EndLine()
{
    pendingLine += '\n';
    std::fputs(pendingLine.c_str(), TraceOutput());
    pendingLine.clear();
}

void TraceStream::ReadAt(std::uint64_t, void*, std::size_t, std::size_t& countRead)
{
    countRead = 0;
    BreakIfDebugging();
}

void TraceStream::WriteAt(std::uint64_t, const void*, std::size_t)
{
    BreakIfDebugging();
}

// The trace and null streams keep a pending line and a position like any
// stream, so each thread has its own; trace lines still meet in one output.
TraceStream& GetTraceStream()
{
    thread_local TraceStream trace;
    return trace;
}

NullStream::NullStream() : Stream(CREATE)
{
    name = "<null>";
}

NullStream& GetNullStream()
{
    thread_local NullStream null;
    return null;
}

}  // namespace Util
