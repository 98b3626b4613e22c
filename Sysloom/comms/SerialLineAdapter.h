#pragma once

// The model's serial line (ISerialLine) over the application's link: the
// text-protocol models (card detection, calibration, measurement) talk to the
// product through it. While registered it is what GetSerialLine answers.

#include "foundation/Serial.h"
#include "model/products/ProductLink.h"

class CSerialLineAdapter : public ISerialLine {
public:
    explicit CSerialLineAdapter(WinUtil::CSerial& link) : link(link) {}

    Util::String Command(const Util::String& command, int timeoutMs) override;
    Util::String ReadLine(int timeoutMs) override;
    void Read(void* buffer, int count, int* countRead, int timeoutMs) override;
    void Write(const void* data, int length) override;
    void WriteText(const char* text) override;
    void Discard() override;
    void SetBaudRate(int rate) override;

    // Registers an adapter as the model's serial line for its lifetime.
    class Registration {
    public:
        explicit Registration(CSerialLineAdapter& adapter) { SetSerialLine(&adapter); }
        ~Registration() { SetSerialLine(nullptr); }
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
    };

private:
    WinUtil::CSerial& link;
};
