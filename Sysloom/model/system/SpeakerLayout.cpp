// Where the placed loudspeakers stand: the controller's output folder of each,
// distances, delays and limits, the room's aspect from the angles, the master
// loudspeaker, where a small loudspeaker's bass goes, and the controller's
// bass configurations following the loudspeakers present.

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/items/EnumItemType.h"
#include "model/items/FolderItem.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/ModelApplication.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// The Falvo stores distances six times larger than every other controller.
constexpr int kFalvoDistanceScale = 6;
// Positions 1, 2, 3 and 9 are missing, so FindFirstMasterCandidate does not find a loudspeaker
// there; GetMasterSpeaker can still return one at 1, 2 or 3 that the controller's setting names.
constexpr int kMasterSpeakerSearchOrder[] = {0, 7, 5, 6, 4, 8};
// Per position, the places whose loudspeaker may take the bass, in order.
constexpr std::array<std::array<int, 4>, kSpeakerPositionCount> kBassDestinationCandidates = {{
    {0, 7, 6, 5},
    {2, 0, 3, -1},
    {3, 4, 1, 0},
    {2, 4, 1, 0},
    {-1, -1, -1, -1},
    {6, 4, 7, 0},
    {5, 4, 7, 0},
    {6, 0, 5, -1},
    {-1, -1, -1, -1},
    {-1, -1, -1, -1},
}};
constexpr const char* kLayoutOutputItems[CBassConfig::kLayoutCount] = {"Music output", "Logic output", "5.1 output"};
// The master selection's texts by position; empty where none can be named.
constexpr const char* kMasterSelectionTexts[kSpeakerPositionCount] = {
    "Centre", "Right", "Side Right", "Rear Right", "", "Rear Left", "Side Left", "Left", "", ""};

// A first product without a root item counts as no controller, so callers that get a pointer may
// use GetRootItem() without testing it.
CProduct* Controller()
{
    CProduct* controller = GetFirstProduct();
    return controller && controller->GetRootItem() ? controller : nullptr;
}

// This class test governs the distance scale, the limits and the group items. Output folders are
// chosen by IsFalvoFamily instead, so the two tests are not interchangeable.
bool IsFalvoController(const CProduct* controller)
{
    return controller && controller->IsOfClass(ProductClass::Falvo);
}

bool UsesBassConfigs(const CProduct* controller)
{
    return controller && (controller->IsHovanFamily() || controller->IsTavin());
}

CItem* OutputsFolder(const CProduct* controller)
{
    CItem* outputs = controller ? controller->GetRootItem()->Find("Outputs") : nullptr;
    return outputs && outputs->IsFolder() ? outputs : nullptr;
}

CItem* Child(CItem* folder, const char* name)
{
    return folder ? folder->Find(name) : nullptr;
}

void SetIfPresent(CItem* folder, const char* name, int value)
{
    if (CItem* item = Child(folder, name))
        item->SetValue(value);
}

bool TypeBeginsWith(const CSpeaker& speaker, const CSpeakerType* row)
{
    // The row's whole code is the prefix: a row "AB" also matches a type "AB2", but not a type
    // "A". A missing row matches nothing.
    return row && std::strncmp(speaker.GetSpeakerType()->GetCode(), row->GetCode(), std::strlen(row->GetCode())) == 0;
}

// The value of the filter item: the passive rows that need it, recognised by
// type so that a renamed loudspeaker keeps it.
int PeakyHighPassOf(const CSpeaker& speaker)
{
    if (TypeBeginsWith(speaker, SpeakerRoles::FirstPassiveModule()) ||
        TypeBeginsWith(speaker, SpeakerRoles::YorrinSubwoofer()))
        return 1;
    if (TypeBeginsWith(speaker, SpeakerRoles::SecondPassiveModule()) ||
        TypeBeginsWith(speaker, SpeakerRoles::ThirdPassiveModule()))
        return 2;
    return 0;
}

int OutputCode(const CSpeaker& speaker, int layout)
{
    // The tables differ at 0 and 4. A rear centre subwoofer gets 6, the code of a rear left main,
    // where a main there gets 9. The first entry of kSub is not reached, because front centre
    // subwoofers leave through the switch below.
    static constexpr int kMain[kSpeakerPositionCount] = {3, 2, 5, 7, 9, 6, 4, 1, 12, 13};
    static constexpr int kSub[kSpeakerPositionCount] = {0, 2, 5, 7, 6, 6, 4, 1, 12, 13};
    if (!speaker.IsEnabledForOutput(layout))
        return 0;
    const int position = speaker.GetPosition();
    if (!speaker.IsSubwoofer())
        return kMain[position];
    if (position != CSpeakerType::FrontCentre)
        return kSub[position];
    // The feed picks the code a front main would have: feed 1 gives 2 as at front right, feed 2
    // gives 3 as at front centre, feed 3 gives 1 as at front left. Another feed gives 0, as for a
    // disabled loudspeaker.
    switch (CBassConfig::Get(layout).GetSubwooferFeed()) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 1;
    default:
        return 0;
    }
}

// The group mode of a layout that decides a small analogue loudspeaker's
// size; -1 where no group mode applies.
int GroupMode(const CBassConfig& config, int position)
{
    if (position == CSpeakerType::FrontCentre)
        return config.GetCentreMode();
    if (position == CSpeakerType::FrontLeft || position == CSpeakerType::FrontRight)
        return config.GetFrontMode();
    return -1;
}

int RawDistance(const CSpeaker& speaker)
{
    CItem* distance = Child(speaker.GetOutputItem(), "Distance");
    return distance ? distance->GetValue() : 0;
}

Util::String AspectChoiceName(int index)
{
    if (const auto* type = dynamic_cast<const CEnumItemType*>(CItemType::Find("Aspect ratio")))
        for (const auto& [name, value] : type->GetChoices())
            if (value == index)
                return name;
    // A definition file without the type: the ratio itself.
    return index >= 0 && index < 5 ? Util::String::Format("%.2f", LayoutAspectRatios[index]) : Util::String();
}

double Normalised(double angle)
{
    // Adds at most one turn, so it suits angles down to minus 2 pi: -0.1 becomes about 6.18.
    // Angles of 2 pi or more pass unchanged.
    return angle < 0 ? angle + 2 * kPi : angle;
}

// The folder of the controller's outputs folder that feeds the loudspeaker:
// always one of that folder's own.
CItem* OutputItemIn(CItem& outputs, bool falvoController, const CSpeaker& speaker)
{
    const int position = speaker.GetPosition();
    // Other controllers find the folder by channel index; the Falvo family has named ones for the
    // fronts, the rears and the subwoofer. Sides, rear centre and heights get null there, and the
    // distance and delay setters then write nothing.
    if (!falvoController)
        return outputs.GetFolder(GetOutputChannelIndex(position, speaker.IsSubwoofer()));
    switch (position) {
    case CSpeakerType::FrontCentre:
        return outputs.Find(speaker.IsSubwoofer() ? "Sub" : "Center");
    case CSpeakerType::FrontRight:
        return outputs.Find("Right");
    case CSpeakerType::RearRight:
        return outputs.Find("Rear right");
    case CSpeakerType::RearLeft:
        return outputs.Find("Rear left");
    case CSpeakerType::FrontLeft:
        return outputs.Find("Left");
    default:
        return nullptr;
    }
}

}  // namespace

CItem* CSpeaker::GetOutputItem() const
{
    const CProduct* controller = Controller();
    CItem* outputs = OutputsFolder(controller);
    return outputs ? OutputItemIn(*outputs, controller->IsFalvoFamily(), *this) : nullptr;
}

CSpeaker* CSpeaker::GetSpeakerFedBy(const CItem* folder)
{
    const CProduct* controller = Controller();
    CItem* outputs = OutputsFolder(controller);
    if (!folder || !outputs || folder->GetParent() != outputs)
        return nullptr;
    const bool falvoController = controller->IsFalvoFamily();
    // Without the Falvo's named outputs, a loudspeaker's folder is the
    // outputs folder's folder at its channel: the folder's channel is counted once.
    int channel = 0;
    CItem* child = outputs->GetFirstChild();
    // Items that are not folders do not advance the channel: in the sequence folder, plain item,
    // folder, the last one is channel 1.
    for (; child && child != folder; child = child->GetNextSibling())
        channel += child->AsFolder() != nullptr;
    const bool isChannel = child && child->AsFolder();
    const auto feeds = [&](const CSpeaker& speaker) {
        if (falvoController)
            return OutputItemIn(*outputs, true, speaker) == folder;
        return isChannel && GetOutputChannelIndex(speaker.GetPosition(), speaker.IsSubwoofer()) == channel;
    };
    CSpeaker* found = nullptr;
    // A later match overwrites an earlier one, and subwoofers are tried after mains, so a
    // subwoofer wins if it shares a folder with a main.
    for (auto* lookup : {&CSpeaker::GetSpeakerAt, &CSpeaker::GetSubwooferAt})
        for (int position = 0; position < kSpeakerPositionCount; ++position)
            if (CSpeaker* speaker = lookup(position); speaker && feeds(*speaker))
                found = speaker;
    return found;
}

void CSpeaker::ApplyDefaults(bool full, bool /*ignored*/)
{
    CItem::CPushForceValid forceValid;
    CItem* folder = GetOutputItem();
    if (folder && full) {
        SetIfPresent(folder, "Sub", IsSubwoofer() ? 1 : 0);
        SetIfPresent(folder, "Output type", HasDigitalInputConnected() ? 3 : 1);
        SetIfPresent(folder, "PeakyHighPass", PeakyHighPassOf(*this));
    }
    if (!UsesBassConfigs(Controller()))
        return;
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout) {
        const CBassConfig& config = CBassConfig::Get(layout);
        config.WriteToProduct();
        if (!folder)
            continue;
        // An analogue main that is not full range gets size 8 when its front or centre group is
        // set to large. Sides, rears and heights have no group mode and are left alone.
        if (IsLoudspeaker() && IsAnalogue() && !HasTypeFlag(SpeakerTypeFlags::FullRange) && GroupMode(config, position) == CBassConfig::Large)
            SetIfPresent(folder, "Size", 8);
        if (full)
            SetIfPresent(folder, kLayoutOutputItems[layout], OutputCode(*this, layout));
    }
}

bool CSpeaker::OnInsert()
{
    angle = DefaultSpeakerAngles[position];
    if (CItem* folder = GetOutputItem())
        if (COptionalFolderItem* optional = folder->AsOptionalFolder())
            optional->SetPresent(true);
    return CProduct::OnInsert();
}

int CSpeaker::GetDistance() const
{
    const int raw = RawDistance(*this);
    // Integer division drops the remainder: raw 156 and raw 157 both read as 26.
    return IsFalvoController(Controller()) ? raw / kFalvoDistanceScale : raw;
}

int CSpeaker::GetMinimumDistance() const
{
    if (IsFalvoController(Controller()))
        return 0;
    int limit = 0;
    // Each other loudspeaker pulls the minimum up to 40 below its own distance, or 63 below when
    // this one is a surround. One at 80 gives 40, or 17 for a surround. The largest result wins,
    // and it does not fall below 0.
    ForEachSpeaker([&](CSpeaker& other) {
        if (&other != this)
            limit = std::max(limit, other.GetDistance() - 40 - (IsSurround() ? 23 : 0));
    });
    return IsDigitallyFedLoudspeaker() ? std::max(0, limit - 6) : limit;
}

int CSpeaker::GetMaximumDistance() const
{
    if (IsFalvoController(Controller()))
        return 200;
    int limit = 200;
    // The extra 23 and 6 depend on the other loudspeaker here, not on this one. Another at 30
    // allows 70, or 99 if it is a digitally fed surround; a digital feed of this one then takes 6
    // off. With no neighbours the limit is 200, or 194 with a digital feed.
    ForEachSpeaker([&](CSpeaker& other) {
        if (&other != this)
            limit = std::min(limit, other.GetDistance() + (other.IsDigitallyFedLoudspeaker() ? 6 : 0) + 40 +
                                        (other.IsSurround() ? 23 : 0));
    });
    return IsDigitallyFedLoudspeaker() ? std::max(0, limit - 6) : limit;
}

CItem* CSpeaker::SetDistance(int distance)
{
    const int minimum = GetMinimumDistance();
    const int maximum = GetMaximumDistance();
    // A value outside the limits fails the check and is then clamped. The upper limit is applied
    // last, so it wins if the minimum lies above it.
    Util::Check(distance >= minimum && distance <= maximum);
    distance = std::min(std::max(distance, minimum), maximum);
    CItem* folder = GetOutputItem();
    CItem* item = Child(folder, "Distance");
    if (!item)
        return nullptr;
    // A Falvo stores 26 as 156. The delay is computed from stored distances, so it is written
    // afterwards; the result is null when there is no delay item.
    item->SetValue(IsFalvoController(Controller()) ? distance * kFalvoDistanceScale : distance);
    return WriteDelay();
}

void CSpeaker::StoreDistanceAgain()
{
    // A distance within the limits is not written back, which keeps a raw value that is no
    // multiple of six: on a Falvo 157 reads as 26, and SetDistance would store 156.
    const int distance = GetDistance();
    if (distance >= GetMinimumDistance() && distance <= GetMaximumDistance())
        WriteDelay();
    else
        SetDistance(distance);
}

CItem* CSpeaker::WriteDelay()
{
    CItem* delay = Child(GetOutputItem(), "Delay");
    if (!delay)
        return nullptr;
    // The farthest loudspeaker gets 0 and nearer ones the difference: with raw distances 36 and 26
    // the nearer gets 10. This call writes the delay of this loudspeaker alone; the others keep
    // theirs until their own call.
    int farthest = 0;
    ForEachSpeaker([&](CSpeaker& speaker) {
        if (speaker.GetOutputItem())
            farthest = std::max(farthest, RawDistance(speaker));
    });
    // Raw values on both sides, so a scaled controller keeps one unit.
    SetDerivedValue(delay, farthest - RawDistance(*this), "The program sets this value from the loudspeakers' distances.");
    return delay;
}

void CSpeaker::ApplyDefaultDistance()
{
    if (!GetOutputItem())
        return;
    int value = 26;
    switch (position) {
    case CSpeakerType::FrontCentre:
        value = IsSubwoofer() ? 28 : 33;
        break;
    case CSpeakerType::FrontRight:
    case CSpeakerType::FrontLeft:
        value = IsSubwoofer() ? 30 : 36;
        break;
    case CSpeakerType::RearCentre:
        value = 20;
        break;
    case CSpeakerType::LeftHeight:
    case CSpeakerType::RightHeight:
        value = 16;
        break;
    default:
        break;
    }
    if (CountSpeakers() > 1)
        value = std::min(std::max(value, GetMinimumDistance()), GetMaximumDistance());
    const CProduct* controller = Controller();
    // Adding 0.5 before the cast rounds to the nearest whole number: 26 becomes 66 and 36 becomes
    // 91.
    if (GetModelApplication().UseMetricUnits() && controller && controller->IsFalvoFamily())
        value = static_cast<int>(value * 2.54 + 0.5);
    SetDistance(value);
    // The partner receives the distance read back after clamping, not the default itself.
    // SetOutputDefaults takes the partner out of the table when this must not happen.
    if (CSpeaker* partner = GetPartner())
        partner->SetDistance(GetDistance());
}

int CSpeaker::GetLayoutAspectIndex()
{
    double left = INT_MAX, right = INT_MIN, back = INT_MAX, front = INT_MIN;
    ForEachSpeaker([&](CSpeaker& speaker) {
        const double distance = speaker.GetDistance();
        const double x = distance * std::cos(speaker.angle);
        // The sine is negated so that front is the positive direction: an angle of 3 pi / 2 lies
        // straight ahead, pi / 2 behind, 0 to the right and pi to the left.
        const double y = -distance * std::sin(speaker.angle);
        left = std::min(left, x);
        right = std::max(right, x);
        back = std::min(back, y);
        front = std::max(front, y);
    });
    const double width = right - left;
    const double depth = front - back;
    // With no loudspeakers the start values leave a negative width; a single one, or several in
    // line along an axis, leave no extent. Such layouts get the middle index.
    if (!(width > 0) || !(depth > 0))
        return 2;
    const double ratio = depth / width;
    int best = 0;
    double bestMismatch = 0;
    for (int index = 0; index < 5; ++index) {
        const double target = LayoutAspectRatios[index];
        // The larger of the two quotients is at least 1 and treats both directions alike: half the
        // target and double the target each give 2. Ties keep the lower index.
        const double mismatch = std::max(ratio / target, target / ratio);
        if (index == 0 || mismatch < bestMismatch) {
            best = index;
            bestMismatch = mismatch;
        }
    }
    return best;
}

void FitSpeakerAnglesToAspect(int targetIndex)
{
    CSpeaker* frontLeft = CSpeaker::GetSpeakerAt(CSpeakerType::FrontLeft);
    CSpeaker* frontRight = CSpeaker::GetSpeakerAt(CSpeakerType::FrontRight);
    CSpeaker* rearLeft = CSpeaker::GetSpeakerAt(CSpeakerType::RearLeft);
    CSpeaker* rearRight = CSpeaker::GetSpeakerAt(CSpeakerType::RearRight);
    if (!frontLeft || !frontRight || !rearLeft || !rearRight)
        return;
    CSpeaker* const four[] = {frontLeft, frontRight, rearLeft, rearRight};
    // Per loudspeaker, the step that makes the layout deeper and its limit;
    // the step is reversed towards the wider limit.
    struct Bend {
        double deeperStep, deeperLimit, widerLimit;
    };
    // The rows follow the order of four. Steps are 0.1 radian: a front left at 4.0 goes to 4.1
    // when deepening and stops at 3 pi / 2, or to 3.9 when widening and stops at pi.
    static const Bend bends[] = {{0.1, 3 * kPi / 2, kPi}, {-0.1, 3 * kPi / 2, 2 * kPi}, {-0.1, kPi / 2, kPi},
                                 {0.1, kPi / 2, 0}};
    const Util::String couldNot = Util::String::Format(
        "Could not modifiy speaker angles to fit the Ambisonics aspect ratio (%s)", AspectChoiceName(targetIndex).c_str());
    bool modified = false;
    for (;;) {
        const int index = CSpeaker::GetLayoutAspectIndex();
        if (index == targetIndex) {
            if (modified)
                Util::ReportWarning(Util::String::Format("Speaker angles have been modified to fit the Ambisonics "
                                                         "aspect ratio (%s)",
                                                         AspectChoiceName(targetIndex).c_str())
                                        .c_str());
            return;
        }
        double before[4];
        bool changed = false;
        for (int i = 0; i < 4; ++i) {
            before[i] = Normalised(four[i]->GetAngle());
            // Takes the aspect ratios to rise with their index, so a smaller index means a layout
            // that is too shallow.
            const bool deeper = index < targetIndex;
            const double step = deeper ? bends[i].deeperStep : -bends[i].deeperStep;
            const double limit = deeper ? bends[i].deeperLimit : bends[i].widerLimit;
            const double moved = before[i] + step;
            const double bent = step > 0 ? std::min(moved, limit) : std::max(moved, limit);
            four[i]->SetAngle(Normalised(bent));
            changed = changed || Normalised(four[i]->GetAngle()) != before[i];
        }
        modified = true;
        // No angle moved because the four stand at their limits, so bending further cannot reach
        // the target. The angles stay as bent so far.
        if (!changed) {
            Util::ReportWarning(couldNot.c_str());
            return;
        }
    }
}

void CSpeaker::SetMasterSpeaker(CSpeaker* speaker)
{
    CProduct* controller = Controller();
    if (!speaker || !SupportsMasterSpeaker(controller))
        return;
    CItem* item = Child(controller->GetRootItem()->Find("Setup"), "Master speaker selection");
    // A missing item yields the empty text as well, so the one test below also guards the item
    // pointer. Rear centre and the heights have no text and leave the setting unchanged.
    const char* text = item ? kMasterSelectionTexts[speaker->position] : "";
    if (*text)
        item->SetText(text);
}

CSpeaker* CSpeaker::GetMasterSpeaker()
{
    SystemState& system = GetSystemState();
    CProduct* controller = Controller();
    // Three sources are tried in order: the controller's own setting, the loudspeaker remembered
    // in the system state, then a search. A setting that names an empty place or a loudspeaker
    // without DSP is passed over.
    if (SupportsMasterSpeaker(controller)) {
        if (CItem* item = Child(controller->GetRootItem()->Find("Setup"), "Master speaker selection")) {
            const Util::String text = item->GetText();
            for (int position = 0; position < kSpeakerPositionCount && text != "None"; ++position) {
                if (text != kMasterSelectionTexts[position] || !*kMasterSelectionTexts[position])
                    continue;
                CSpeaker* speaker = GetSpeakerAt(position);
                if (speaker && speaker->GetSpeakerType()->IsDSP()) {
                    system.masterSpeaker = speaker;
                    system.masterSpeakerKnown = true;
                    return speaker;
                }
            }
        }
    }
    if (auto* cached = dynamic_cast<CSpeaker*>(system.masterSpeaker))
        return cached;
    return FindFirstMasterCandidate();
}

CSpeaker* CSpeaker::FindFirstMasterCandidate()
{
    // A digital subwoofer is a fallback, held until the whole order has been tried: with one at 0
    // and a DSP main at 7, the main is returned.
    CSpeaker* digitalSubwoofer = nullptr;
    for (int position : kMasterSpeakerSearchOrder) {
        CSpeaker* speaker = GetSpeakerAt(position);
        if (speaker && speaker->GetSpeakerType()->IsDSP())
            return speaker;
        CSpeaker* subwoofer = GetSubwooferAt(position);
        if (!digitalSubwoofer && subwoofer && subwoofer->GetSpeakerType()->IsDigitalSubwoofer())
            digitalSubwoofer = subwoofer;
    }
    return digitalSubwoofer;
}

CSpeaker* CSpeaker::GetBassDestination(int layout, bool direct) const
{
    if (!Util::Check(!IsSubwoofer()))
        return nullptr;
    const CBassConfig& config = CBassConfig::Get(layout);
    direct = direct || layout == CBassConfig::Movie;
    const int feed = config.GetSubwooferFeed();
    const int option = config.GetSubwooferOption();
    CSpeaker* centreSubwoofer = GetSubwooferAt(CSpeakerType::FrontCentre);
    if (feed == 1 && option == 1 && direct)
        return centreSubwoofer;
    const bool surround = IsSurround();
    for (int candidate : kBassDestinationCandidates[position]) {
        if (candidate < 0)
            break;
        if (surround && !direct) {
            // The condition does not depend on the candidate, so when it is false each one is
            // skipped and the result is null. With large fronts and option 1 it takes feed 2 or 3;
            // otherwise the option must be 0. Candidates that get past it are limited to side and
            // rear places.
            const bool proceed = config.GetFrontMode() == CBassConfig::Large && option == 1 ? feed == 2 || feed == 3
                                                                                          : option == 0;
            if (!proceed)
                continue;
            if (candidate != 2 && candidate != 3 && candidate != 5 && candidate != 6)
                continue;
        }
        // An existing centre subwoofer takes front centre out of the running unless the feed is 1,
        // or the feed is 2 and this is the centre main itself.
        if (candidate == 0 && centreSubwoofer && feed != 1 && !(feed == 2 && position == CSpeakerType::FrontCentre))
            continue;
        CSpeaker* target = GetSubwooferAt(candidate);
        const bool front = position == CSpeakerType::FrontLeft || position == CSpeakerType::FrontRight;
        // A subwoofer at the place is preferred to the main. The fronts accept a side subwoofer
        // but not a side main.
        if (!target && !(front && (candidate == 2 || candidate == 6)))
            target = GetSpeakerAt(candidate);
        if (!target || target == this || !target->IsEnabledForOutput(layout) || target->IsSmallForOutput(layout))
            continue;
        return target;
    }
    return nullptr;
}

CItem* GetFalvoOutputGroupItem(int position, bool subwoofer)
{
    CProduct* controller = Controller();
    if (!Util::Check(IsFalvoController(controller)))
        return nullptr;
    CItem* outputs = OutputsFolder(controller);
    switch (position) {
    case CSpeakerType::FrontCentre:
        return Child(outputs, subwoofer ? "Subwoofer" : "Centre");
    case CSpeakerType::FrontRight:
    case CSpeakerType::FrontLeft:
        return Child(outputs, "Left/Right");
    case CSpeakerType::RearRight:
    case CSpeakerType::RearLeft:
        return Child(outputs, "Surround");
    default:
        Util::Check(false);
        return nullptr;
    }
}

void CSpeaker::UpdateBassConfig(int position, bool subwoofer)
{
    CProduct* controller = Controller();
    if (IsFalvoController(controller)) {
        CSpeaker* speaker = subwoofer ? GetSubwooferAt(position) : GetSpeakerAt(position);
        if (!speaker)
            return;
        CItem* group = GetFalvoOutputGroupItem(position, subwoofer);
        if (!group)
            return;
        const bool analogue = speaker->IsAnalogue();
        // A subwoofer gives 1, or 2 when analogue. A main starts from 1 and adds 1 for full range
        // and 2 for analogue, so a full-range analogue one gives 4.
        if (subwoofer)
            group->SetValue(1 + (analogue ? 1 : 0));
        else
            group->SetValue(1 + (speaker->HasTypeFlag(SpeakerTypeFlags::FullRange) ? 1 : 0) + (analogue ? 2 : 0));
        return;
    }
    if (!UsesBassConfigs(controller))
        return;
    // An empty place is a valid case: the front group is then set to absent, or the side or rear
    // size flag is cleared.
    const bool mainHere = GetSpeakerAt(position) != nullptr;
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout) {
        CBassConfig& config = CBassConfig::Get(layout);
        if (CountSpeakers() <= 2) {
            // Written like any other row: the page, the product and the file
            // read back hold one value. A size flag of a place left empty
            // goes with its loudspeakers.
            config.Select(CBassConfig::Large, CBassConfig::Absent, 0, HasRearSpeakers() && CBassConfig::AreRearsLarge(),
                          HasSideSpeakers() && CBassConfig::AreSidesLarge(), config.GetOwnVariant());
        } else if (subwoofer) {
            const int count = CountSpeakersWhere(&CSpeaker::IsSubwoofer);
            // More than three subwoofers end the whole update, leaving this layout and the later
            // ones unwritten.
            if (!Util::Check(count <= 3))
                return;
            static constexpr int kOptions[] = {0, 1, -1, 4};
            // Subwoofer counts 0, 1 and 3 give options 0, 1 and 4 from the table. Two give 3 if
            // one is at front centre and 2 otherwise, so the -1 entry is not used.
            const int option = count == 2 ? (GetSubwooferAt(CSpeakerType::FrontCentre) ? 3 : 2) : kOptions[count];
            config.SetSubwooferOption(option, layout == CBassConfig::Movie ? 2 : 0);
        } else {
            switch (position) {
            case CSpeakerType::FrontCentre:
                mainHere ? config.SelectWithCentre() : config.SelectWithoutCentre();
                break;
            case CSpeakerType::FrontRight:
            case CSpeakerType::FrontLeft:
                config.SetFrontMode(mainHere ? CBassConfig::Large : CBassConfig::Absent);
                break;
            case CSpeakerType::SideRight:
            case CSpeakerType::SideLeft:
                config.SetSidesLarge(mainHere ? 1 : 0);
                break;
            case CSpeakerType::RearRight:
            case CSpeakerType::RearLeft:
                config.SetRearsLarge(mainHere ? 1 : 0);
                break;
            default:
                break;
            }
        }
        config.WriteToProduct();
    }
}
