#pragma once

// Counts the errors reported on the calling thread while it lives, passing
// every report on to the stream that was current before. A worker's reports
// go to its own thread's stream and are not counted.

#include "foundation/Stream.h"

class ThreadErrorCount : public Util::Stream {
public:
    ThreadErrorCount() : previous(Util::GetCurrentStream()), push(*this) {}

    int GetErrors() const { return errors; }

    void ReportTo(const char* text, int level, int selector) override
    {
        Count(level);
        previous.ReportTo(text, level, selector);
    }
    void Report(const char* text, int level) override
    {
        Count(level);
        previous.Report(text, level);
    }
    int Ask(const char* question, const char* unused, unsigned type) override
    {
        return previous.Ask(question, unused, type);
    }
    void WriteAt(std::uint64_t, const void* bytes, std::size_t count) override
    {
        previous.Print(Util::String(static_cast<const char*>(bytes), count).c_str());
    }

private:
    void Count(int level)
    {
        if (level == LEVEL_ERROR)
            ++errors;
    }

    Util::Stream& previous;
    Util::PushCurrentStream push;
    int errors = 0;
};
