#pragma once

// USB serial adapters through libftdi1, loaded with dlopen on first use: without
// libftdi1.so.2 there are no USB ports and nothing else changes. The kernel's
// serial driver is never detached: an adapter it serves is a ttyUSB port and
// is not offered again here.

#include <cstddef>
#include <string>

namespace Platform {

// The library to load (tests load a fake); takes effect before the first use.
void SetFtdiLibraryName(const std::string& name);
bool FtdiLibraryLoaded();

// The adapters of libftdi's list that no kernel driver serves.
int CountFtdiAdapters();

class FtdiPort {
public:
    FtdiPort() = default;
    ~FtdiPort();
    FtdiPort(const FtdiPort&) = delete;
    FtdiPort& operator=(const FtdiPort&) = delete;

    // Opens entry index (from 0) of the list CountFtdiAdapters counts, 8N1,
    // no flow control, DTR and RTS low, 9600 baud. False with ErrorText set.
    bool Open(int index);
    void Close();
    bool IsOpen() const { return context != nullptr; }
    bool SetBaudRate(int rate);
    int GetBaudRate() const { return rate; }
    // Bytes received and not yet read (one USB transfer is made to learn it);
    // -1 on failure.
    int BytesAvailable();
    // Up to count of the received bytes; -1 on failure.
    int Read(void* buffer, std::size_t count);
    int Write(const void* bytes, std::size_t count);
    const std::string& ErrorText() const { return error; }

private:
    bool Fail(const char* what, int code);

    void* context = nullptr;
    int rate = 0;
    std::string error;
    std::string pending;
};

}  // namespace Platform
