/*
 * Tests SMPTETimestamp, which holds a frame count, a frame rate, a sample rate and an offset in
 * samples. Labels, seconds, binary records and text are converted to and from that state, and the
 * tests check the conversions in both directions where they exist. The offset tells where a frame
 * starts within a block of samples, so it depends on the frame count and on both rates.
 * Out-of-range input is expected to be clamped or to fall back on a fixed answer.
 */
#include "foundation/SMPTETimestamp.h"

#include "MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

using AudioUtil::SMPTETimestamp;

namespace {

// Packs a label with the hours in the lowest byte and the frames in the highest, as the
// constructor expects it: 1, 2, 3, 4 gives 0x04030201.
std::uint32_t Pack(int h, int m, int s, int f)
{
    return static_cast<std::uint32_t>(h | m << 8 | s << 16 | f << 24);
}

// GetHMSF fills the bytes in the order hours, minutes, seconds, frames. The text takes 11
// characters and a terminator.
std::string Label(const SMPTETimestamp& value)
{
    std::uint8_t label[4];
    value.GetHMSF(label);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", label[0], label[1], label[2], label[3]);
    return text;
}

}  // namespace

TEST(SMPTETimestamp, DropFrameLabelsBothWays)
{
    // Frame numbers 0 and 1 are skipped at every minute but the tenth ones.
    const struct {
        std::uint32_t frames;
        const char* label;
    } cases[] = {
        {0, "00:00:00:00"},        {1799, "00:00:59:29"},   {1800, "00:01:00:02"},
        {3597, "00:01:59:29"},     {3598, "00:02:00:02"},   {17981, "00:09:59:29"},
        {17982, "00:10:00:00"},    {17983, "00:10:00:01"},  {19781, "00:10:59:29"},
        {19782, "00:11:00:02"},    {107891, "00:59:59:29"}, {107892, "01:00:00:00"},
        {23 * 107892 + 1800, "23:01:00:02"},
    };
    for (const auto& c : cases) {
        const auto value = SMPTETimestamp::FromFrames(c.frames, SMPTETimestamp::Fps29_97DF, 48000);
        EXPECT_EQ(Label(value), c.label) << c.frames;
        int h, m, s, f;
        ASSERT_EQ(std::sscanf(c.label, "%d:%d:%d:%d", &h, &m, &s, &f), 4);
        // The way back parses the expected label, not the computed one, so an error in one
        // direction cannot hide one in the other.
        const SMPTETimestamp back(Pack(h, m, s, f), SMPTETimestamp::Fps29_97DF, 48000);
        EXPECT_EQ(back.GetFrames(), c.frames) << c.label;
    }
    // The label wraps after 24 hours; a skipped label maps onto the frame before.
    EXPECT_EQ(Label(SMPTETimestamp::FromFrames(24 * 107892, SMPTETimestamp::Fps29_97DF, 0)), "00:00:00:00");
    // 00:01:00:00 does not exist in drop-frame counting. It would be frame 1800, less the two
    // skipped numbers 1798, which is labelled 00:00:59:28.
    const SMPTETimestamp skipped(Pack(0, 1, 0, 0), SMPTETimestamp::Fps29_97DF, 0);
    EXPECT_EQ(skipped.GetFrames(), 1798u);
    EXPECT_EQ(Label(skipped), "00:00:59:28");
}

TEST(SMPTETimestamp, NonDropLabelsAndRateChange)
{
    auto value = SMPTETimestamp::FromFrames(1800, SMPTETimestamp::Fps29_97, 48000);
    EXPECT_EQ(Label(value), "00:01:00:00");
    // Changing the rate keeps the frame count and not the label: 1800 frames read two numbers
    // later once the drop-frame rule applies.
    value.SetFrameRate(SMPTETimestamp::Fps29_97DF);
    EXPECT_EQ(value.GetFrames(), 1800u);
    EXPECT_EQ(Label(value), "00:01:00:02");
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds, and the 4 extra frames fill the last
    // field.
    EXPECT_EQ(Label(SMPTETimestamp::FromFrames(25 * 3723 + 4, SMPTETimestamp::Fps25, 0)), "01:02:03:04");
    // One full day and 7 frames: labels wrap after 24 hours at the other rates too.
    EXPECT_EQ(Label(SMPTETimestamp::FromFrames(60 * 86400 + 7, SMPTETimestamp::Fps60, 0)), "00:00:00:07");
}

TEST(SMPTETimestamp, SampleOffsetsFollowTheBlockClock)
{
    const struct {
        std::uint32_t sampleRate;
        SMPTETimestamp::FrameRate rate;
        // At 48000 Hz and 29.97 fps a frame lasts 1601.6 samples. With blocks of 40 samples each
        // frame starts 1.6 samples further into its block. At 25 fps a frame lasts 1920 samples, a
        // multiple of 40, so the offset stays 0.
        double offsets[6];
    } cases[] = {
        {48000, SMPTETimestamp::Fps29_97, {0, 1.6, 3.2, 4.8, 6.4, 8.0}},
        {96000, SMPTETimestamp::Fps29_97, {0, 3.2, 6.4, 9.6, 12.8, 16.0}},
        {44100, SMPTETimestamp::Fps29_97, {0, 31.47, 22.94, 14.41, 5.88, 37.35}},
        {48000, SMPTETimestamp::Fps25, {0, 0, 0, 0, 0, 0}},
        {32000, SMPTETimestamp::Fps25, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        for (std::uint32_t frame = 0; frame < 6; ++frame) {
            const auto value = SMPTETimestamp::FromFrames(frame, c.rate, c.sampleRate);
            // The tolerance covers the two decimals of the table; the tiny addend is part of the
            // offset the class computes.
            EXPECT_NEAR(value.GetSampleOffset(), c.offsets[frame] + 0.0000001, 0.005)
                << c.sampleRate << " Hz, frame " << frame;
        }
    }
    const auto pal = SMPTETimestamp::FromFrames(25 * 3600, SMPTETimestamp::Fps25, 48000);
    EXPECT_EQ(pal.ToString(), "01:00:00:00:(0)");
    EXPECT_EQ(SMPTETimestamp().ToString(), "no timecode");
    // 32000 Hz has no block size, which is why its offsets in the table are all 0.
    EXPECT_EQ(SMPTETimestamp::FromFrames(0, SMPTETimestamp::Fps25, 32000).GetSamplesPerBlock(), 0u);
    EXPECT_EQ(SMPTETimestamp::FromFrames(0, SMPTETimestamp::Fps25, 192000).GetSamplesPerBlock(), 160u);
}

TEST(SMPTETimestamp, CompatibilityNeedsTheSameKnownClock)
{
    const auto a = SMPTETimestamp::FromFrames(1, SMPTETimestamp::Fps25, 32000);
    EXPECT_TRUE(SMPTETimestamp::IsCompatible(a, SMPTETimestamp::FromFrames(9, SMPTETimestamp::Fps25, 32000)));
    EXPECT_FALSE(SMPTETimestamp::IsCompatible(a, SMPTETimestamp::FromFrames(9, SMPTETimestamp::Fps25, 48000)));
    EXPECT_FALSE(SMPTETimestamp::IsCompatible(a, SMPTETimestamp::FromFrames(9, SMPTETimestamp::Fps24, 32000)));
    // Without a sample rate the clock is unknown, and such a value is not even compatible with
    // itself.
    const auto unknown = SMPTETimestamp::FromFrames(1, SMPTETimestamp::Fps25, 0);
    EXPECT_FALSE(SMPTETimestamp::IsCompatible(unknown, unknown));
}

TEST(SMPTETimestamp, BinaryRecordOfALabel)
{
    const SMPTETimestamp value(Pack(1, 2, 3, 4), SMPTETimestamp::Fps25, 48000);
    std::uint8_t record[16];
    value.ToBinary(record);
    // The fields are 16-bit words with the high byte first: a leading word, the four label parts,
    // the offset, the rate code and a last word. 0x0C in the rate word stands for 25 fps.
    const std::uint8_t expected[16] = {0x01, 0x10, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03,
                                       0x00, 0x04, 0x00, 0x00, 0x00, 0x0C, 0x80, 0x00};
    // Built from pointer ranges, the strings keep their zero bytes, so all 16 bytes are compared.
    EXPECT_EQ(std::string(record, record + 16), std::string(expected, expected + 16));

    SMPTETimestamp read;
    ASSERT_TRUE(read.FromBinary(record));
    EXPECT_EQ(read.GetFrameRate(), SMPTETimestamp::Fps25);
    EXPECT_EQ(Label(read), "01:02:03:04");
    EXPECT_FALSE(read.HasNoTimecode());

    SMPTETimestamp().ToBinary(record);
    EXPECT_EQ(std::string(record, record + 16), std::string(16, '\0'));
}

TEST(SMPTETimestamp, FromBinaryOffsetsRatesAndMarkers)
{
    // The label parts are in BCD, so the bytes 0x10, 0x20, 0x30, 0x15 read as 10:20:30:15. The
    // three parameters are the words that the checks below vary.
    auto record = [](std::uint16_t first, std::uint16_t offset, std::uint16_t code) {
        std::string bytes = {char(first >> 8), char(first & 0xFF), 0, 0x10, 0, 0x20, 0, 0x30, 0, 0x15,
                             char(offset >> 8), char(offset & 0xFF), char(code >> 8), char(code & 0xFF),
                             char(0x80), 0};
        return bytes;
    };
    SMPTETimestamp value = SMPTETimestamp::FromFrames(5, SMPTETimestamp::Fps25, 48000);
    // The temporary string lives until the end of the full expression, so the pointer is valid for
    // the whole call.
    ASSERT_TRUE(value.FromBinary(reinterpret_cast<const std::uint8_t*>(record(0x0110, 160, 17).data())));
    EXPECT_EQ(value.GetSampleOffset(), 160);
    EXPECT_EQ(value.GetFrameRate(), SMPTETimestamp::Fps29_97DF);
    EXPECT_EQ(Label(value), "10:20:30:15");
    // 160 is the largest offset accepted in this test; 161 is read as 0, and the rest of the
    // record still counts.
    ASSERT_TRUE(value.FromBinary(reinterpret_cast<const std::uint8_t*>(record(0x0110, 161, 16).data())));
    EXPECT_EQ(value.GetSampleOffset(), 0);
    EXPECT_EQ(value.GetFrameRate(), SMPTETimestamp::Fps29_97);
    // A rate code outside the table keeps the rate.
    ASSERT_TRUE(value.FromBinary(reinterpret_cast<const std::uint8_t*>(record(0x0110, 0, 40).data())));
    EXPECT_EQ(value.GetFrameRate(), SMPTETimestamp::Fps29_97);
    const std::uint32_t frames = value.GetFrames();
    // A different leading word makes the read fail. The value is then marked as having no
    // timecode, but its frame count is left alone.
    EXPECT_FALSE(value.FromBinary(reinterpret_cast<const std::uint8_t*>(record(0x0111, 0, 12).data())));
    EXPECT_TRUE(value.HasNoTimecode());
    EXPECT_EQ(value.GetFrames(), frames);
}

TEST(SMPTETimestamp, ReadBinaryKeepsThePosition)
{
    std::uint8_t record[16];
    SMPTETimestamp(Pack(0, 0, 10, 0), SMPTETimestamp::Fps24, 0).ToBinary(record);
    TestSupport::MemoryStream stream(std::string(record, record + 16) + "tail", Util::Stream::FORMAT_NONE);
    // The position is set in bits to byte 18, past the record. The read succeeds all the same, so
    // it takes the record from the start of the stream and then puts the position back.
    stream.SetPosition(8 * 18);
    SMPTETimestamp value;
    EXPECT_TRUE(value.ReadBinary(stream, 96000));
    EXPECT_EQ(value.GetFrames(), 240u);
    // The sample rate comes from the argument, since the record was written with a rate of 0.
    EXPECT_EQ(value.GetSampleRate(), 96000u);
    EXPECT_EQ(stream.GetPosition(), 18u);

    // One byte short of a full record.
    TestSupport::MemoryStream shortStream(std::string(record, record + 15), Util::Stream::FORMAT_NONE);
    EXPECT_FALSE(value.ReadBinary(shortStream, 48000));
}

TEST(SMPTETimestamp, SecondsAndMicroseconds)
{
    SMPTETimestamp value = SMPTETimestamp::FromFrames(0, SMPTETimestamp::Fps25, 48000);
    value.SetSeconds(1.0);
    EXPECT_EQ(value.GetFrames(), 25u);
    // 0.9995 seconds are 24.9875 frames, which must give 25 and not be cut to 24.
    value.SetSeconds(0.9995);
    EXPECT_EQ(value.GetFrames(), 25u);
    value.SetSeconds(-5);
    EXPECT_EQ(value.GetFrames(), 0u);
    value.SetSeconds(1e300);  // clamped, not undefined
    EXPECT_EQ(value.GetFrames(), 0xFFFFFFFFu);

    value.SetMicroseconds(Util::Duration(2'000'000));
    EXPECT_EQ(value.GetFrames(), 50u);
    EXPECT_EQ(value.GetMicroseconds().GetMicroseconds(), 2'000'000);
    const auto ntsc = SMPTETimestamp::FromFrames(30, SMPTETimestamp::Fps29_97, 48000);
    // 29.97 stands for 30000/1001, so 30 frames last exactly 1.001 seconds.
    EXPECT_EQ(ntsc.GetMicroseconds().GetMicroseconds(), 1'001'000);
    EXPECT_EQ(SMPTETimestamp().GetMicroseconds().GetMicroseconds(), 0);
}

TEST(SMPTETimestamp, ArithmeticClampsAndCarriesOffsets)
{
    auto a = SMPTETimestamp::FromFrames(3, SMPTETimestamp::Fps29_97, 48000);
    const auto b = SMPTETimestamp::FromFrames(5, SMPTETimestamp::Fps29_97, 48000);
    // 3 - 5 stops at 0 instead of wrapping round the unsigned count, and the result still counts
    // as a timecode.
    a -= b;
    EXPECT_EQ(a.GetFrames(), 0u);
    EXPECT_FALSE(a.HasNoTimecode());
    a += b;
    EXPECT_EQ(a.GetFrames(), 5u);
    // This is the offset of frame 5 itself. Carrying the operands' offsets through both steps
    // would give 4.8 instead.
    EXPECT_NEAR(a.GetSampleOffset(), 8.0, 1e-6);

    // The sum's offset carries over a block without moving the count.
    const auto four = SMPTETimestamp::FromFrames(4, SMPTETimestamp::Fps29_97, 48000);  // 6.4
    auto many = SMPTETimestamp::FromFrames(24, SMPTETimestamp::Fps29_97, 48000);       // 38.4
    const auto sum = many + four;
    EXPECT_EQ(sum.GetFrames(), 28u);
    // 44.8 exceeds the block of 40, so one block is taken off and 4.8 remains.
    EXPECT_NEAR(sum.GetSampleOffset(), 38.4 + 6.4 - 40, 1e-5);
    const auto difference = four - many;
    EXPECT_EQ(difference.GetFrames(), 0u);
    // The count is clamped to 0, yet the offset is still the difference of both offsets, -32,
    // raised by one block to 8.
    EXPECT_NEAR(difference.GetSampleOffset(), 6.4 - 38.4 + 40, 1e-5);

    const auto later = SMPTETimestamp::FromFrames(25, SMPTETimestamp::Fps25, 48000) + Util::Duration(1'000'000);
    EXPECT_EQ(later.GetFrames(), 50u);
    const auto earlier = later - Util::Duration(3'000'000);
    // 50 frames less 75 would be negative, so subtracting a duration stops at 0 as well.
    EXPECT_EQ(earlier.GetFrames(), 0u);
}

TEST(SMPTETimestamp, BcdAndNames)
{
    EXPECT_EQ(SMPTETimestamp::ToBCD(59), 0x59);
    EXPECT_EQ(SMPTETimestamp::FromBCD(0x23), 23);
    EXPECT_EQ(SMPTETimestamp::GetFrameRateName(SMPTETimestamp::Fps29_97DF), "29.97 fps DF");
    // Values outside the enumeration are answered with an empty name and with 24 fps, not looked
    // up.
    EXPECT_EQ(SMPTETimestamp::GetFrameRateName(static_cast<SMPTETimestamp::FrameRate>(9)), "");
    EXPECT_EQ(SMPTETimestamp::GetFramesPerSecond(static_cast<SMPTETimestamp::FrameRate>(-1)), 24.0);
    EXPECT_EQ(SMPTETimestamp::GetNominalFramesPerSecond(SMPTETimestamp::Fps59_94), 60u);
}

TEST(SMPTETimestamp, OffsetFromSamplesAndClear)
{
    auto value = SMPTETimestamp::FromFrames(100, SMPTETimestamp::Fps29_97, 48000);
    // Frame 1 starts at 1601.6 samples, so 1602 takes its offset of 1.6. The frame count is not
    // changed by this.
    value.SetSampleOffsetFromSamples(1602);  // nearest frame start: frame 1
    EXPECT_NEAR(value.GetSampleOffset(), 1.6, 1e-6);
    EXPECT_EQ(value.GetFrames(), 100u);
    // 5506 samples are about 3.44 frames.
    value.SetSampleOffsetFromSamples(3 * 1602 + 700);  // rounds down to frame 3
    EXPECT_NEAR(value.GetSampleOffset(), 4.8, 1e-6);
    // SetSampleOffset returns the offset it replaces.
    EXPECT_NEAR(value.SetSampleOffset(7.5), 4.8, 1e-6);
    EXPECT_EQ(value.GetSampleOffset(), 7.5);

    auto unknownClock = SMPTETimestamp::FromFrames(3, SMPTETimestamp::Fps25, 0);
    unknownClock.SetSampleOffsetFromSamples(1000);  // no sample rate: no division by zero
    EXPECT_NEAR(unknownClock.GetSampleOffset(), 0.0000001, 1e-9);

    value.Clear();
    EXPECT_TRUE(value.HasNoTimecode());
    EXPECT_EQ(value.GetFrames(), 0u);
    // Clear also sets the rates back, so a cleared value has to be given its clock again before
    // offsets can be computed.
    EXPECT_EQ(value.GetFrameRate(), SMPTETimestamp::Fps23_976);
    EXPECT_EQ(value.GetSampleRate(), 0u);
    EXPECT_EQ(value.ToString(), "no timecode");
}
