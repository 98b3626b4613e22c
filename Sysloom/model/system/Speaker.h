#pragma once

// A placed loudspeaker or subwoofer: a product at one of the ten listening
// positions, registered in the system's loudspeaker table from construction
// until its teardown. The layout questions of the model are answered from that
// table through the lookups here; a place holding any other product reads as
// empty.

#include "foundation/Vector.h"
#include "model/products/Product.h"
#include "model/system/SpeakerType.h"

#include <array>
#include <functional>

class CItem;
class CEnumItem;

class CSpeaker : public CProduct {
public:
    // The one way loudspeakers are made: registers the new loudspeaker at its
    // place. Null, and nothing made, when the position is outside 0..9 or the
    // place of the type's column is taken, so a place never holds two.
    static CSpeaker* CreateAt(const CSpeakerType* type, int position);

    // The main loudspeaker or the subwoofer at a position; null when the place
    // is empty or the position is outside 0..9.
    static CSpeaker* GetSpeakerAt(int position);
    static CSpeaker* GetSubwooferAt(int position);

    const CSpeakerType* GetSpeakerType() const { return static_cast<const CSpeakerType*>(GetProductType()); }
    CSpeakerType::SpeakerPosition GetPosition() const { return position; }

    // Radians, in [0, 2pi) after one correction of a negative value.
    double GetAngle() const;
    void SetAngle(double value);
    bool IsHighResCapable() const { return highResCapable; }

    bool IsSubwoofer() const { return HasTypeFlag(SpeakerTypeFlags::Subwoofer); }
    bool IsLoudspeaker() const { return !IsSubwoofer(); }
    // Main loudspeakers only; subwoofers answer false.
    bool IsCentre() const { return IsMainAt(CSpeakerType::FrontCentre, CSpeakerType::RearCentre); }
    bool IsSide() const { return IsMainAt(CSpeakerType::SideLeft, CSpeakerType::SideRight); }
    bool IsRear() const { return IsMainAt(CSpeakerType::RearLeft, CSpeakerType::RearRight); }
    bool IsSurround() const { return IsSide() || IsRear(); }
    bool IsRightSide() const
    {
        return IsMainAt(CSpeakerType::FrontRight, CSpeakerType::SideRight) ||
               IsMainAt(CSpeakerType::RearRight, CSpeakerType::RightHeight);
    }
    bool IsAnalogue() const { return HasTypeFlag(SpeakerTypeFlags::Analogue); }
    // Driven through an amplifier.
    bool TypeHasFlag100() const { return HasTypeFlag(SpeakerTypeFlags::AmplifierDriven); }

    // Some linked input of a digital-audio kind.
    bool HasDigitalInputConnected() const;
    bool HasDigitalLink() const { return HasDigitalInputConnected(); }
    bool HasTessaroInputConnected() const;
    bool IsDigitallyFedLoudspeaker() const { return IsLoudspeaker() && HasDigitalInputConnected(); }

    // The loudspeaker of the same column at the mirror position.
    CSpeaker* GetPartner() const;
    // The partner; at the front centre the other column's loudspeaker there
    // when that one is a DSP type.
    CSpeaker* GetDigitalPartner() const;

    // Whether the bass of this loudspeaker's group is redirected in the bass
    // configuration of the speaker layout (0..2).
    bool IsSmallForOutput(int layout) const;
    bool IsEnabledForOutput(int layout) const;
    // A subwoofer, or small in some speaker layout, and not digitally driven:
    // only then has its "Size" setting a meaning.
    bool NeedsCrossover() const;

    // The insertable loudspeaker types, sorted by name (a copy).
    static Util::Vector<CProductType*> GetSpeakerTypes();

    // --- layout geometry and the controller's output folder ---
    // The controller's output folder of this loudspeaker; null when none.
    CItem* GetOutputItem() const;
    // The loudspeaker whose output folder that is: main loudspeakers first,
    // then subwoofers, the last match winning; null when none.
    static CSpeaker* GetSpeakerFedBy(const CItem* folder);
    void ApplyDefaults(bool full, bool ignored) override;
    bool OnInsert() override;
    // Wires the new loudspeaker and fixes what depends on it; always true.
    bool OnInserted(int key, Util::String legend) override;
    int GetDistance() const;
    int GetMinimumDistance() const;
    int GetMaximumDistance() const;
    // Clamps and stores the distance and this loudspeaker's delay; the delay
    // item, or null when there is none.
    CItem* SetDistance(int distance);
    // The stored distance again through the limits, with the delay it gives:
    // a distance within them keeps its exact value, also one a controller
    // that counts in steps holds between two of them.
    void StoreDistanceAgain();
    void ApplyDefaultDistance();
    static int GetLayoutAspectIndex();
    static void SetMasterSpeaker(CSpeaker* speaker);
    static CSpeaker* GetMasterSpeaker();
    // The loudspeaker that would be master when none was chosen: the first
    // digital one in the search order, else the first digital subwoofer.
    static CSpeaker* FindFirstMasterCandidate();
    // Where this main loudspeaker's bass goes in the speaker layout.
    CSpeaker* GetBassDestination(int layout, bool direct) const;
    // After a loudspeaker of the place was inserted, changed or removed.
    static void UpdateBassConfig(int position, bool subwoofer);

    // --- removal and the links a loudspeaker needs ---
    // With a text, a refusal's sentence is stored in it.
    bool CanRemove(Util::String* message) const;
    // Whether the feed path to the controller carries high-resolution audio
    // (callers pass depth 0).
    bool IsConnectedToController(int depth) const;
    bool CanBeWired(bool digital, Util::String* message) const;

    // --- wiring and the controller's loudspeaker settings ---
    // Whether the digitally fed loudspeakers form more groups than the slave
    // patch boxes and cards have comms ports for.
    static bool NeedsMoreSpeakerCommsPorts();
    // Creates and deletes loudspeakers to match the controller's settings.
    static void CreateSpeakersFromController(CProduct* controller);
    // Sets the high-resolution flag, the mirror partner's with it, and writes
    // the controller's maximum audio rates when it changed.
    void SetHighResCapable(bool on);

protected:
    CSpeaker(const CSpeakerType* type, CSpeakerType::SpeakerPosition position);
    // Before deletion: leaves the master cache and the place, then takes the
    // mirror partner with it.
    void TearDown() override;

private:
    // Writes this loudspeaker's delay from the distances stored; the delay
    // item, or null when there is none.
    CItem* WriteDelay();
    friend class SpeakerTypeChange;
    friend class SpeakerInsertedSteps;

    bool IsMainAt(int a, int b) const { return !IsSubwoofer() && (position == a || position == b); }
    bool IsRegistered() const;

    double angle = 0.0;
    bool highResCapable = false;
    CSpeakerType::SpeakerPosition position;
};

// Occupied places of the loudspeaker table, both columns.
int CountSpeakers();
// Occupied places of the subwoofer column.
int CountSubwoofers();
// Occupied places whose loudspeaker passes the test (a member such as
// &CSpeaker::IsSide will do).
int CountSpeakersWhere(const std::function<bool(const CSpeaker&)>& test);
// Every placed loudspeaker, main column in position order, then subwoofers.
void ForEachSpeaker(const std::function<void(CSpeaker&)>& visit);
// Some placed loudspeaker is small in the speaker layout (0..2).
bool AnySpeakerSmallForOutput(int layout);
// Some main loudspeaker stands at a rear (or side) left or right position.
bool HasRearSpeakers();
bool HasSideSpeakers();
// Exactly four main surround loudspeakers: side and rear, left and right.
bool HasFourSurroundSpeakers();
// The first placed loudspeaker, main column first, that the controller's
// output channel feeds; null when none.
CSpeaker* FindSpeakerForOutputChannel(int channel);

// The controller keeps a master loudspeaker selection.
bool SupportsMasterSpeaker(const CProduct* controller);
// Some non-comms input of the product is linked.
bool HasConnectedNonCommsInput(const CProduct* product);
int CompareSpeakerTypeNames(const CProductType* a, const CProductType* b);

// The insertable loudspeaker types, kept by the insertion rules: all of them
// sorted by name, and per position in catalogue order.
Util::Vector<CProductType*>& InsertableSpeakerTypes();
Util::Vector<CProductType*>& InsertableSpeakerTypesAt(int position);

// --- layout geometry ---
// Room aspect ratios, depth over width, by aspect index.
inline constexpr double LayoutAspectRatios[5] = {0.5, 5.0 / 7.0, 1.0, 7.0 / 5.0, 2.0};
// Bends the front and rear pairs' angles until the layout has the aspect
// index; reports the outcome as a warning.
void FitSpeakerAnglesToAspect(int targetIndex);
// A Falvo controller's output group choice of a place; null when none.
CItem* GetFalvoOutputGroupItem(int position, bool subwoofer);

// --- inserting, changing and removing ---
// Makes a loudspeaker (with its mirror partner when asked) and inserts it;
// ask puts the variant question and runs the insertion steps. Null when
// refused.
CSpeaker* InsertSpeaker(const CSpeakerType* type, int position, bool mirror, bool ask);
// Gives the loudspeaker (and its mirror partner) another type of its column.
CConnections& ChangeSpeakerType(CSpeaker* speaker, const CSpeakerType* type);
bool CanWireAllSpeakers(bool digital, Util::String* message);
// Feeds a digital subwoofer from the front loudspeakers over Tessaro where the
// controller allows it; false when the rule does not apply.
bool LinkDigitalSubwoofer(CSpeaker* subwoofer, CSpeaker* other);
void OfferSlavePatch();
// Clears the automatic-wiring mark unless the document is updating itself.
void ResetAutoWiringDone();
using SpeakerRecord = std::array<CSpeaker*, kSpeakerPositionCount>;
// Keeps or makes the loudspeaker the controller's output settings call for at
// the place, recording it and its partner; the loudspeaker there or null.
CSpeaker* EnsureSpeakerForOutput(int position, bool subwoofer, SpeakerRecord& record);
void EnsureSubwoofersForBassConfig(SpeakerRecord& subwoofers);
CSpeaker* EnsureFalvoSpeaker(int position, bool subwoofer, SpeakerRecord& record);
