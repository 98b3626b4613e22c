/*
 * Keeps one frame count as the truth and derives labels, seconds, text and the binary record from
 * it. The setters for seconds, intervals and labels end in SetFrames, which stores the count,
 * clears noTimecode and recomputes the sample offset from frameRate and sampleRate, so both rates
 * must be in place first. The in-place operators go the same way and derive a new offset, while
 * the two-operand ones combine the offsets of both sides and wrap them into one sample block.
 */
#include "foundation/SMPTETimestamp.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AudioUtil {
namespace {

struct RateInfo {
    double framesPerSecond;
    const char* name;
    // The rate word of the binary record. FromBinary divides it by 4 to find the rate and reads
    // the lowest bit as drop-frame: 16 and 17 both give 4, and 17 has the bit set.
    std::uint16_t code;
};

// Indexed by the FrameRate value itself, so the rows must stay in the order of the enumerators.
constexpr RateInfo rates[] = {
    {24.0 / 1.001, "23.976 fps", 4},   {24.0, "24 fps", 8},       {25.0, "25 fps", 12},
    {30.0 / 1.001, "29.97 fps NDF", 16}, {30.0 / 1.001, "29.97 fps DF", 17}, {30.0, "30 fps", 20},
    {50.0, "50 fps", 24},               {60.0 / 1.001, "59.94 fps", 28}, {60.0, "60 fps", 32},
};

// Two labels are skipped in 54 of the 60 minutes, which makes the 108.
constexpr std::uint32_t dropFrameHour = 107892;  // 30 x 3600 - 108

// Guards the table lookups, since the enum's integer type can hold values that name no rate.
bool IsValidRate(SMPTETimestamp::FrameRate rate)
{
    return rate >= SMPTETimestamp::Fps23_976 && rate <= SMPTETimestamp::Fps60;
}

// A double frame count kept to 32 bits. Out of range it is clamped first:
// converting such a double straight to an integer is undefined.
std::uint32_t ToFrameCount(double frames)
{
    // Written as a negation so that NaN gives 0 too, along with zero and negative counts.
    if (!(frames > 0))
        return 0;
    if (frames >= 4294967295.0)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(frames);
}

std::uint16_t ReadWord(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

void WriteWord(std::uint8_t* bytes, unsigned word)
{
    bytes[0] = static_cast<std::uint8_t>(word >> 8);
    bytes[1] = static_cast<std::uint8_t>(word);
}

}  // namespace

SMPTETimestamp::SMPTETimestamp() = default;

SMPTETimestamp::SMPTETimestamp(std::uint32_t packedLabel, FrameRate rate, std::uint32_t sampleRate)
    : frameRate(rate), sampleRate(sampleRate)
{
    SetHMSF(packedLabel);
}

SMPTETimestamp::SMPTETimestamp(Util::Duration interval, FrameRate rate, std::uint32_t sampleRate)
    : frameRate(rate), sampleRate(sampleRate)
{
    // Needs frameRate and sampleRate, which the initializers have set by now.
    SetMicroseconds(interval);
}

SMPTETimestamp SMPTETimestamp::FromFrames(std::uint32_t frames, FrameRate rate, std::uint32_t sampleRate)
{
    SMPTETimestamp value;
    value.frameRate = rate;
    value.noTimecode = false;
    value.sampleRate = sampleRate;
    value.frames = frames;
    value.UpdateSampleOffset(frames);
    return value;
}

double SMPTETimestamp::GetFramesPerSecond(FrameRate rate)
{
    // A rate out of range counts as 24 fps when Check lets the call go on, which keeps later
    // divisions away from zero.
    return Util::Check(IsValidRate(rate)) ? rates[rate].framesPerSecond : 24.0;
}

unsigned SMPTETimestamp::GetNominalFramesPerSecond(FrameRate rate)
{
    // Rounds to the rate labels count in: 23.976 gives 24 and 29.97 gives 30.
    return static_cast<unsigned>(GetFramesPerSecond(rate) + 0.5);
}

// The constants are 44100 / 40 and 48000 / 40. Multiples of a base rate share its result because
// the block grows with them: 25 fps at 48000 or 96000 gives 48 blocks a frame.
double SMPTETimestamp::GetSampleBlocksPerFrame(std::uint32_t sampleRate, FrameRate rate)
{
    switch (sampleRate) {
    case 44100:
    case 88200:
    case 176400:
        return 1102.5 / GetFramesPerSecond(rate);
    case 48000:
    case 96000:
    case 192000:
        return 1200.0 / GetFramesPerSecond(rate);
    default:
        return 0;
    }
}

Util::String SMPTETimestamp::GetFrameRateName(FrameRate rate)
{
    return Util::Check(IsValidRate(rate)) ? rates[rate].name : "";
}

bool SMPTETimestamp::IsCompatible(const SMPTETimestamp& a, const SMPTETimestamp& b)
{
    // A sample rate of 0 is not compatible even with itself.
    return a.frameRate == b.frameRate && a.sampleRate == b.sampleRate && a.sampleRate != 0;
}

std::uint8_t SMPTETimestamp::ToBCD(std::uint8_t value)
{
    // Tens go in the high half and units in the low half: 59 becomes 0x59.
    return static_cast<std::uint8_t>(((value / 10) & 0xF) * 16 + ((value % 10) & 0xF));
}

std::uint8_t SMPTETimestamp::FromBCD(std::uint8_t bcd)
{
    return static_cast<std::uint8_t>((bcd >> 4) * 10 + (bcd & 0xF));
}

unsigned SMPTETimestamp::GetSamplesPerBlock() const
{
    // The integer division yields the multiple of the base rate: 44100 gives 1 and 40 samples,
    // 96000 gives 2 and 80, 176400 gives 4 and 160.
    return 40 * (sampleRate / 40000);
}

bool SMPTETimestamp::IsIntegerRate() const
{
    return frameRate == Fps24 || frameRate == Fps25 || frameRate == Fps30 || frameRate == Fps50 || frameRate == Fps60;
}

double SMPTETimestamp::GetSeconds() const
{
    return frames == 0 ? 0.0 : frames / GetFramesPerSecond();
}

Util::Duration SMPTETimestamp::GetMicroseconds() const
{
    if (noTimecode)
        return Util::Duration(0);
    return Util::Duration::FromSeconds(GetSeconds());
}

void SMPTETimestamp::FramesToHMSF(std::uint32_t n, std::uint8_t label[4]) const
{
    std::uint32_t h, m, s, f;
    if (IsDropFrame()) {
        h = n / dropFrameHour;
        const std::uint32_t r = n - dropFrameHour * h;
        // Adds back the skipped labels so that dividing by 1800 finds the minute. Frame 1800
        // becomes 1802, which is minute 1; frame 17982 becomes 18000, which is minute 10.
        const std::uint32_t a = r + 2 * (r / 1800) - 2 * (r / 18000);
        m = a / 1800;
        // Takes off the whole minutes, 1798 frames each and 2 more for every tenth. Frame 1800
        // leaves 2, hence the label 00:01:00:02.
        const std::uint32_t x = r - 1798 * m - 2 * (m / 10);
        s = x / 30;
        f = x - 30 * s;
    } else {
        // Labels count nominal frames, not clock time: 86400 frames at 23.976 fps read 01:00:00:00
        // though they last 3603.6 seconds.
        const std::uint64_t rate = GetNominalFramesPerSecond();
        h = static_cast<std::uint32_t>(n / (3600 * rate));
        m = static_cast<std::uint32_t>((n - 3600 * rate * h) / (60 * rate));
        s = static_cast<std::uint32_t>((n - 60 * rate * (60 * h + m)) / rate);
        f = static_cast<std::uint32_t>(n - rate * (3600 * h + 60 * m + s));
    }
    label[0] = static_cast<std::uint8_t>(h % 24);
    label[1] = static_cast<std::uint8_t>(m);
    label[2] = static_cast<std::uint8_t>(s);
    label[3] = static_cast<std::uint8_t>(f);
}

void SMPTETimestamp::GetHMSF(std::uint8_t label[4]) const
{
    FramesToHMSF(frames, label);
}

Util::String SMPTETimestamp::ToString() const
{
    if (noTimecode)
        return "no timecode";
    std::uint8_t label[4];
    GetHMSF(label);
    return Util::String::Format("%02d:%02d:%02d:%02d:(%d)", label[0], label[1], label[2], label[3],
                                static_cast<int>(sampleOffset));
}

// Eight words: marker, four BCD label fields, sample offset, rate code, end marker. 01:00:00:00 at
// 25 fps with offset 0 gives 0110 0001 0000 0000 0000 0000 000C 8000.
void SMPTETimestamp::ToBinary(std::uint8_t record[16]) const
{
    std::fill(record, record + 16, std::uint8_t(0));
    if (noTimecode)
        return;
    std::uint8_t label[4];
    GetHMSF(label);
    WriteWord(record, 0x0110);
    for (int i = 0; i < 4; ++i)
        WriteWord(record + 2 + 2 * i, ToBCD(label[i]));
    WriteWord(record + 10, static_cast<unsigned>(static_cast<std::int64_t>(sampleOffset)) & 0xFFFF);
    WriteWord(record + 12, IsValidRate(frameRate) ? rates[frameRate].code : 0);
    WriteWord(record + 14, 0x8000);
}

bool SMPTETimestamp::operator==(const SMPTETimestamp& other) const
{
    // Neither noTimecode nor form takes part in the comparison.
    return frames == other.frames && sampleOffset == other.sampleOffset && frameRate == other.frameRate &&
           sampleRate == other.sampleRate;
}

void SMPTETimestamp::Clear()
{
    noTimecode = true;
    frames = 0;
    sampleOffset = 0;
    frameRate = Fps23_976;
    sampleRate = 0;
    form = FormAny;
}

void SMPTETimestamp::SetFrameRate(FrameRate rate)
{
    frameRate = rate;
}

double SMPTETimestamp::SetSampleOffset(double offset)
{
    const double previous = sampleOffset;
    sampleOffset = offset;
    return previous;
}

void SMPTETimestamp::SetFrames(std::uint32_t count)
{
    frames = count;
    noTimecode = false;
    UpdateSampleOffset(frames);
}

void SMPTETimestamp::SetSeconds(double seconds)
{
    // The extra millisecond keeps a time that was rounded down on its own frame: 0.041666 s at 24
    // fps would truncate to frame 0, but 24 x 0.042666 gives 1.
    SetFrames(ToFrameCount(GetFramesPerSecond() * (seconds + 0.001)));
}

void SMPTETimestamp::SetMicroseconds(Util::Duration interval)
{
    SetSeconds(interval.GetMicroseconds() == 0 ? 0.0 : interval.GetMicroseconds() / 1000000.0);
}

// The inverse of FramesToHMSF. In drop-frame 00:01:00:02 counts 1802 less 2, so 1800; the skipped
// label 00:01:00:00 gives 1798, the same frame as 00:00:59:28.
void SMPTETimestamp::SetHMSF(std::uint32_t packedLabel)
{
    const std::uint32_t h = packedLabel & 0xFF, m = packedLabel >> 8 & 0xFF, s = packedLabel >> 16 & 0xFF,
                        f = packedLabel >> 24;
    std::uint32_t count = GetNominalFramesPerSecond() * (3600 * h + 60 * m + s) + f;
    if (IsDropFrame())
        count -= 2 * (54 * h + m - m / 10);
    SetFrames(count);
}

void SMPTETimestamp::UpdateSampleOffset(std::uint32_t count)
{
    const double blocks = count * GetSampleBlocksPerFrame(sampleRate, frameRate);
    // The fraction of a block, in samples: one 29.97 frame at 48000 is 40.04 blocks, so the offset
    // is 1.6. The tiny addend keeps a whole result that lands just below its integer from being
    // truncated one too low.
    sampleOffset = (blocks - std::floor(blocks)) * 40 * (sampleRate / 40000) + 0.0000001;
}

void SMPTETimestamp::SetSampleOffsetFromSamples(std::uint32_t samples)
{
    // The half rounds to the nearest frame: at 25 fps and 48000 a frame has 1920 samples, so
    // sample 2900 gives 2.01 and frame 2.
    const double frame = sampleRate == 0 ? 0.0 : GetFramesPerSecond() / sampleRate * samples + 0.5;
    UpdateSampleOffset(ToFrameCount(frame));
}

bool SMPTETimestamp::FromBinary(const std::uint8_t record[16])
{
    std::uint16_t words[8];
    for (int i = 0; i < 8; ++i)
        words[i] = ReadWord(record + 2 * i);
    // The markers are checked before a field is touched, so a refused record changes only
    // noTimecode.
    if (words[0] != 0x0110 || words[7] != 0x8000) {
        noTimecode = true;
        return false;
    }
    static constexpr FrameRate byQuotient[] = {Fps23_976, Fps24, Fps25, Fps29_97, Fps30, Fps50, Fps59_94, Fps60};
    const unsigned quotient = words[6] / 4;
    if (Util::Check(quotient >= 1 && quotient <= 8)) {
        frameRate = byQuotient[quotient - 1];
        if (quotient == 4 && (words[6] & 1))
            frameRate = Fps29_97DF;
    }
    std::uint32_t label = 0;
    for (int i = 0; i < 4; ++i)
        label |= static_cast<std::uint32_t>(FromBCD(static_cast<std::uint8_t>(words[1 + i]))) << (8 * i);
    // Comes after the rate, which the count depends on, and before the record's own offset, which
    // replaces the computed one.
    SetHMSF(label);
    sampleOffset = words[5] > 160 ? 0 : words[5];
    noTimecode = false;
    return true;
}

bool SMPTETimestamp::ReadBinary(Util::Stream& stream, std::uint32_t rate)
{
    // Set before the record is decoded, because SetHMSF computes with it.
    sampleRate = rate;
    Util::Stream::PushBitPosition atStart(stream, 0);
    std::uint8_t record[16];
    std::size_t got = 0;
    stream.Read(record, sizeof record, &got);
    return got == sizeof record && FromBinary(record);
}

SMPTETimestamp& SMPTETimestamp::operator+=(const SMPTETimestamp& other)
{
    Util::Check(IsCompatible(*this, other));
    SetFrames(frames + other.frames);
    return *this;
}

SMPTETimestamp& SMPTETimestamp::operator-=(const SMPTETimestamp& other)
{
    Util::Check(IsCompatible(*this, other));
    // The unsigned difference wraps and the cast makes it negative: 5 - 8 becomes -3 and then 0.
    const auto difference = static_cast<std::int32_t>(frames - other.frames);
    SetFrames(difference > 0 ? static_cast<std::uint32_t>(difference) : 0);
    return *this;
}

SMPTETimestamp SMPTETimestamp::operator+(const SMPTETimestamp& other) const
{
    Util::Check(IsCompatible(*this, other));
    SMPTETimestamp sum = *this;
    sum.form = FormAny;
    sum.noTimecode = false;
    sum.frames = frames + other.frames;
    sum.sampleOffset = sampleOffset + other.sampleOffset;
    // Two offsets, each under one block, pass the block at most once: 30 + 20 in a block of 40
    // gives 10. The frame count takes no carry.
    if (sum.sampleOffset >= GetSamplesPerBlock())
        sum.sampleOffset -= GetSamplesPerBlock();
    return sum;
}

SMPTETimestamp SMPTETimestamp::operator-(const SMPTETimestamp& other) const
{
    Util::Check(IsCompatible(*this, other));
    SMPTETimestamp difference = *this;
    difference.form = FormAny;
    difference.noTimecode = false;
    const auto count = static_cast<std::int32_t>(frames - other.frames);
    difference.frames = count > 0 ? static_cast<std::uint32_t>(count) : 0;
    difference.sampleOffset = sampleOffset - other.sampleOffset;
    // The tolerance keeps two equal offsets that differ by rounding from turning into a whole
    // block.
    if (difference.sampleOffset < -0.000001)
        difference.sampleOffset += GetSamplesPerBlock();
    return difference;
}

SMPTETimestamp SMPTETimestamp::operator+(Util::Duration interval) const
{
    // The interval takes this object's rates, so the two counts are in the same frames.
    return *this + SMPTETimestamp(interval, frameRate, sampleRate);
}

SMPTETimestamp SMPTETimestamp::operator-(Util::Duration interval) const
{
    return *this - SMPTETimestamp(interval, frameRate, sampleRate);
}

}  // namespace AudioUtil
