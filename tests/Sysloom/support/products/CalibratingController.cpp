/*
 * Turns a simulated product into a controller showing its calibration menu. Installing swaps in
 * handlers for the menu keys, "SB" and "!C" and keeps the ones they replace, which the destructor
 * puts back. Each key is added to a list and the display line is worked out afresh from the whole
 * list, so there is no separate menu position to keep in step.
 */
#include "products/CalibratingController.h"

#include <cstdlib>

namespace {

const char* const kMenuLines[] = {"Front left    +0.0dB", "Centre        +0.0dB", "Front right   +0.0dB",
                                  "Rear right    +0.0dB", "Rear left     +0.0dB", "Subwoofer     +0.0dB"};
// The modulus for indexing kMenuLines, so it must equal the number of entries there.
constexpr int kMenuSize = 6;

}  // namespace

// The reference is bound to *owned, so owned must stay declared before product: members are
// initialised in declaration order.
CalibratingController::CalibratingController()
    : owned(std::make_unique<TestSupport::SimulatedProduct>("TAVIN\rS/N 10001")), product(*owned)
{
    Install();
}

CalibratingController::CalibratingController(TestSupport::SimulatedProduct& line) : product(line)
{
    Install();
}

void CalibratingController::Install()
{
    for (const char* key : {"MP", "MM", "ML", "MR", "EN", "RT", "N"})
        previous[key] = product.SetHandler(key, [this](const std::string& command) { return Key(command); });
    previous["SB"] = product.SetHandler("SB", [this](const std::string&) {
        product.Reply("ready\r", kResetMicroseconds);
        return std::string("Standby");
    });
    // A line whose own "!" handler resets the product (a boot loader's) still
    // takes the Tavin's "!C" as the way into calibration mode.
    previous["!C"] = product.SetHandler("!C", [this](const std::string&) {
        product.Reply(".", 100'000);
        return std::string("Bye");
    });
}

CalibratingController::~CalibratingController()
{
    // The handlers capture this, so they must not stay on a line that outlives the fixture. A line
    // of its own still exists here, as members are destroyed after this body.
    for (auto& [command, handler] : previous)
        product.SetHandler(command, std::move(handler));
}

std::string CalibratingController::DisplayAfter(const std::vector<std::string>& keys)
{
    int item = 0;
    int level = 0;
    for (const std::string& key : keys) {
        // Adding kMenuSize - 1 steps back without going negative: from item 0, (0 + 5) % 6 gives
        // 5, the last line. The level belongs to no item and is kept when the item changes; keys
        // not named here change nothing.
        if (key == "MP")
            item = (item + kMenuSize - 1) % kMenuSize;
        else if (key == "MM")
            item = (item + 1) % kMenuSize;
        else if (key == "MR")
            ++level;
        else if (key == "ML")
            --level;
        else if (key == "RT")
            level = 0;
    }
    std::string line = kMenuLines[item];
    // The level counts half decibels, and the first 14 characters are the padded name. Level -3
    // gives "-", 3 / 2 = 1 and an odd remainder, so "-1.5dB"; taking the sign apart keeps the
    // minus in "-0.5dB".
    if (level != 0)
        line = line.substr(0, 14) + (level > 0 ? "+" : "-") + std::to_string(std::abs(level) / 2) + "." +
               (std::abs(level) % 2 ? "5" : "0") + "dB";
    return line;
}

std::string CalibratingController::Key(const std::string& command)
{
    // Runs under the product's lock.
    keys.push_back(command);
    // The list grows for the fixture's whole life: "MM", "MR", "MR" end on the centre line at
    // +1.0dB.
    return DisplayAfter(keys);
}

void CalibratingController::SendDisplayLine(const std::string& text, std::int64_t delayMicroseconds)
{
    product.SendAt(product.Now() + delayMicroseconds, text + "\r");
}

void CalibratingController::SendDisplayLineWithNextKey(const std::string& text, std::int64_t delayMicroseconds)
{
    product.SendOnNextInput(delayMicroseconds, text + "\r");
}
