/*
 * Works out which types may stand at a loudspeaker's position by asking the insertion rule as if
 * the place were free. To do so it takes the loudspeaker and its partner out of the shared
 * position table and unwires them, tests each catalogue row, and lets a guard restore places and
 * links. The type to select is looked up after that, among the rows that passed.
 */
#include "ui/editors/SpeakerTypeChoices.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "foundation/Stream.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerInsertionRules.h"
#include "model/system/SpeakerType.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::uint32_t kHiddenSpeakerRow = 0x100000;
constexpr std::uint32_t kVariantRow = 0x400000;

// Takes loudspeakers out of the position table, and their links, for the
// life of the guard: however the guarded step ends, each goes back to its
// place and every link it had is made again.
class TakenOut {
public:
    TakenOut() = default;
    // A copy would hold the same places and links and restore them a second time.
    TakenOut(const TakenOut&) = delete;
    TakenOut& operator=(const TakenOut&) = delete;
    ~TakenOut()
    {
        // Places are filled again before links are made. The test for an existing link passes over
        // those that Unwire kept and those recorded from both ends.
        for (auto it = places.rbegin(); it != places.rend(); ++it)
            *it->slot = it->speaker;
        for (const auto& [connector, peer] : links)
            if (!connector->IsConnectedTo(peer))
                connector->Connect(peer, false);
    }
    void Take(CSpeaker* speaker)
    {
        if (!speaker)
            return;
        // Links are copied as they stand now, so Take must come before the loudspeaker is unwired.
        // They are recorded even if the table slot turns out to hold something else.
        for (CConnection* connector : speaker->GetConnections())
            for (CConnection* peer : connector->GetConnections())
                links.emplace_back(connector, peer);
        CProduct*& slot = SpeakerTable()[static_cast<std::size_t>(speaker->GetPosition())][speaker->IsSubwoofer() ? 1 : 0];
        if (slot != speaker)
            return;
        // The slot's address is kept, so the table must not move its storage while the guard
        // lives.
        places.push_back({&slot, speaker});
        slot = nullptr;
    }

private:
    struct Place {
        CProduct** slot;
        CProduct* speaker;
    };
    std::vector<Place> places;
    std::vector<std::pair<CConnection*, CConnection*>> links;
};

// A centre loudspeaker of a DSP type keeps the link from a Dravik amplifier's
// "DO" output; the digital subwoofer row counts as such a type.
bool KeepsDravikLink(const CSpeaker& speaker)
{
    if (speaker.IsSubwoofer() ||
        (speaker.GetPosition() != CSpeakerType::FrontCentre && speaker.GetPosition() != CSpeakerType::RearCentre))
        return false;
    const CSpeakerType* type = speaker.GetSpeakerType();
    const CSpeakerType* subwoofer = SpeakerRoles::DigitalSubwoofer();
    return (type && type->IsDSP()) || (subwoofer && speaker.GetDisplayName() == subwoofer->GetCode());
}

void Unwire(CSpeaker& speaker)
{
    if (!KeepsDravikLink(speaker)) {
        speaker.GetConnections().DisconnectAll();
        return;
    }
    for (CConnection* connection : speaker.GetConnections()) {
        if (!connection->IsConnected())
            continue;
        // Only the first peer is looked at: if it belongs to a Dravik, the whole "DO" connector
        // keeps its links.
        const CConnection* peer = connection->GetFirstPeer();
        const CProduct* far = peer ? peer->GetProduct() : nullptr;
        if (connection->GetName() == "DO" && far && far->IsDravik())
            continue;
        connection->Disconnect();
    }
}

}  // namespace

SpeakerTypeChoices ListSpeakerTypeChoices(CSpeaker& speaker, const SpeakerInsertRule& rule)
{
    // An empty rule falls back to CanInsertSpeaker. The conditional yields a temporary, which this
    // reference keeps alive to the end of the function.
    const SpeakerInsertRule& allows = rule ? rule : SpeakerInsertRule(CanInsertSpeaker);
    SpeakerTypeChoices choices;
    const CSpeakerType* own = speaker.GetSpeakerType();
    const int position = speaker.GetPosition();
    // The partner is fetched while the loudspeaker still has its place and its links.
    CSpeaker* partner = speaker.GetPartner();
    {
        // The inner block ends the guard's life, so everything is back in place before the
        // selection is worked out and the caller goes on.
        TakenOut out;
        out.Take(&speaker);
        Unwire(speaker);
        out.Take(partner);
        if (partner)
            partner->GetConnections().DisconnectAll();
        const bool subwoofer = own && own->IsSubwoofer();
        for (const CSpeakerType* row : SpeakerTypes()) {
            // The catalogue's closing row has no code and is no loudspeaker.
            if (!row || (row->GetFlags2() & kVariantRow) != 0 || CProductType::GetName(row).empty())
                continue;
            if (row->HasFlag(kHiddenSpeakerRow) && !CProductType::IsDeveloperMode())
                continue;
            // The loudspeaker's own type skips the rule and the subwoofer test, so a type already
            // in place stays on offer even where it could not be inserted now. The row filters
            // above still apply to it.
            if (row != own) {
                if (row->IsSubwoofer() != subwoofer)
                    continue;
                // Set to null for each row, since a rule may refuse without giving a reason; the
                // trace then prints an empty one.
                const char* refusal = nullptr;
                if (!allows(position, row, &refusal)) {
                    Util::GetTraceStream().Printf("Omitting %s : %s\n", CProductType::GetName(row).c_str(),
                                                  refusal ? refusal : "");
                    continue;
                }
            }
            choices.types.push_back(row);
        }
    }
    // Variant rows were left out of the list above, so a variant is shown as the type found under
    // its code.
    const CSpeakerType* shown = own;
    if (own && own->IsVariant())
        shown = CSpeakerType::Find(own->GetCode(), false);
    const auto found = std::find(choices.types.begin(), choices.types.end(), shown);
    // If the type is not among the choices the index is 0, also when there are no choices at all,
    // so callers must check for an empty list. With three choices and a match on the last, it is
    // 2.
    choices.selected = found == choices.types.end() ? 0 : static_cast<int>(found - choices.types.begin());
    return choices;
}
