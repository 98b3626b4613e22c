#pragma once

// A report stream that records, for the tests of message boxes, status windows
// and the asynchronous-operation dialog.

#include "foundation/Stream.h"

#include <mutex>
#include <string>
#include <vector>

namespace UiTest {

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
