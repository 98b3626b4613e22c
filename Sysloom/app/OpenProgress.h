#pragma once

// A large document's open in a small window over the main window: the file's
// name and a bar that follows the reader through the document's products. The
// window appears only for documents large enough for their open to be waited
// for, and goes when the open ends. The open runs on the user-interface
// thread, so each step of the bar lets the window paint itself (the user's
// input waits until the open has ended).

#include "foundation/Progress.h"
#include "foundation/String.h"

#include <chrono>
#include <memory>

class COpenProgressBar;
class QLabel;
class QWidget;

class COpenProgress final : public Util::ProgressReporter {
public:
    // Documents with fewer product elements open without the window.
    static constexpr std::uint64_t kShownFromElements = 300;

    COpenProgress(QWidget* owner, const Util::String& path);
    ~COpenProgress() override;
    COpenProgress(const COpenProgress&) = delete;
    COpenProgress& operator=(const COpenProgress&) = delete;

    // done and total count the document's elements read.
    void Report(std::uint64_t done, std::uint64_t total, const char* text) override;

private:
    // The percentage the bar moves by at least (it ends at 100). A step that
    // comes within a screen refresh of the one before waits until it is
    // twice as large: the screen would not show the one between.
    static constexpr unsigned kBarStep = 5;
    static constexpr std::chrono::milliseconds kScreenRefresh{16};

    QWidget* owner;
    Util::String path;
    std::unique_ptr<QWidget> window;
    COpenProgressBar* bar = nullptr;
    std::chrono::steady_clock::time_point barPainted;
};
