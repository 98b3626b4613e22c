// Loudspeakers in the document file: one empty "speaker" element each, with
// the place, the type and the angle; their links are made again by the
// loudspeaker wiring.

#include "document/ConfigDoc.h"
#include "document/DocumentIds.h"
#include "document/DocumentParts.h"

#include "foundation/Stream.h"
#include "foundation/XHTML.h"
#include "foundation/XML.h"
#include "model/products/SystemState.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

const char* Bool(bool value)
{
    // ReadSpeakerElement takes "style" as set only when its text equals "true", so another
    // spelling here would read back as false.
    return value ? "true" : "false";
}

// Whether the main loudspeaker is large in the Music layout's bass configuration.
bool IsLarge(const CSpeaker& speaker)
{
    const CBassConfig& music = CBassConfig::Get(CBassConfig::Music);
    // The centre and the front pair ask the Music layout; the sides and the rears ask static
    // members that take no layout. A rear centre counts as large whatever the configuration holds,
    // and a position not listed, such as LeftHeight, as not large.
    switch (speaker.GetPosition()) {
    case CSpeakerType::FrontCentre:
        return music.GetCentreMode() == CBassConfig::Large;
    case CSpeakerType::FrontLeft:
    case CSpeakerType::FrontRight:
        return music.GetFrontMode() == CBassConfig::Large;
    case CSpeakerType::SideLeft:
    case CSpeakerType::SideRight:
        return CBassConfig::AreSidesLarge();
    case CSpeakerType::RearLeft:
    case CSpeakerType::RearRight:
        return CBassConfig::AreRearsLarge();
    case CSpeakerType::RearCentre:
        return true;
    default:
        return false;
    }
}

void WriteSpeaker(Util::XHTML::Writer& writer, DocumentIds& ids, const CSpeaker& speaker, bool bassKnown)
{
    const CSpeakerType* type = speaker.GetSpeakerType();
    Util::XHTML::Attributes attributes;
    // A type that cannot be upgraded gets no "S9624" at all. With HighResAlways the attribute is
    // true even if the loudspeaker itself does not say it is capable.
    if (type->HasFlag(SpeakerTypeFlags::HighResUpgradable))
        attributes["S9624"] = Bool(type->HasFlag(SpeakerTypeFlags::HighResAlways) || speaker.IsHighResCapable());
    double angle = speaker.GetAngle();
    // Negative angles move up by one turn before they are written: -0.5 becomes 5.78319 at the six
    // digits %g gives.
    if (angle < 0)
        angle += 2 * std::numbers::pi;
    attributes["angle"] = Util::String::Format("%g", angle);
    // Channels count from 1 in the document, so output index 0 is written as 1.
    attributes["channel"] =
        Util::String::Format("%d", GetOutputChannelIndex(speaker.GetPosition(), speaker.IsSubwoofer()) + 1);
    attributes["id"] = Util::HexToString(static_cast<unsigned>(ids.Of(&speaker)));
    // The digital chain starts at the master: one chosen other than the
    // loudspeaker an open would pick is kept, so the chain comes back as it was.
    if (&speaker == CSpeaker::GetMasterSpeaker() && &speaker != CSpeaker::FindFirstMasterCandidate())
        attributes["master"] = "true";
    // Left out, rather than written as false, when WriteSpeakers found no controller whose bass
    // configuration is known.
    if (bassKnown && !speaker.IsSubwoofer())
        attributes["large"] = Bool(IsLarge(speaker));
    attributes["pos"] = SpeakerPositionNames[speaker.GetPosition()];
    attributes["style"] = Bool(type->IsVariant());
    attributes["type"] = speaker.GetDefaultName();
    Util::XHTML::Element element(writer, "speaker", std::move(attributes));
}

// The type an element names, or the position's default one.
const CSpeakerType* TypeOf(const Util::XMLElement& element, int position, bool variant)
{
    if (const CSpeakerType* type = CSpeakerType::Find(TextAttribute(element, "type").c_str(), variant))
        return type;
    // Reached only when no type has the name. A missing "dsp" counts as true, so only an element
    // that says otherwise asks for a default without it; WriteSpeaker writes no such attribute.
    const bool dsp = !element.GetAttribute("dsp") || element.GetBoolAttribute("dsp");
    return CSpeakerType::GetDefaultSubwooferType(position, false, dsp);
}

// An angle as a document holds it: within one turn either way (the writer
// gives [0, 2 pi) with six digits, which may round up past 2 pi). Anything
// beyond is no place a loudspeaker was written at, and would move the
// controller's aspect that follows the angles.
constexpr double kTurn = 2 * std::numbers::pi;
// Six digits turn an angle just below a full turn, 6.283185, into 6.28319, about 0.000005 past 2
// pi; this margin lets it be read back.
constexpr double kRounding = 1e-5;
constexpr NumberRange<double> kWrittenAngles{-kTurn - kRounding, kTurn + kRounding};

bool AgreeIn(const CSpeakerType* a, const CSpeakerType* b, std::uint32_t flag)
{
    // True also when both types lack the flag: what counts is that they do not differ.
    return a->HasFlag(flag) == b->HasFlag(flag);
}

void TakeType(CSpeaker& speaker, const CSpeakerType* type, bool highRes)
{
    speaker.SetName(type->GetCode());
    // On a type that is not upgradable the stored value is dropped and the loudspeaker's own
    // setting stays untouched.
    if (type->HasFlag(SpeakerTypeFlags::HighResUpgradable))
        speaker.SetHighResCapable(highRes);
}

}  // namespace

void WriteSpeakers(Util::XHTML::Writer& writer, DocumentIds& ids)
{
    const CProduct* controller = GetFirstProduct();
    const bool bassKnown = controller && (controller->IsTavin() || controller->IsHovanFamily());
    // Main loudspeakers come first in position order, then the subwoofers; a position with nothing
    // placed yields null and is passed over.
    for (int column = 0; column < 2; ++column)
        for (int position = 0; position < kSpeakerPositionCount; ++position)
            if (const CSpeaker* speaker =
                    column == 0 ? CSpeaker::GetSpeakerAt(position) : CSpeaker::GetSubwooferAt(position))
                WriteSpeaker(writer, ids, *speaker, bassKnown);
}

CProduct* FindPlacedSpeaker(const Util::XMLElement& element)
{
    const int position = ParseSpeakerPosition(TextAttribute(element, "pos"));
    // The type serves only to choose between the two loudspeakers a position can hold, so the
    // element's "style" is not consulted. With no type found, the main loudspeaker is meant.
    const CSpeakerType* type = TypeOf(element, position, false);
    return type && type->IsSubwoofer() ? CSpeaker::GetSubwooferAt(position) : CSpeaker::GetSpeakerAt(position);
}

CProduct* CConfigDoc::ReadSpeakerElement(const Util::XMLElement& element)
{
    const Util::String typeName = TextAttribute(element, "type");
    const Util::String place = TextAttribute(element, "pos");
    if (place.empty()) {
        ReportUnread(Util::String::Format("\"pos\" attribute missing for product %s", typeName.c_str()));
        return nullptr;
    }
    const int position = ParseSpeakerPosition(place);
    const bool variant = TextAttribute(element, "style") == "true";
    const CSpeakerType* type = TypeOf(element, position, variant);
    const Util::String angleText = TextAttribute(element, "angle");
    if (angleText.empty()) {
        ReportUnread(Util::String::Format("\"angle\" attribute missing for product %s", typeName.c_str()));
        return nullptr;
    }
    // Place and angle are checked before InsertSpeaker runs, so an element refused for either
    // leaves no half-read loudspeaker in the system.
    const std::optional<double> angle = ReadRealAttribute(element, "angle", kWrittenAngles);
    if (!angle) {
        ReportUnread(Util::String::Format("Illegal \"angle\" attribute for product %s", typeName.c_str()));
        return nullptr;
    }
    const bool highRes = element.GetBoolAttribute("S9624");

    CSpeaker* speaker = nullptr;
    {
        // Whatever InsertSpeaker reports goes to the null stream until this block ends; a failure
        // is told once, below, with the name and place from the document.
        Util::PushCurrentStream quiet(Util::GetNullStream());
        speaker = InsertSpeaker(type, position, false, false);
    }
    if (!speaker) {
        ReportUnread(Util::String::Format("Loudspeaker %s at \"%s\" cannot be placed", typeName.c_str(), place.c_str()));
        return nullptr;
    }
    // Neither the name nor the position gave a type. The steps below dereference it, so the
    // loudspeaker is returned as it was inserted.
    if (!type)
        return speaker;
    const CSpeakerType* inserted = speaker->GetSpeakerType();
    const bool height = position == CSpeakerType::LeftHeight || position == CSpeakerType::RightHeight;
    // InsertSpeaker may have chosen another type than the one asked for. The document's type
    // replaces it only if both agree in flag 0x8 and, for an analogue loudspeaker, a subwoofer or
    // a height position, in flag 0x2 too. Types differing only in 0x2 can thus be exchanged on a
    // digital FrontLeft but not on LeftHeight.
    const bool applies = AgreeIn(inserted, type, 0x8) &&
                         ((speaker->IsLoudspeaker() && !speaker->IsAnalogue() && !height) || AgreeIn(inserted, type, 0x2));
    // The type the file names, or the place's own when this program does not know it.
    if (!CSpeakerType::Find(typeName.c_str(), variant) || (!applies && inserted != type))
        ReportUnread(Util::String::Format("Loudspeaker %s at \"%s\": read as %s", typeName.c_str(), place.c_str(),
                                          (applies ? type : inserted)->GetCode()));
    if (applies) {
        if (inserted != type)
            ChangeSpeakerType(speaker, type);
        TakeType(*speaker, type, highRes);
    }
    // The angle is taken even when the type was refused, since it belongs to the place.
    speaker->SetAngle(*angle);
    // An element without "master" changes nothing here, so the choice of an earlier element
    // stands.
    if (element.GetBoolAttribute("master")) {
        GetSystemState().masterSpeaker = speaker;
        GetSystemState().masterSpeakerKnown = true;
    }
    // A pair is kept alike: the partner follows in type and high-resolution setting, but keeps its
    // own angle, which comes from its own element.
    if (CSpeaker* partner = speaker->GetPartner()) {
        if (applies && partner->GetSpeakerType() != type)
            ChangeSpeakerType(partner, type);
        if (applies)
            TakeType(*partner, partner->GetSpeakerType(), highRes);
        else if (partner->GetSpeakerType()->HasFlag(SpeakerTypeFlags::HighResUpgradable))
            partner->SetHighResCapable(highRes);
    }
    return speaker;
}
