#pragma once

// The system of the golden files: a Jultz controller with a CD player on the
// CD key, a source of another make with connectors of its own, a Dravik
// amplifier, and links between them.

#include <filesystem>
#include <string>

class CProduct;
class DocumentShell;

struct GoldenSystem {
    CProduct* controller = nullptr;
    CProduct* player = nullptr;
    CProduct* other = nullptr;
    CProduct* receiver = nullptr;
    CProduct* amplifier = nullptr;
};

GoldenSystem BuildGoldenSystem(DocumentShell& shell);

// A Tavin with cards in numbered slots, a CD player on a card input,
// loudspeakers and subwoofers, and a Dravik fed by the centre loudspeaker.
// The Tavin's class must be made with slots (CardMakers).
GoldenSystem BuildCardAndSpeakerSystem(DocumentShell& shell);

// The golden file's bytes with the running program's version in place of
// the one it names; with ORVANE_UPDATE_GOLDEN set, the file is written from actual.
std::string ExpectedGolden(const char* name, const std::string& actual);
