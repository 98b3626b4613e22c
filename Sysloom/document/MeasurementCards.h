#pragma once

// The table of cards that can take the room-correction microphone: seven
// rows, the first three sampling at 44,100 Hz, the others at 48,000 Hz. The
// seventh row is the measurement card of every controller but the Tavin, and
// a microphone on the fifth row's card always has sensitivity 3.

#include <array>

class CCardType;

struct MeasurementCardRow {
    const CCardType* cardType;
    int sampleRate;
    const char* command;  // the card's measurement command: "AT" and two digits
};

inline constexpr int kMeasurementCardRowCount = 7;

using MeasurementCardTable = std::array<MeasurementCardRow, kMeasurementCardRowCount>;

// Read from the catalogues, which must be built.
MeasurementCardTable MeasurementCardRows();
// The card a Tavin needs for room correction.
const CCardType* MarnelCard();
