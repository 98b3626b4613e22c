/*
 * Keeps the global list of profiles and the filters each one owns. Create and CreateCopy put a
 * profile into the list and its destructor takes it out again, so a plain delete keeps the list,
 * the directory and the listeners in step; a detached profile touches none of them. The channel
 * counts are worked out afresh from the filters' channel bits on each call, and CanAddFilter
 * decides from them whether another filter fits.
 */
#include "roomcorrection/Profile.h"

#include "roomcorrection/Biquad.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/UniqueName.h"
#include "roomcorrection/Windows.h"

#include <algorithm>

namespace Tulme {

namespace {

// One less than the ten characters a directory entry keeps of a name.
constexpr int profileNameCut = 9;

Util::Vector<CProfile*>& Profiles()
{
    static Util::Vector<CProfile*> list;
    return list;
}

}  // namespace

int CProfile::GetCount()
{
    return int(Profiles().size());
}

CProfile* CProfile::GetAt(int index)
{
    return Profiles()[index];
}

CProfile* CProfile::Create(int layout, const Util::String& name)
{
    auto* profile = new CProfile(layout, name);
    Profiles().push_back(profile);
    BuildDirectory();
    CPlotMeasurementForm::NotifyProfileChange(ProfileAdded);
    return profile;
}

// The filters are copied before the profile enters the list, so listeners are told of a profile
// that is already filled.
CProfile* CProfile::CreateCopy(int layout, const Util::String& name, const CProfile& source)
{
    auto* profile = new CProfile(layout, name);
    profile->CopyFiltersFrom(source);
    Profiles().push_back(profile);
    CPlotMeasurementForm::NotifyProfileChange(ProfileAdded);
    BuildDirectory();
    return profile;
}

std::unique_ptr<CProfile> CProfile::CreateDetached(int layout)
{
    std::unique_ptr<CProfile> profile(new CProfile(layout, {}));
    profile->listed = false;
    return profile;
}

// The source must be another profile: these filters are cleared first, so a profile copied onto
// itself would end up empty.
void CProfile::CopyFiltersFrom(const CProfile& source)
{
    ClearBiquads();
    targetDecay = source.targetDecay;
    for (const CBiquad* filter : source.filters)
        filters.push_back(new CBiquad(this, *filter));
}

Util::String CProfile::MakeUniqueName(const Util::String& base)
{
    return Tulme::MakeUniqueName(base, profileNameCut, [](const Util::String& candidate) {
        return std::any_of(Profiles().begin(), Profiles().end(),
                           [&](const CProfile* p) { return p->name == candidate; });
    });
}

void CProfile::DeleteAll()
{
    while (!Profiles().empty())
        delete Profiles().back();
}

CProfile::~CProfile()
{
    if (editor)
        editor->Close();
    // The profile leaves the list before the listeners hear of it, while its filters still exist.
    if (listed) {
        Profiles().Remove(this);
        BuildDirectory();
        CPlotMeasurementForm::NotifyProfileChange(ProfileDeleting);
    }
    ClearBiquads();
}

void CProfile::SetName(const Util::String& text)
{
    name = text;
    BuildDirectory();
    NoteRecordsChanged();
}

void CProfile::SetTargetDecay(double seconds)
{
    targetDecay = seconds;
    NoteRecordsChanged();
}

int CProfile::AddBiquad()
{
    filters.push_back(new CBiquad(this));
    return int(filters.size()) - 1;
}

// The loop ends only if deleting a filter also takes it out of the list, which is what
// RemoveFilter is for; nothing here erases it.
void CProfile::ClearBiquads()
{
    while (!filters.empty())
        delete filters.back();
}

void CProfile::RemoveFilter(CBiquad* filter)
{
    const auto at = std::find(filters.begin(), filters.end(), filter);
    if (at != filters.end())
        filters.erase(at);
}

int CProfile::GetChannelFilterCount(int channel) const
{
    if (channel < 0 || channel >= CLayout::channelCount)
        return 0;
    return int(std::count_if(filters.begin(), filters.end(),
                             [channel](const CBiquad* f) { return (f->channels >> channel) & 1u; }));
}

void CProfile::GetChannelFilters(Util::Vector<int>& indices, int channel) const
{
    indices.clear();
    if (channel < 0 || channel >= CLayout::channelCount)
        return;
    for (std::size_t i = 0; i < filters.size(); ++i)
        if ((filters[i]->channels >> channel) & 1u)
            indices.push_back(int(i));
}

// A filter whose channels value is 3 adds 2 here, and one with no channel bit adds nothing
// although GetBiquadCount still counts it.
int CProfile::GetTotalFilterCount() const
{
    int total = 0;
    for (int k = 0; k < CLayout::channelCount; ++k)
        total += GetChannelFilterCount(k);
    return total;
}

// The layout's limit is held against the total over all channels, so a filter shared by two
// channels uses up two places of it.
bool CProfile::CanAddFilter(int channel) const
{
    const CLayout& record = CLayout::At(layout);
    if (GetTotalFilterCount() >= record.GetMaxFilters())
        return false;
    if (channel >= 0)
        return channel < CLayout::channelCount && GetChannelFilterCount(channel) < CLayout::maxFiltersPerChannel;
    for (int k = 0; k < CLayout::channelCount; ++k)
        if (record.HasChannel(k) && GetChannelFilterCount(k) < CLayout::maxFiltersPerChannel)
            return true;
    return false;
}

}  // namespace Tulme
