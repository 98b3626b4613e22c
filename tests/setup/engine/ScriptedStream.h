/*
 * Constructing the object makes it the current stream and keeps the one it displaced, which the
 * destructor puts back, so nested instances must be destroyed in reverse order. Tests fill the
 * answers before running code and read the public records afterwards.
 */
#pragma once

// The calling thread's report stream while it lives: records printed text,
// reports and questions, and answers questions from a script.

#include "foundation/Stream.h"

#include <deque>
#include <string>
#include <vector>

class ScriptedStream : public Util::Stream {
public:
    ScriptedStream() : previous(Util::SetCurrentStream(this)) {}
    ~ScriptedStream() override { Util::SetCurrentStream(previous); }

    bool IsOpen() const override { return true; }
    // The offset is ignored: writes are joined in the order they arrive.
    void WriteAt(std::uint64_t, const void* bytes, std::size_t count) override
    {
        printed.append(static_cast<const char*>(bytes), count);
    }
    void Report(const char* text, int level) override { reports.push_back(std::to_string(level) + " " + text); }
    int Ask(const char* question, const char*, unsigned style) override
    {
        questions.push_back(question);
        styles.push_back(style);
        // Once the script is used up the reply is 2, which the update tests use as Cancel, so an
        // unexpected question ends a retry loop instead of prolonging it.
        if (answers.empty())
            return 2;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    bool Reported(const std::string& part) const
    {
        for (const std::string& report : reports)
            if (report.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::vector<unsigned> styles;  // of each question, as asked
    std::string printed;
    std::vector<std::string> reports;
    std::vector<std::string> questions;
    std::deque<int> answers;

private:
    Util::Stream* previous;
};
