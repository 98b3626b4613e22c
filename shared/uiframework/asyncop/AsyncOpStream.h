#pragma once

#include "foundation/Stream.h"

#include <atomic>
#include <cstddef>

namespace MFCUtil {

class CAsyncOpDialog;

// The report stream of an asynchronous operation's worker thread: reports and
// printed lines become lines of the dialog's status pane, questions become
// message boxes over the dialog. From the worker thread everything goes to the
// user-interface thread through the dialog's run; nothing is shown while the
// run is being cancelled.
class CAsyncOpStream : public Util::Stream {
public:
    explicit CAsyncOpStream(CAsyncOpDialog& dialog);
    ~CAsyncOpStream() override;

    void EndLine() override;
    void Report(const char* text, int level) override;
    // 0 while the run is being cancelled; otherwise the answer of a message
    // box over the dialog (the worker waits for it).
    int Ask(const char* question, const char* caption, unsigned type) override;
    void WriteAt(std::uint64_t bytePosition, const void* bytes, std::size_t count) override;

    // Line feeds become blanks; an empty text is dropped; otherwise the
    // sentence goes to the dialog's AddStatus.
    void SendToDialog(const char* text, std::size_t length, int level);

    // Counts the warnings and errors reported once the run's Stop went out
    // (its cancel token), from now on: what the end of a stopped run told of.
    void StartTally() { tally = 0; }
    bool TalliedWarningsOrErrors() const { return tally > 0; }

private:
    CAsyncOpDialog& dialog;
    std::atomic<int> tally = 0;
};

}  // namespace MFCUtil
