/*
 * Builds and combines the descriptions of sockets, and turns a kind into its display text. The
 * constructors fold a catalogue row or a kind mask into one object with a 64-bit flag word;
 * Intersect and the toggles then change that object in place. KindName and KindCode need no
 * object, and both search one table by exact value.
 */
#include "model/system/ConnectionType.h"

#include "foundation/Exception.h"

namespace {

struct KindText {
    std::uint32_t kind;
    const char* name;
    const char* code;
};

// The two mask rows have a name but no code, so KindName accepts AudioMask while KindCode rejects
// it.
const KindText kKinds[] = {
    {0x1, "Analogue", "A"},
    {0x2, "Analogue [Balanced]", "X"},
    {0x4, "Digital Coax", "D"},
    {0x8, "Digital [AES/EBU Balanced]", "AES"},
    {0x10, "Optical", "O"},
    {0x20, "RF", "R"},
    {0x40, "Composite Video", "V"},
    {0x80, "Component Video", "Y"},
    {0x100, "S-Video", "S"},
    {0x200, "Orvane Comms", "C"},
    {0x400, "SCART (Euroconnector)", "E"},
    {0x800, "Analogue [Amplified]", "P"},
    {0x1000, "HDMI", "H"},
    {0x2000, "DVI (PanelLink)", "I"},
    {0x4000, "Kestra Bridge", "M"},
    {0x8000, "Laserdisc AC-3 RF", "L"},
    {0x10000, "AT&T optical", "T"},
    {0x20000, "SDI Coaxial Video", "J"},
    {0x40000, "Analogue [Amplified, Modular]", "Q"},
    {0x80000, "USB Audio", "U"},
    {0x100000, "Tessaro", "TS"},
    {0x200000, "Kestrux", "KX"},
    {0x400000, "Ethernet", "Net"},
    {0x800000, "Digital [BNC]", "BNC"},
    {ConnectionKind::AudioMask, "Audio", nullptr},
    {ConnectionKind::VideoMask, "Video", nullptr},
};

// Compares the whole value, not single bits: 0x3, Analogue and Balanced together, finds nothing
// and gives null.
const KindText* FindKind(std::uint32_t kind)
{
    for (const KindText& entry : kKinds)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

}  // namespace

CConnectionType::CConnectionType(std::uint32_t kind, std::uint64_t flags, const char* label, int connectorNumber,
                                 int groupNumber, const char* groupLabel)
    : groupLabel(groupLabel ? groupLabel : ""),
      connectorNumber(connectorNumber),
      groupNumber(groupNumber),
      kind(kind),
      flags(flags),
      label(label ? label : "")
{
}

// Widens extra before the shift, since shifting a 32-bit value by 32 is undefined. With extra 1
// and flags 0x2000000 the word is 0x102000000.
CConnectionType::CConnectionType(const ConnectorSpec& spec)
    : CConnectionType(spec.kind, static_cast<std::uint64_t>(spec.extra) << 32 | spec.flags, spec.label,
                      spec.connectorNumber, spec.groupNumber, spec.groupLabel)
{
}

CConnectionType::CConnectionType(std::uint32_t kindMask) : kind(kindMask), flags(0x00000000FFFFFFFFull) {}

CConnectionType CConnectionType::FlagPattern(std::uint64_t flagMask)
{
    CConnectionType pattern;
    pattern.kind = 0xFFFFFFFF;
    pattern.flags = flagMask;
    return pattern;
}

// Keeps only the bits both sides have, while labels and numbers stay this object's own.
CConnectionType& CConnectionType::Intersect(const CConnectionType& other)
{
    stateMask &= other.stateMask;
    flags &= other.flags;
    kind &= other.kind;
    return *this;
}

// XOR, so the same call twice restores the word; 0x3000000 turns an Input, 0x1000000, into an
// Output, 0x2000000.
void CConnectionType::ToggleFlags(std::uint32_t low, std::uint32_t high)
{
    flags ^= static_cast<std::uint64_t>(high) << 32 | low;
}

void CConnectionType::ToggleStateMask(std::uint32_t bits)
{
    stateMask ^= bits;
}

Util::String CConnectionType::KindName(std::uint32_t kind)
{
    const KindText* entry = FindKind(kind);
    Util::Check(entry != nullptr);
    return entry ? entry->name : "";
}

Util::String CConnectionType::KindCode(std::uint32_t kind)
{
    const KindText* entry = FindKind(kind);
    Util::Check(entry != nullptr && entry->code != nullptr);
    return entry && entry->code ? entry->code : "";
}
