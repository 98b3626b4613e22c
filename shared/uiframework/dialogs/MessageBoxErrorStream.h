#pragma once

#include "foundation/Stream.h"

#include <cstddef>
#include <cstdint>

namespace MFCUtil {

// The report stream of the user-interface thread: every report becomes a
// standard message box, every question a message box with the question icon.
class CMessageBoxErrorStream : public Util::Stream {
public:
    CMessageBoxErrorStream();
    ~CMessageBoxErrorStream() override;

    void Report(const char* text, int level) override;
    int Ask(const char* question, const char* caption, unsigned type) override;
    // Reads nothing.
    void ReadAt(std::uint64_t bytePosition, void* buffer, std::size_t count, std::size_t& countRead) override;
};

// The process's one message-box stream (made current on the user-interface
// thread by the application base).
CMessageBoxErrorStream& GetMessageBoxErrorStream();

}  // namespace MFCUtil
