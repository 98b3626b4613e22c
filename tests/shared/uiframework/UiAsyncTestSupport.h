#pragma once

// Shared by the tests of message boxes, status windows and the asynchronous-
// operation dialog: the application object and a report stream that records.

#include "foundation/Stream.h"

#include <mutex>
#include <string>
#include <vector>

namespace UiTest {

// Creates the application object of the test process when there is none.
void EnsureApplication();

// While it lives, the calling thread reports to it; it records every report.
class CapturedReports : public Util::Stream {
public:
    struct Line {
        std::string text;
        int level;
    };

    CapturedReports();
    ~CapturedReports() override;
    void Report(const char* text, int level) override;

    std::vector<Line> lines;

private:
    Util::Stream* previous;
};

}  // namespace UiTest
