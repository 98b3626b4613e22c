#pragma once

// A controller in calibration mode at the far end of a pseudo-terminal. It
// answers the remote's menu keys ("MP", "MM", "ML", "MR", "EN", "RT", "N0" to
// "N9") with the display line the key leads to, "SB" with "Standby" and, once
// it has reset, "ready"; a Tavin's "!C" with "Bye" and then the "." prompt
// (the simulated product's own answer). Replies and timings that a real
// controller leaves open are this fixture's, here in one place. It runs a
// simulated Tavin of its own, or answers on another simulated product's line
// for as long as it lives.

#include "support/serial/SimulatedProduct.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CalibratingController {
public:
    // How long after "SB" the controller reports that it has reset.
    static constexpr std::int64_t kResetMicroseconds = 2'000'000;

    CalibratingController();
    explicit CalibratingController(TestSupport::SimulatedProduct& line);
    ~CalibratingController();
    CalibratingController(const CalibratingController&) = delete;
    CalibratingController& operator=(const CalibratingController&) = delete;

    TestSupport::SimulatedProduct& Product() { return product; }
    // The display line a key leads to, the same every time for the same
    // sequence of keys.
    static std::string DisplayAfter(const std::vector<std::string>& keys);
    // Every command line the controller answered, in order.
    std::vector<std::string> Commands() { return product.Commands(); }
    // Sends a display line unasked, as the front panel's own use does.
    void SendDisplayLine(const std::string& text, std::int64_t delayMicroseconds);
    // Sends one `delay` after the next key's first byte arrives: the front
    // panel in use while the remote is pressed.
    void SendDisplayLineWithNextKey(const std::string& text, std::int64_t delayMicroseconds);

private:
    // The handlers of the keys and "SB", the line's own kept for afterwards.
    void Install();
    std::string Key(const std::string& command);

    std::unique_ptr<TestSupport::SimulatedProduct> owned;
    TestSupport::SimulatedProduct& product;
    std::map<std::string, TestSupport::SimulatedProduct::Handler> previous;
    std::vector<std::string> keys;
};
