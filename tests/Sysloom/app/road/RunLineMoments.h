#pragma once

// The moments of an operation's run that its status lines mark, on the
// simulated product it talks to. At each read the link makes and each sleep
// on the product's clock, the run's worker waits until the window has shown
// everything it posted before: the line the window then shows last is the
// run's line at that point, whatever the pace of either thread. A moment is
// the first such point at which a line (its text up to a count or a
// countdown's seconds) shows last; a run's moments follow its lines.
//
//     RunLineMoments moments(controller->Simulated());
//     ClickId(dialog, IDC_START);
//     const std::vector<std::string> lines = moments.Lines(dialog);   // a whole run
//     ...
//     ClickId(dialog, IDC_START);
//     if (moments.HoldAt(dialog, 2))   // held at the third line until the Stop
//         ...

#include "support/serial/SimulatedProduct.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace MFCUtil {
class CAsyncOpDialog;
}
namespace Util {
class CancelToken;
}

namespace Road {

class RunLineMoments {
public:
    explicit RunLineMoments(TestSupport::SimulatedProduct& product);
    ~RunLineMoments();
    RunLineMoments(const RunLineMoments&) = delete;
    RunLineMoments& operator=(const RunLineMoments&) = delete;

    // The started run to its end: the lines of its moments, in order.
    std::vector<std::string> Lines(MFCUtil::CAsyncOpDialog& run);
    // The started run up to its moment `index` (from 0), where its worker is
    // held until the run's Stop (a close's included) or Release; false when
    // the run ended before it. The line held at.
    bool HoldAt(MFCUtil::CAsyncOpDialog& run, std::size_t index);
    const std::string& HeldLine() const { return heldLine; }
    // Lets the held worker go on, and every later point pass.
    void Release();

private:
    // The worker's side, at each point of the run.
    void AtPoint();
    // The window's side: walks the run's points until `stop` holds at a new
    // moment (or the run ends), answering the lines of the moments passed.
    bool Walk(MFCUtil::CAsyncOpDialog& run, std::size_t stopAt, std::vector<std::string>* lines);

    TestSupport::SimulatedProduct& product;
    TestSupport::SimulatedProduct::ReadHandler formerRead;
    TestSupport::SimulatedProduct::SleepHandler formerSleep;

    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool released = false;
    std::uint64_t arrived = 0;   // points the worker reached
    std::uint64_t answered = 0;  // points the window has let pass
    std::shared_ptr<Util::CancelToken> heldRun;
    std::string heldLine;
};

}  // namespace Road
