#pragma once

// A serial line that plays a scripted exchange: every write must be the next
// one the script expects, and its reply then arrives as input. An exchange can
// break the echo (a Command then fails as the real line does) or stay silent.

#include "model/products/ProductLink.h"

#include <deque>
#include <string>

class ScriptedSerial : public CClosedSerialLine {
public:
    struct Exchange {
        std::string expect;
        std::string reply;  // empty: the product stays silent
        bool echo = true;
    };

    void Expect(const std::string& written, const std::string& reply, bool echo = true)
    {
        script.push_back({written, reply, echo});
    }
    // Fails the test when a scripted exchange never happened.
    void ExpectScriptDone() const;

    bool open = true;
    int baudRate = 9600;
    int discards = 0;
    std::string input;    // bytes that arrived and were not read yet
    std::string written;  // everything written

    Util::String Command(const Util::String& command, int timeoutMs) override;
    Util::String ReadLine(int timeoutMs) override;
    void Read(void* buffer, int count, int* countRead, int timeoutMs) override;
    void Write(const void* data, int length) override;
    void WriteText(const char* text) override;
    void Discard() override;
    void SetBaudRate(int rate) override { baudRate = rate; }

private:
    void CheckOpen() const;
    void Consume(const std::string& text);

    std::deque<Exchange> script;
};
