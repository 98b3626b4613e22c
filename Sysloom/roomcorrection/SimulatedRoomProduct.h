#pragma once

// A controller that measures a made-up room, on a simulated product with its
// boot loader: the text commands of room correction (HV mode, volume, the
// room-correction mode, card, input, sensitivity, product layout and output
// channel), and the DSP's MLS measurement addressed with "%V..." and driven by
// "58", "59" and "11". Each measurement writes the channel's impulse response
// into product memory as 16,384 little-endian 24-bit samples, and the status
// line reports the room's level and signal-to-noise ratio. Faults per channel
// make the DSP fail in the ways a real one does.

#include "comms/SimulatedBootLoader.h"
#include "roomcorrection/SyntheticRoom.h"
#include "platform/SimulatedProduct.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Simulation {

class RoomProduct {
public:
    static constexpr int sampleCount = 16384;
    static constexpr int responseOffset = 0x18000;
    // How long the DSP takes: MLS signal, then the calculation (clock µs).
    static constexpr std::int64_t measuringUs = 3'000'000, calculatingUs = 3'000'000;
    // The DSP's memory, where the link's areas 3 and 8 both lie.
    static constexpr int dspAreaCode = 0xDB0C;

    enum class Fault {
        None,
        StatusError,  // the DSP answers an unknown status
        NoResult,     // it finishes without a result
        LowLevel,     // power 50 dB down
        LowSNR,       // signal-to-noise 12 dB
        PoorSNR,      // signal-to-noise 38 dB
        BadLine,      // the status line's character field is X
        CutLine,      // the line is cut while the response is read
        SlowCalculation,  // the calculation takes slowCalculatingUs
    };
    static constexpr std::int64_t slowCalculatingUs = 90'000'000;

    struct Room {
        std::vector<Mode> modes;
        // Metres from each output channel's loudspeaker to the microphone.
        std::array<double, 8> distances{2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 5.5};
        double Fs = 3000.0;
        // The whole response scaled (a quieter room keeps within the range a
        // document stores samples in, half of full scale).
        double level = 1.0;
    };

    // hovan: the response lies in area 8 and the DSP answers at "%V1F10",
    // else area 3 and "%VDB08". Outside room-correction mode the product
    // answers "ID" as it did before.
    RoomProduct(Platform::SimulatedProduct& product, BootLoader& loader, bool hovan, Room room);
    ~RoomProduct();
    RoomProduct(const RoomProduct&) = delete;
    RoomProduct& operator=(const RoomProduct&) = delete;

    // Called with every command line the product takes, under its lock.
    void OnLine(std::function<void(const std::string&)> watch);
    // Called, under its lock, with the count of ACKs the boot loader took
    // since the last MLS measurement began (its commands', then its blocks').
    void OnAcknowledge(std::function<void(int count)> watch);
    // The channel's measurements fail this way, the first `attempts` of them.
    void SetFault(int channel, Fault fault, int attempts = 1000);
    // The level (dB down) and signal-to-noise ratio a good measurement reports.
    static int PowerOf(int channel) { return 20 + channel; }
    static int SNROf(int channel) { return 45 + channel; }

    // The 24-bit words the product writes for a channel, and the samples they are.
    std::vector<std::int32_t> Words(int channel) const;
    std::vector<double> Samples(int channel) const;
    // Where the direct sound of the channel arrives (samples).
    int DirectDelay(int channel) const;

    // Under the product's lock.
    struct State {
        bool hv = false;
        bool roomMode = false;  // between "LMN" and "LMX" (or a reset)
        int volume = -1;
        std::string card, address, input, sensitivity, layout;
        int channel = -1;
        std::map<int, int> measured;  // MLS measurements per channel
    };
    State GetState();

private:
    std::string Line(const std::string& line);
    bool TakeDspByte(unsigned char byte, std::int64_t now);
    std::string StatusLine(std::int64_t now);
    Fault FaultNow(int channel) const;

    Platform::SimulatedProduct& product;
    BootLoader& loader;
    bool hovan;
    Room room;
    State state;
    std::map<int, std::pair<Fault, int>> faults;
    std::function<void(const std::string&)> watch;
    std::function<void(int)> acknowledgeWatch;
    int acknowledged = 0;
    std::map<std::string, Platform::SimulatedProduct::Handler> previous;
    Platform::SimulatedProduct::Handler previousReset;
    Platform::SimulatedProduct::ByteHandler previousBytes;
    // The DSP conversation: addressed, the last two-character token and the
    // "11"s after it.
    bool dspAddressed = false;
    std::string token;
    std::string lastCommand;
    int elevens = 0;
    std::int64_t startedAt = 0;
    int acksSinceTransfer = -1;
};

}  // namespace Simulation
