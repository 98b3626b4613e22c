#pragma once

// A loudspeaker model: a catalogue row with the loudspeaker flags. Every row
// has the short code "Spkr", no system source and comms type 0.

#include "model/products/ProductType.h"

class CSpeakerType : public CProductType {
public:
    // The ten listening positions; NoPosition wherever a position is answered.
    enum SpeakerPosition : int {
        FrontCentre = 0,
        FrontRight = 1,
        SideRight = 2,
        RearRight = 3,
        RearCentre = 4,
        RearLeft = 5,
        SideLeft = 6,
        FrontLeft = 7,
        LeftHeight = 8,
        RightHeight = 9,
        NoPosition = 10,
    };

    CSpeakerType(const char* code, std::uint32_t flags, std::uint32_t flags2, const CConnectionType* connectors,
                 int count, const char* longName, const WinUtil::CFileName& fileName);

    // Resource id of the drawing of a loudspeaker of this type.
    virtual int GetDrawingBitmapId() const;

    bool IsSubwoofer() const { return HasFlag(SpeakerTypeFlags::Subwoofer); }
    bool IsLoudspeaker() const { return !IsSubwoofer(); }
    bool IsDSP() const { return HasFlag(SpeakerTypeFlags::Dsp); }
    bool IsAnalogue() const { return HasFlag(SpeakerTypeFlags::Analogue); }
    bool HasFlag100() const { return HasFlag(SpeakerTypeFlags::AmplifierDriven); }
    bool IsVariant() const { return (GetFlags2() & SpeakerTypeFlags2::Variant) != 0; }
    // The code begins with the three letters of the digital subwoofer row.
    bool IsDigitalSubwoofer() const;

    // The first row of the whole catalogue, terminator included, whose code
    // matches and whose variant bit equals variant; null when none.
    static const CSpeakerType* Find(const char* code, bool variant = false);
    // The type of a loudspeaker the system makes by itself at the position,
    // from the controller's Tessaro settings for digital ones.
    static const CSpeakerType* GetDefaultSubwooferType(int position, bool subwoofer, bool digital);
};
