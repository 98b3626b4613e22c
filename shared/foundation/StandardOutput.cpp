#include "foundation/StandardOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include "foundation/ErrorText.h"

namespace Util {

namespace {

// Descriptor 1 as a report stream, with the console progress line shown on it.
class StandardOutputStream : public Stream {
public:
    StandardOutputStream() : Stream(UPDATE | STANDARD_DESCRIPTOR) { name = "<stdout>"; }

    bool IsOpen() const override { return Stream::IsOpen() && ::fcntl(STDOUT_FILENO, F_GETFD) != -1; }

    void WriteAt(std::uint64_t, const void* bytes, std::size_t count) override
    {
        ClearProgressLine();
        WriteAll(bytes, count);
    }

    bool ShowProgressLine(const String& line)
    {
        if (!IsOpen() || !::isatty(STDOUT_FILENO))
            return false;
        ClearProgressLine();
        WriteAll(line.data(), line.size());
        progressLength = line.size();
        return true;
    }

private:
    void ClearProgressLine()
    {
        if (progressLength == 0)
            return;
        const String blank = "\r" + String(progressLength, ' ') + "\r";
        progressLength = 0;
        WriteAll(blank.data(), blank.size());
    }

    void WriteAll(const void* bytes, std::size_t count)
    {
        const auto* next = static_cast<const char*>(bytes);
        while (count > 0) {
            const ssize_t written = ::write(STDOUT_FILENO, next, count);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                throw DerivedException<Exception>(String::FormatWithLastError("%s: Write error", name.c_str()).c_str());
            next += written;
            count -= static_cast<std::size_t>(written);
        }
    }

    std::size_t progressLength = 0;
};

// Per thread, since a stream's pending line and position are not shared safely.
StandardOutputStream& Output()
{
    thread_local StandardOutputStream output;
    return output;
}

}  // namespace

Stream& GetStandardOutput()
{
    return Output();
}

bool ShowProgressLine(const String& line)
{
    return Output().ShowProgressLine(line);
}

}  // namespace Util
