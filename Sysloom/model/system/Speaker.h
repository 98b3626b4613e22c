#pragma once

// A placed loudspeaker or subwoofer: a product at one of the ten listening
// positions, registered in the system's loudspeaker table from construction
// until its teardown. The layout questions of the model are answered from that
// table through the lookups here; a place holding any other product reads as
// empty.

#include "model/products/Product.h"
#include "model/system/SpeakerType.h"

#include <functional>

class CSpeaker : public CProduct {
public:
    // Registers the loudspeaker at its place; an occupied place or a position
    // outside 0..9 is a caller's fault: the loudspeaker is then not registered.
    CSpeaker(const CSpeakerType* type, CSpeakerType::SpeakerPosition position);

    // The main loudspeaker or the subwoofer at a position; null when the place
    // is empty or the position is outside 0..9.
    static CSpeaker* GetSpeakerAt(int position);
    static CSpeaker* GetSubwooferAt(int position);

    const CSpeakerType* GetSpeakerType() const { return static_cast<const CSpeakerType*>(GetProductType()); }
    CSpeakerType::SpeakerPosition GetPosition() const { return position; }

    bool IsSubwoofer() const { return HasTypeFlag(0x1); }
    bool IsLoudspeaker() const { return !IsSubwoofer(); }
    // Main loudspeakers only; subwoofers answer false.
    bool IsCentre() const { return IsMainAt(CSpeakerType::FrontCentre, CSpeakerType::RearCentre); }
    bool IsSide() const { return IsMainAt(CSpeakerType::SideLeft, CSpeakerType::SideRight); }
    bool IsRear() const { return IsMainAt(CSpeakerType::RearLeft, CSpeakerType::RearRight); }
    bool IsSurround() const { return IsSide() || IsRear(); }

protected:
    void TearDown() override;

private:
    bool IsMainAt(int a, int b) const { return !IsSubwoofer() && (position == a || position == b); }
    bool IsRegistered() const;

    CSpeakerType::SpeakerPosition position;
};

// Occupied places of the loudspeaker table, both columns.
int CountSpeakers();
// Occupied places whose loudspeaker passes the test (a member such as
// &CSpeaker::IsSide will do).
int CountSpeakersWhere(const std::function<bool(const CSpeaker&)>& test);
// Exactly four main surround loudspeakers: side and rear, left and right.
bool HasFourSurroundSpeakers();
