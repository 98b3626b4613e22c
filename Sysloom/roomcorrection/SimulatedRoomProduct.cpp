/*
 * Plays a measuring product by hooking the command and byte handlers of a simulated one. Line
 * records text commands in the state until one addresses the DSP; from then on TakeDspByte gets
 * every byte, as two-character tokens, until a third "11" ends the conversation. Token "58" starts
 * a run and puts the response into the loader's memory, while "59" followed by the "11"s fetches
 * the status, which StatusLine derives from the time since the start. Handlers and callers share
 * the state and the faults, so the public functions that touch these take the product's lock.
 */
#include "roomcorrection/SimulatedRoomProduct.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Simulation {

namespace {

constexpr double speedOfSound = 343.0;
constexpr double directLevel = 0.5;
constexpr unsigned char acknowledge = 0x06;
// Acknowledged blocks of the response before a cut line falls.
constexpr int blocksBeforeCut = 20;

}  // namespace

RoomProduct::RoomProduct(Platform::SimulatedProduct& product, BootLoader& loader, bool hovan, Room room)
    : product(product), loader(loader), hovan(hovan), room(std::move(room))
{
    // The handlers found here are kept so that "ID" can be passed on and the destructor can put
    // them back.
    for (const char* command : {"%HV", "VN", "LM", "AT", "AA", "AI", "%S", "LL", "%900", "%V", "ID"})
        previous[command] = product.SetHandler(command, [this](const std::string& line) { return Line(line); });
    // Only "!R" changes the state here, and every "!" line still goes on to the earlier handler.
    previousReset = product.SetHandler("!", [this](const std::string& line) {
        if (line == "!R") {
            state.roomMode = false;
            state.hv = false;
        }
        return previousReset ? previousReset(line) : std::string();
    });
    // While the DSP is addressed it takes each byte first, so a 0x06 sent then is not counted as
    // an acknowledgement.
    previousBytes = product.SetByteHandler([this](unsigned char byte, std::int64_t now) {
        if (dspAddressed)
            return TakeDspByte(byte, now);
        if (byte == acknowledge && acknowledgeWatch)
            acknowledgeWatch(++acknowledged);
        // -1 means no cut is pending. A run with the CutLine fault sets 0, and the 20th
        // acknowledgement after it cuts the line once.
        if (acksSinceTransfer >= 0 && byte == acknowledge && ++acksSinceTransfer >= blocksBeforeCut) {
            acksSinceTransfer = -1;
            this->product.CutFromHandler(0);
        }
        return previousBytes ? previousBytes(byte, now) : false;
    });
}

// The installed handlers capture this object, so they must be replaced before it goes; the product
// therefore has to outlive it.
RoomProduct::~RoomProduct()
{
    product.SetByteHandler(std::move(previousBytes));
    product.SetHandler("!", std::move(previousReset));
    for (auto& [command, handler] : previous)
        product.SetHandler(command, std::move(handler));
}

void RoomProduct::OnLine(std::function<void(const std::string&)> function)
{
    auto lock = product.Lock();
    watch = std::move(function);
}

void RoomProduct::OnAcknowledge(std::function<void(int count)> function)
{
    auto lock = product.Lock();
    acknowledgeWatch = std::move(function);
}

void RoomProduct::SetFault(int channel, Fault fault, int attempts)
{
    auto lock = product.Lock();
    faults[channel] = {fault, attempts};
}

RoomProduct::State RoomProduct::GetState()
{
    auto lock = product.Lock();
    return state;
}

int RoomProduct::DirectDelay(int channel) const
{
    // For 2.0 m at 3000 Hz this is 2 / 343 * 3000 = 17.49, so sample 17. A channel outside 0 to 7
    // makes at() throw.
    return int(std::lround(room.distances.at(std::size_t(channel)) / speedOfSound * room.Fs));
}

std::vector<std::int32_t> RoomProduct::Words(int channel) const
{
    // Samples before the delay stay zero, and the modes are made shorter by the delay so that the
    // total remains sampleCount. The seed depends only on the channel, so repeated calls give the
    // same words.
    const int delay = DirectDelay(channel);
    const std::vector<double> modes =
        SyntheticResponse(room.modes, room.Fs, sampleCount - delay, 70.0, unsigned(channel + 1));
    std::vector<std::int32_t> words(sampleCount, 0);
    for (int i = delay; i < sampleCount; ++i) {
        double value = room.level * (modes[std::size_t(i - delay)] + (i == delay ? directLevel : 0.0));
        // Full scale is 2^23: 0.5 gives 4194304, and 1.0 is clamped to 8388607, the largest 24-bit
        // value.
        words[std::size_t(i)] = std::int32_t(std::clamp(std::lround(value * 8388608.0), -8388608L, 8388607L));
    }
    return words;
}

std::vector<double> RoomProduct::Samples(int channel) const
{
    std::vector<double> samples;
    // Taken from the words, so the samples carry the same rounding and clamping as the product's
    // memory.
    for (std::int32_t word : Words(channel))
        samples.push_back(word / 8388608.0);
    return samples;
}

// The count includes the run in progress and any made before SetFault. With 2 attempts, the
// channel's first and second runs fail and the third is good.
RoomProduct::Fault RoomProduct::FaultNow(int channel) const
{
    auto found = faults.find(channel);
    auto measured = state.measured.find(channel);
    if (found == faults.end() || measured == state.measured.end() || measured->second > found->second.second)
        return Fault::None;
    return found->second.first;
}

std::string RoomProduct::Line(const std::string& line)
{
    if (watch)
        watch(line);
    auto after = [&line](std::size_t length) { return line.substr(std::min(length, line.size())); };
    if (line == "%HV") {
        // The command toggles, so sending it twice restores the earlier mode.
        state.hv = !state.hv;
        return state.hv ? "On" : "Off";
    }
    if (line.rfind("ID", 0) == 0) {
        if (state.roomMode)
            return "?";
        const auto own = previous.find("ID");
        return own != previous.end() && own->second ? own->second(line) : std::string();
    }
    if (line.rfind("VN", 0) == 0)
        state.volume = std::stoi(after(2));
    else if (line == "LMN")
        state.roomMode = true;
    else if (line == "LMX")
        state.roomMode = false;
    else if (line.rfind("AT", 0) == 0)
        state.card = line;
    else if (line.rfind("AA", 0) == 0)
        state.address = after(2);
    else if (line.rfind("AI", 0) == 0)
        state.input = after(2);
    else if (line.rfind("%S", 0) == 0)
        state.sensitivity = after(2);
    else if (line.rfind("LL", 0) == 0)
        state.layout = after(2);
    else if (line.rfind("%900", 0) == 0) {
        // The rest of the line is a hexadecimal bit mask: "%90004" selects channel 2, and a mask
        // of 0 selects none (-1).
        const int bit = std::stoi(after(4), nullptr, 16);
        state.channel = bit > 0 ? int(std::log2(bit)) : -1;
    } else if (line == (hovan ? "%V1F10" : "%VDB08")) {
        dspAddressed = true;
        token.clear();
    }
    return "";
}

bool RoomProduct::TakeDspByte(unsigned char byte, std::int64_t now)
{
    product.Reply(std::string(1, char(byte)));
    token += char(byte);
    if (token.size() < 2)
        return true;
    if (token == "58" || token == "59") {
        lastCommand = token;
        elevens = 0;
        if (token == "58") {
            startedAt = now;
            acknowledged = 0;
            // Raised before FaultNow is asked, because that compares the number of the current
            // run.
            ++state.measured[state.channel];
            if (FaultNow(state.channel) == Fault::CutLine)
                acksSinceTransfer = 0;
            std::vector<unsigned char> area(std::size_t(responseOffset) + 3 * sampleCount, 0);
            std::size_t at = responseOffset;
            // With no channel selected, the response of channel 0 is written. Each word goes low
            // byte first: 0x123456 is stored as 56 34 12.
            for (std::int32_t word : Words(std::max(state.channel, 0)))
                for (int shift = 0; shift < 24; shift += 8)
                    area[at++] = static_cast<unsigned char>(word >> shift);
            loader.SetMemoryFromHandler(dspAreaCode, std::move(area));
        }
        product.Reply("\r");
    } else if (token == "11") {
        if (++elevens == 3) {
            // The DSP ends its status line twice, so a reader that waits
            // for more after the first end finds it at once.
            product.Reply(lastCommand == "59" ? StatusLine(now) + "\r\r" : std::string("\r"));
            dspAddressed = false;
        } else {
            product.Reply("\r");
        }
    } else {
        product.Reply("?\r");
    }
    token.clear();
    return true;
}

// The status is 1 for the first 3 s, 2 until 6 s (93 s with SlowCalculation), then 4. StatusError
// and NoResult replace only that last value, so they show once the calculation time is over.
std::string RoomProduct::StatusLine(std::int64_t now)
{
    const int channel = state.channel;
    const Fault fault = FaultNow(channel);
    int status = 4;
    const std::int64_t calculating = fault == Fault::SlowCalculation ? slowCalculatingUs : calculatingUs;
    if (now - startedAt < measuringUs)
        status = 1;
    else if (now - startedAt < measuringUs + calculating)
        status = 2;
    else if (fault == Fault::StatusError)
        status = 0x10;
    else if (fault == Fault::NoResult)
        status = 8;
    const int power = fault == Fault::LowLevel ? 50 : PowerOf(channel);
    // Power, ratio and status take one byte each in the last field: channel 2 without a fault
    // gives 22, 47 and 4, printed as 162F04.
    const int snr = fault == Fault::LowSNR ? 12 : fault == Fault::PoorSNR ? 38 : SNROf(channel);
    char line[64];
    std::snprintf(line, sizeof line, "%02X %02X %06X %c %06X", 0x5A, 0x01, 0x123456, fault == Fault::BadLine ? 'X' : 'F',
                  unsigned(power << 16 | snr << 8 | status));
    return line;
}

}  // namespace Simulation
