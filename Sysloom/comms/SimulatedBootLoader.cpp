/*
 * Plays a product's boot loader as a state machine fed one byte at a time. A "!" line resets into
 * it; the host's SI is answered with DC4, a probe may follow, and then a challenge opens the Ready
 * state. There a command frame is collected, checked against the challenge and echoed, and it is
 * carried out only when the host acknowledges the echo. Most commands end in a fresh challenge,
 * reads and writes after their blocks. The public methods take the product's lock, while the steps
 * run from its handlers do not. Faults set beforehand bend single steps.
 */
#include "comms/SimulatedBootLoader.h"

#include "comms/MaintenanceData.h"
#include "comms/ProductCommands.h"
#include "foundation/ProductID.h"

#include <algorithm>

namespace Simulation {

namespace {

constexpr unsigned char SOH = 0x01, EOT = 0x04, ACK = 0x06, SI = 0x0F, DC4 = 0x14, NAK = 0x15, CAN = 0x18;
// Delays and times are counted in microseconds.
constexpr std::int64_t ms = 1000;

// Turns a code back into its rate by encoding each candidate and comparing. Gives 0 when none
// matches.
int RateOfSectorCode(const unsigned char* code)
{
    for (int rate : {2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200, 230400, 460800, 921600}) {
        auto known = Maintenance::SectorRateCode(rate);
        if (std::equal(known->begin(), known->end(), code))
            return rate;
    }
    return 0;
}

// Lowest byte first: 34 12 gives 0x12, then 0x1234. At most 4 bytes fit the result.
std::uint32_t Little(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

}  // namespace

BootLoader::Options BootLoader::ForModel(const std::string& identity)
{
    Options options;
    options.idAnswer = identity;
    const int model = Util::ProductID(identity.c_str()).GetModelNumber();
    options.probe = static_cast<Probe>(Maintenance::ProbeFor(model));
    options.sector = Maintenance::UsesSectorProtocol(identity.c_str(), model);
    // rfind from position 0 tests for a prefix: the identity must begin with the code, not just
    // contain it.
    if (identity.rfind(Maintenance::hovanCode, 0) == 0)
        options.code = Maintenance::hovanCode;
    return options;
}

BootLoader::BootLoader(Platform::SimulatedProduct& product, Options options) : product(product), options(std::move(options))
{
    // The letter after "!" picks the mode, and a bare "!" counts as "!R". The handler returns an
    // empty string because Reset sends its replies itself.
    previousReset = product.SetHandler("!", [this](const std::string& line) {
        Reset(line.size() > 1 ? line[1] : 'R', this->product.Now());
        return std::string();
    });
    // The result of Take tells the product whether the loader took the byte; it is false while the
    // loader is off.
    previousByteHandler =
        product.SetByteHandler([this](unsigned char byte, std::int64_t now) { return Take(byte, now); });
}

BootLoader::~BootLoader()
{
    // Both handlers hold this object's address, so they must be replaced before it goes.
    product.SetByteHandler(std::move(previousByteHandler));
    product.SetHandler("!", std::move(previousReset));
}

void BootLoader::SetMemory(int areaCode, std::vector<unsigned char> bytes)
{
    auto lock = product.Lock();
    memory[areaCode] = std::move(bytes);
}

std::vector<unsigned char> BootLoader::Memory(int areaCode) const
{
    auto lock = product.Lock();
    // Looked up with find, since indexing would add an empty area for a code not yet used.
    auto area = memory.find(areaCode);
    return area == memory.end() ? std::vector<unsigned char>() : area->second;
}

std::vector<BootLoader::Command> BootLoader::Commands() const
{
    auto lock = product.Lock();
    return commands;
}

int BootLoader::Rate() const
{
    auto lock = product.Lock();
    return rate;
}

std::vector<int> BootLoader::ErasedSegments() const
{
    auto lock = product.Lock();
    return erased;
}

std::vector<std::int64_t> BootLoader::StoredBlockStarts() const
{
    auto lock = product.Lock();
    return blockStarts;
}

void BootLoader::OnStoredBlock(std::function<void(int count)> watch, int areaCode)
{
    auto lock = product.Lock();
    storedWatch = std::move(watch);
    storedWatchArea = areaCode;
    // Counting starts anew with each watch, so its first call gets 1.
    storedBlocks = 0;
}

void BootLoader::OnErase(std::function<void()> watch)
{
    auto lock = product.Lock();
    eraseWatch = std::move(watch);
}

void BootLoader::OnRead(std::function<void(int areaCode, std::uint32_t offset)> watch)
{
    auto lock = product.Lock();
    readWatch = std::move(watch);
}

// Keeps the loader's own rate and the product's line rate in step; changes of rate go through
// here.
void BootLoader::SetRate(int newRate)
{
    rate = newRate;
    product.SetRateFromHandler(newRate);
}

// Ends the faults and any half-finished exchange. Memory and the records of commands, erased
// segments and block starts outlive it.
void BootLoader::PowerCycle()
{
    auto lock = product.Lock();
    product.RestartFromHandler();
    faults = {};
    state = State::Off;
    input.clear();
    frame.clear();
    block.clear();
    SetRate(9600);
}

void BootLoader::Reset(char letter, std::int64_t now)
{
    product.Reply("Bye");
    // "R" leads back to the text firmware at the rate in use. Any other letter starts the loader
    // at 38400 baud, deaf to SI until the delay has passed.
    if (letter == 'R') {
        product.Reply(".", 100 * ms);
        state = State::Off;
        return;
    }
    SetRate(38400);
    state = State::Booting;
    bootReadyAt = now + options.dc4DelayMs * ms;
}

void BootLoader::SendChallenge(std::int64_t delayUs)
{
    // A response that began with DC4 could not be told from the host's
    // acknowledgement of the identity: such challenges are passed over.
    do {
        // A fixed sequence, so runs can be repeated. The cast wraps at 256: 200 gives 1017, kept
        // as 249.
        challenge[0] = static_cast<unsigned char>(challenge[0] * 5 + 17);
        challenge[1] = static_cast<unsigned char>(challenge[1] * 3 + 101);
    } while (Maintenance::ChallengeResponse(challenge[0], challenge[1])[0] == DC4);
    frame.clear();
    // Ready holds from now on, even if the reply is delayed or withheld below.
    state = State::Ready;
    if (faults.withheldIdentities > 0) {
        --faults.withheldIdentities;
        return;
    }
    std::string bytes{char(challenge[0]), char(challenge[1])};
    bytes += options.code + options.version;
    product.Reply(bytes, delayUs);
}

// Either known probe leads on to the challenge. An unknown line gets "?" and leaves the loader
// probing, so the host can try another.
void BootLoader::ProbeLine(const std::string& line)
{
    if (line == "ID")
        product.Reply(options.idAnswer + "\r\r");
    else if (line == "BN0")
        product.Reply("B.+0.0  \r");
    else {
        product.Reply("?\r");
        return;
    }
    SendChallenge(600 * ms);
}

bool BootLoader::Take(unsigned char byte, std::int64_t now)
{
    if (state == State::Off)
        return false;
    // Swallows the byte: true keeps the product from handling it as text.
    if (faults.silent)
        return true;
    switch (state) {
    case State::Off:
        break;
    case State::Booting:
        // An SI that comes too early is dropped without an answer, so the host has to repeat it.
        if (byte == SI && now >= bootReadyAt) {
            product.Reply(std::string(1, char(DC4)));
            SetRate(9600);
            state = State::Probing;
            input.clear();
            // This kind needs no line from the host. SendChallenge moves the state on to Ready at
            // once, past the Probing set above.
            if (options.probe == Probe::Prompt) {
                product.Reply(".", 2100 * ms);
                SendChallenge(2700 * ms);
            }
        }
        break;
    case State::Probing:
        // "ID" is a text command (echoed); the "BN0" probe reads its answer only.
        if (options.probe == Probe::Identify)
            product.Reply(std::string(1, char(byte)));
        if (byte == '\r') {
            ProbeLine(input);
            input.clear();
        } else {
            input += char(byte);
        }
        break;
    case State::Ready:
        // Only an empty frame can take DC4 this way; later in a frame it is data. No valid frame
        // begins with it, as SendChallenge sees to that.
        if (frame.empty() && byte == DC4)
            break;  // the host's acknowledgement of the identity
        frame.push_back(byte);
        if (frame.size() >= 3) {
            // A frame holds two response bytes, the number, a length and the arguments: length 10
            // makes 14 bytes. Number 0 has no length byte and is always 5 bytes long. With three
            // bytes in, a needed size of 4 just waits for the length.
            std::size_t needed = frame[2] == 0 ? 5 : (frame.size() >= 4 ? 4u + frame[3] : 4u);
            if (frame.size() == needed)
                FrameComplete();
        }
        break;
    case State::AwaitAck:
        if (byte == ACK) {
            product.Reply("OK");
            Accepted();
        }
        break;
    case State::Sending:
        // NAK asks for the current block, the first one included. ACK moves on to the next, and
        // after the last block brings EOT.
        if (byte == NAK)
            SendBlock();
        else if (byte == ACK && ++blockIndex < blockTotal)
            SendBlock();
        else if (byte == ACK) {
            product.Reply(std::string(1, char(EOT)));
            state = State::AwaitEotAck;
        } else if (byte == CAN)
            state = State::Ready;
        break;
    case State::AwaitEotAck:
        if (byte == ACK)
            SendChallenge(50 * ms);
        break;
    case State::Receiving:
        // EOT ends the transfer only between blocks; inside one the same value is data. Bytes
        // before an SOH are ignored.
        if (block.empty() && byte == EOT) {
            product.Reply(std::string(1, char(ACK)));
            SendChallenge(50 * ms);
        } else if (!block.empty() || byte == SOH) {
            // Notes the time of a block's first byte, also for a block that is refused later.
            if (block.empty())
                blockStarts.push_back(now);
            block.push_back(byte);
            // SOH, number, complement, 128 data bytes and the sum: 1 + 1 + 1 + 128 + 1 = 132.
            if (block.size() == 132)
                BlockComplete();
        }
        break;
    }
    return true;
}

void BootLoader::FrameComplete()
{
    Command command{frame[2], {}};
    std::size_t first = command.number == ProductCommands::legacyFetchCommand ? 3 : 4;
    command.arguments.assign(frame.begin() + long(first), frame.end());
    // Recorded before the response is checked, so Commands lists refused frames too.
    commands.push_back(command);
    auto expected = Maintenance::ChallengeResponse(challenge[0], challenge[1]);
    bool answered = frame[0] == expected[0] && frame[1] == expected[1];
    std::string echo(frame.begin() + 2, frame.end());
    frame.clear();
    // CAN leaves the state and the challenge as they are, so the host can send the frame again. A
    // wrong response gives code 4, whatever code the fault asks for; the fault is used up either
    // way.
    if (faults.canCode >= 0 || !answered) {
        product.Reply(std::string{char(CAN), char(answered ? faults.canCode : 4)});
        faults.canCode = -1;
        return;
    }
    if (faults.wrongEcho && command.number != ProductCommands::legacyFetchCommand) {
        // echo[1] is the length byte. A legacy fetch has none, so the fault waits for the next
        // other command.
        echo[1] = char(echo[1] + 1);
        faults.wrongEcho = false;
    }
    // Stays in force for this number until the faults are reset, unlike the faults above.
    if (faults.rejected.count(command.number)) {
        product.Reply(char(NAK) + echo);
        SendChallenge(50 * ms);
        return;
    }
    product.Reply(char(ACK) + echo);
    state = State::AwaitAck;
}

void BootLoader::Accepted()
{
    // The frame just acknowledged is the last one recorded, since no other can be completed while
    // the loader waits for the ACK.
    const Command& command = commands.back();
    const std::vector<unsigned char>& arguments = command.arguments;
    switch (command.number) {
    case ProductCommands::changeBaudCommand: {
        // Three argument bytes are a sector code; otherwise the rate itself comes as a 4-byte
        // number.
        int newRate = arguments.size() == 3 ? RateOfSectorCode(arguments.data()) : int(Little(arguments.data(), 4));
        SetRate(newRate);
        SendChallenge(50 * ms);
        break;
    }
    case ProductCommands::leaveMaintenanceCommand:
        SetRate(9600);
        state = State::Off;
        if (faults.silentAfterLeave)
            product.SilenceFromHandler();
        else
            product.Reply(".", 100 * ms);
        break;
    case ProductCommands::eraseCommand: {
        // Called before any byte is changed.
        if (eraseWatch)
            eraseWatch();
        const int erasedArea = arguments.size() >= 2 ? arguments[0] | arguments[1] << 8 : 0;
        // The first two arguments name the area and each later one a segment. With no segment size
        // set, a segment is noted but memory stays as it is.
        for (std::size_t i = 2; i < arguments.size(); ++i) {
            erased.push_back(arguments[i]);
            if (options.segmentBytes == 0)
                continue;
            std::vector<unsigned char>& bytes = memory[erasedArea];
            const std::size_t begin = std::size_t(arguments[i]) * options.segmentBytes;
            // Growing fills with 0, so bytes before the segment that were never written read 0,
            // and only the segment itself becomes 0xFF.
            if (bytes.size() < begin + options.segmentBytes)
                bytes.resize(begin + options.segmentBytes, 0);
            std::fill_n(bytes.begin() + std::ptrdiff_t(begin), options.segmentBytes, 0xFF);
        }
        // One SOH a second as a sign of life. For 3 seconds: SOH at 1, 2 and 3 s, ACK at 3.5 s,
        // the challenge at 3.55 s.
        for (int second = 1; second <= options.eraseSeconds; ++second)
            product.Reply(std::string(1, char(SOH)), second * 1000 * ms);
        product.Reply(std::string(1, char(ACK)), options.eraseSeconds * 1000 * ms + 500 * ms);
        SendChallenge(options.eraseSeconds * 1000 * ms + 550 * ms);
        // Set after the replies are handed over, so it is the host's next bytes that go
        // unanswered.
        if (faults.silentAfterErase)
            faults.silent = true;
        break;
    }
    case ProductCommands::readCommand:
    case ProductCommands::writeCommand:
        // Arguments: the area in bytes 0 and 1, the offset in 2 to 5, the count in 6 to 9.
        area = int(Little(arguments.data(), 2));
        offset = Little(arguments.data() + 2, 4);
        count = Little(arguments.data() + 6, 4);
        blockIndex = 0;
        // Rounded up to whole blocks: 300 bytes give 427 / 128 = 3.
        blockTotal = int((count + 127) / 128) + faults.extraBlocks;
        faults.extraBlocks = 0;
        block.clear();
        if (command.number == ProductCommands::readCommand) {
            if (readWatch)
                readWatch(area, offset);
            // A read waits for the host's NAK before its first block; for a write the loader sends
            // that NAK itself.
            state = State::Sending;
        } else {
            state = State::Receiving;
            product.Reply(std::string(1, char(NAK)));
        }
        break;
    default:
        SendChallenge(50 * ms);
        break;
    }
}

void BootLoader::SendBlock()
{
    // Below zero means that the fault is off. At 2, two more calls are served and the third falls
    // silent.
    if (faults.silentAfterBlocks == 0) {
        faults.silentAfterBlocks = -1;
        faults.silent = true;
        return;
    }
    if (faults.silentAfterBlocks > 0)
        --faults.silentAfterBlocks;
    // The stray byte takes the block's place. The block index does not move, so the host's next
    // NAK brings the real block.
    if (faults.strayBytes > 0) {
        --faults.strayBytes;
        product.Reply("\x55", faults.strayDelayMs * ms);
        return;
    }
    std::vector<unsigned char>& area_ = memory[area];
    std::string frame_(132, '\0');
    // Sector numbering starts at 0, the other at 1, and both wrap at 256: index 255 is sent as 255
    // or as 0.
    int number = (blockIndex + (options.sector ? 0 : 1)) & 0xFF;
    if (faults.badBlockNumbers > 0) {
        --faults.badBlockNumbers;
        // The complement below is made from the changed number, so the header agrees with itself
        // and only the order is wrong.
        number = (number + 1) & 0xFF;
    }
    frame_[0] = char(SOH);
    frame_[1] = char(number);
    frame_[2] = char(255 - number);
    unsigned sum = 0;
    for (std::size_t i = 0; i < 128; ++i) {
        std::size_t at = offset + std::size_t(blockIndex) * 128 + i;
        // Bytes beyond the stored memory are sent as 0. The last block is filled up from memory
        // too, whatever the count says.
        unsigned char byte = at < area_.size() ? area_[at] : 0;
        frame_[3 + i] = char(byte);
        sum += byte;
    }
    if (faults.badSums > 0) {
        --faults.badSums;
        ++sum;
    }
    // Only the low 8 bits of the sum are sent.
    frame_[131] = char(sum);
    product.Reply(frame_);
}

void BootLoader::BlockComplete()
{
    int expected = (blockIndex + (options.sector ? 0 : 1)) & 0xFF;
    unsigned sum = 0;
    for (std::size_t i = 3; i < 131; ++i)
        sum += block[i];
    // The number must be the one due, match its complement (1 ^ 254 = 255), and the data must add
    // up to the last byte.
    bool good = block[1] == expected && (block[1] ^ block[2]) == 0xFF && (sum & 0xFF) == block[131];
    // Only blocks that were good use up this fault.
    if (good && faults.nakBlocks > 0) {
        --faults.nakBlocks;
        good = false;
    }
    if (good) {
        std::vector<unsigned char>& area_ = memory[area];
        std::size_t start = offset + std::size_t(blockIndex) * 128;
        // Drops the padding of the last block: for 300 bytes, block index 2 stores 300 - 256 = 44.
        std::size_t length = std::min<std::size_t>(128, count - std::size_t(blockIndex) * 128);
        if (area_.size() < start + length)
            area_.resize(start + length, 0);
        std::copy(block.begin() + 3, block.begin() + 3 + long(length), area_.begin() + long(start));
        // Moves on only after a good block, so a refused one is expected again under the same
        // number.
        ++blockIndex;
        if (storedWatch && (storedWatchArea == anyArea || storedWatchArea == area))
            storedWatch(++storedBlocks);
    }
    // Emptied after a bad block as well, so that the repeat is collected from its SOH.
    block.clear();
    product.Reply(std::string(1, char(good ? ACK : NAK)));
}

}  // namespace Simulation
