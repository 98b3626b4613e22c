#pragma once

// The description of one socket: the kind of signal it carries, its direction
// and loudspeaker channels, its label and numbers. Catalogue rows hold these as
// connector sets; the same class serves as a match pattern.

#include "foundation/String.h"

#include <cstdint>

class CConnection;
class CProduct;

// Connection kinds: one bit each, and the masks the model tests.
namespace ConnectionKind {
inline constexpr std::uint32_t Analogue = 0x1;
inline constexpr std::uint32_t Balanced = 0x2;
inline constexpr std::uint32_t DigitalCoax = 0x4;
inline constexpr std::uint32_t AesEbu = 0x8;
inline constexpr std::uint32_t Optical = 0x10;
inline constexpr std::uint32_t RF = 0x20;
inline constexpr std::uint32_t Composite = 0x40;
inline constexpr std::uint32_t Component = 0x80;
inline constexpr std::uint32_t SVideo = 0x100;
inline constexpr std::uint32_t Comms = 0x200;
inline constexpr std::uint32_t Scart = 0x400;
inline constexpr std::uint32_t Amplified = 0x800;
inline constexpr std::uint32_t HDMI = 0x1000;
inline constexpr std::uint32_t DVI = 0x2000;
inline constexpr std::uint32_t KestraBridge = 0x4000;
inline constexpr std::uint32_t LaserdiscRF = 0x8000;
inline constexpr std::uint32_t AttOptical = 0x10000;
inline constexpr std::uint32_t SDI = 0x20000;
inline constexpr std::uint32_t Modular = 0x40000;
inline constexpr std::uint32_t USBAudio = 0x80000;
inline constexpr std::uint32_t Tessaro = 0x100000;
inline constexpr std::uint32_t Kestrux = 0x200000;
inline constexpr std::uint32_t Ethernet = 0x400000;
inline constexpr std::uint32_t BNC = 0x800000;

inline constexpr std::uint32_t AudioMask = 0xFDC83F;
inline constexpr std::uint32_t VideoMask = 0x235C0;
inline constexpr std::uint32_t AnalogueAudioMask = 0x40C03;
inline constexpr std::uint32_t DigitalAudioMask = 0xF8403C;
inline constexpr std::uint32_t AnyButCommsMask = 0xFFFDFF;
}  // namespace ConnectionKind

// Bits of a descriptor's 64-bit flag word.
namespace ConnectorFlag {
inline constexpr std::uint64_t SpeakerChannels = 0x3FF;
inline constexpr std::uint64_t MultichannelGroup = 0x100000;
inline constexpr std::uint64_t Record = 0x200000;
inline constexpr std::uint64_t AutoConnect = 0x400000;
inline constexpr std::uint64_t SpeakerFeed = 0x800000;
inline constexpr std::uint64_t Input = 0x1000000;
inline constexpr std::uint64_t Output = 0x2000000;
inline constexpr std::uint64_t Directions = Input | Output;
inline constexpr std::uint64_t CompanionShift = 26;
inline constexpr std::uint64_t SubwooferShift = 32;
}  // namespace ConnectorFlag

// One connector of a catalogue's connector set, as the data modules write it:
// the two flag words apart, the numbers -1 and the group label empty unless given.
struct ConnectorSpec {
    std::uint32_t kind;
    std::uint32_t flags;
    std::uint32_t extra = 0;
    const char* label = "<AUTO>";
    int connectorNumber = -1;
    int groupNumber = -1;
    const char* groupLabel = "";
};

class CConnectionType {
public:
    // The descriptor form of the catalogues.
    CConnectionType(std::uint32_t kind, std::uint64_t flags, const char* label, int connectorNumber = -1,
                    int groupNumber = -1, const char* groupLabel = "");
    explicit CConnectionType(const ConnectorSpec& spec);
    // A pattern matching every connector of the given kinds.
    explicit CConnectionType(std::uint32_t kindMask);
    // A pattern matching every connector that has one of the flag bits.
    static CConnectionType FlagPattern(std::uint64_t flagMask);
    CConnectionType(const CConnectionType&) = default;
    CConnectionType& operator=(const CConnectionType&) = default;
    virtual ~CConnectionType() = default;

    const Util::String& GetLabel() const { return label; }
    const Util::String& GetGroupLabel() const { return groupLabel; }
    std::uint32_t GetKind() const { return kind; }
    std::uint64_t GetFlags() const { return flags; }
    std::uint32_t GetStateMask() const { return stateMask; }
    int GetConnectorNumber() const { return connectorNumber; }
    int GetGroupNumber() const { return groupNumber; }
    bool IsTessaro() const { return kind == ConnectionKind::Tessaro; }
    Util::String GetKindName() const { return KindName(kind); }
    Util::String GetMultichannelLabel() const { return "M" + groupLabel; }

    CConnectionType& Intersect(const CConnectionType& other);
    void ToggleFlags(std::uint32_t low, std::uint32_t high);
    void ToggleStateMask(std::uint32_t bits);

    // The display name and the name code of a kind; any other value is an
    // argument error and gives the empty text.
    static Util::String KindName(std::uint32_t kind);
    static Util::String KindCode(std::uint32_t kind);

    bool operator==(const CConnectionType&) const = default;

    // What a system source stores of one product input.
    struct InputInfo {
        InputInfo() = default;
        InputInfo(std::uint32_t kind, int inputNumber) : kind(kind), inputNumber(inputNumber) {}
        // An input on a card: the card id decides whether the input is a group.
        InputInfo(std::uint32_t kind, int inputNumber, int cardId, int cardInstance, const CProduct* product);
        // The input a connector stands for; group -1: as it is linked now.
        InputInfo(const CConnection& connection, int group);

        // Same input number on agreeing or equivalent cards; names, kinds and
        // flags take no part.
        bool operator==(const InputInfo& other) const;

        Util::String name;
        std::uint32_t kind = 1;
        int inputNumber = -1;
        int cardId = -1;
        int cardInstance = -1;
        bool internal = false;
        bool group = false;
    };

private:
    CConnectionType() = default;

    std::uint32_t stateMask = 3;
    Util::String groupLabel;
    int connectorNumber = -1;
    int groupNumber = -1;
    std::uint32_t kind = 0;
    std::uint64_t flags = 0;
    Util::String label;
};
