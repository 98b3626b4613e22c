#pragma once

// An SMPTE timecode tied to an audio sample clock: a count of video frames at
// one of nine frame rates, the sample rate of the audio beside the picture and
// where the frame starts on that sample clock (the sample offset after the last
// boundary of a sample block). Converts between frame counts, seconds,
// microsecond intervals, hours:minutes:seconds:frames labels (29.97 drop-frame
// aware), a 16-byte big-endian record and text.

#include "foundation/Duration.h"
#include "foundation/String.h"

#include <cstdint>

namespace Util {
class Options;
class Stream;
class XMLElement;
namespace XHTML {
class Writer;
}
}  // namespace Util

namespace AudioUtil {

class SMPTETimestamp {
public:
    enum FrameRate : std::int32_t {
        Fps23_976 = 0,
        Fps24 = 1,
        Fps25 = 2,
        Fps29_97 = 3,
        Fps29_97DF = 4,
        Fps30 = 5,
        Fps50 = 6,
        Fps59_94 = 7,
        Fps60 = 8,
    };
    // Which fields the XML reader expects.
    enum Form : std::int32_t { FormAny = 0, FormTime = 1, FormSMPTE = 2 };

    // No timecode.
    SMPTETimestamp();
    // From a packed label: byte 0 hours, 1 minutes, 2 seconds, 3 frames.
    SMPTETimestamp(std::uint32_t packedLabel, FrameRate rate, std::uint32_t sampleRate);
    SMPTETimestamp(Util::Duration interval, FrameRate rate, std::uint32_t sampleRate);
    // A frame count; the offset computed from it.
    static SMPTETimestamp FromFrames(std::uint32_t frames, FrameRate rate, std::uint32_t sampleRate);

    static double GetFramesPerSecond(FrameRate rate);
    static unsigned GetNominalFramesPerSecond(FrameRate rate);
    // 40-sample blocks of the family's base rate per frame; 0 outside the
    // 44.1 and 48 kHz families.
    static double GetSampleBlocksPerFrame(std::uint32_t sampleRate, FrameRate rate);
    // "25 fps", "29.97 fps DF"...; "" for a rate out of range.
    static Util::String GetFrameRateName(FrameRate rate);
    static bool IsCompatible(const SMPTETimestamp& a, const SMPTETimestamp& b);
    static std::uint8_t ToBCD(std::uint8_t value);
    static std::uint8_t FromBCD(std::uint8_t bcd);

    double GetFramesPerSecond() const { return GetFramesPerSecond(frameRate); }
    unsigned GetNominalFramesPerSecond() const { return GetNominalFramesPerSecond(frameRate); }
    // 40, 80 or 160 samples for the standard rates; 0 below 40 kHz.
    unsigned GetSamplesPerBlock() const;
    bool IsDropFrame() const { return frameRate == Fps29_97DF; }
    bool IsIntegerRate() const;
    double GetSeconds() const;
    // 0 when there is no timecode.
    Util::Duration GetMicroseconds() const;
    // The label of the frame count: hours (mod 24), minutes, seconds, frames.
    void GetHMSF(std::uint8_t label[4]) const;
    // "01:00:00:00:(0)" (the sample offset truncated), or "no timecode".
    Util::String ToString() const;
    // The 16-byte record; 16 zero bytes when there is no timecode.
    void ToBinary(std::uint8_t record[16]) const;
    // Frame count, sample offset, frame rate and sample rate.
    bool operator==(const SMPTETimestamp& other) const;

    void Clear();
    // Keeps the frame count and offset: the same count reads as another label.
    void SetFrameRate(FrameRate rate);
    // Answers the previous offset.
    double SetSampleOffset(double offset);
    void SetFrames(std::uint32_t frames);
    void SetSeconds(double seconds);
    void SetMicroseconds(Util::Duration interval);
    void SetHMSF(std::uint32_t packedLabel);
    // Recomputes only the sample offset, for the given frame count.
    void UpdateSampleOffset(std::uint32_t frames);
    // The offset of the frame that starts nearest the sample; the count stays.
    void SetSampleOffsetFromSamples(std::uint32_t samples);
    // False (and no timecode) when the record's markers are wrong.
    bool FromBinary(const std::uint8_t record[16]);
    // The record at the start of the stream; the stream's position is kept.
    bool ReadBinary(Util::Stream& stream, std::uint32_t sampleRate);

    SMPTETimestamp& operator+=(const SMPTETimestamp& other);
    // Clamps at 0.
    SMPTETimestamp& operator-=(const SMPTETimestamp& other);
    SMPTETimestamp operator+(const SMPTETimestamp& other) const;
    SMPTETimestamp operator-(const SMPTETimestamp& other) const;
    SMPTETimestamp operator+(Util::Duration interval) const;
    SMPTETimestamp operator-(Util::Duration interval) const;

    // Registers options for the fields of the current form (XML form).
    void AddOptions(Util::Options& options);
    // The frame rate, the label and the sample offset as elements.
    void WriteXml(Util::XHTML::Writer& writer);
    // Reads the parent's "timestamp" child; false when there is none.
    bool ReadXml(const Util::XMLElement& parent, std::uint32_t sampleRate);

    std::uint32_t GetFrames() const { return frames; }
    double GetSampleOffset() const { return sampleOffset; }
    FrameRate GetFrameRate() const { return frameRate; }
    std::uint32_t GetSampleRate() const { return sampleRate; }
    void SetSampleRate(std::uint32_t rate) { sampleRate = rate; }
    bool HasNoTimecode() const { return noTimecode; }
    Form GetForm() const { return form; }
    void SetForm(Form newForm) { form = newForm; }

private:
    void FramesToHMSF(std::uint32_t count, std::uint8_t label[4]) const;

    std::uint32_t frames = 0;
    double sampleOffset = 0;
    FrameRate frameRate = Fps23_976;
    std::uint32_t sampleRate = 0;
    bool noTimecode = true;
    Form form = FormAny;
    // The XML form's fields: the label and the clock time.
    std::uint8_t labelHours = 0, labelMinutes = 0, labelSeconds = 0, labelFrames = 0;
    std::uint8_t timeHours = 0, timeMinutes = 0;
    double timeSeconds = 0;
};

}  // namespace AudioUtil
