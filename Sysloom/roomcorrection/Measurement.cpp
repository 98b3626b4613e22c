/*
 * Keeps the list of room measurements and stores each one's impulse responses by layout and
 * channel. Create appends to the list and the destructor takes the measurement out again. Reads
 * and SetChannel go through Resolve, which follows the layouts' share table, so the answer for a
 * channel depends on the layouts current at the call. ClearLayout alone addresses the records
 * directly.
 */
#include "roomcorrection/Measurement.h"

#include "roomcorrection/UniqueName.h"
#include "roomcorrection/Windows.h"

#include <algorithm>
#include <cmath>

namespace Tulme {

namespace {

constexpr int measurementNameCut = 19;

Util::Vector<CMeasurement*>& Measurements()
{
    static Util::Vector<CMeasurement*> list;
    return list;
}

bool IsRecordIndex(int layout, int channel)
{
    return layout >= 0 && layout < CLayout::maxLayouts && channel >= 0 && channel < CLayout::channelCount;
}

}  // namespace

bool CMeasurement::IsAcceptable(int count, double Fs)
{
    return count >= 0 && count <= maxSamples && std::isfinite(Fs) && Fs >= lowestRate && Fs <= highestRate;
}

int CMeasurement::GetCount()
{
    return int(Measurements().size());
}

CMeasurement* CMeasurement::GetAt(int index)
{
    // The index is not checked here: the caller keeps it within 0..GetCount() - 1.
    return Measurements()[index];
}

CMeasurement* CMeasurement::Create(const Util::String& name)
{
    auto* measurement = new CMeasurement(name);
    Measurements().push_back(measurement);
    NoteRecordsChanged();
    return measurement;
}

void CMeasurement::SetName(const Util::String& text)
{
    name = text;
    NoteRecordsChanged();
}

Util::String CMeasurement::MakeUniqueName(const Util::String& base)
{
    // The qualification is needed: inside the class the plain name finds this one-argument member
    // instead of the namespace's function. The name found is not reserved, and neither Create nor
    // SetName refuses a duplicate.
    return Tulme::MakeUniqueName(base, measurementNameCut, [](const Util::String& candidate) {
        return std::any_of(Measurements().begin(), Measurements().end(),
                           [&](const CMeasurement* m) { return m->name == candidate; });
    });
}

void CMeasurement::DeleteAll()
{
    // Ends because each destructor removes its own measurement from the list.
    while (!Measurements().empty())
        delete Measurements().back();
}

CMeasurement::~CMeasurement()
{
    // A plot window closing may take itself out of the list.
    const Util::Vector<CPlotMeasurementForm*> open = plots;
    for (CPlotMeasurementForm* window : open)
        window->Close();
    Measurements().Remove(this);
    NoteRecordsChanged();
}

void CMeasurement::AddPlotWindow(CPlotMeasurementForm* window)
{
    if (window && plots.Find(window) < 0)
        plots.push_back(window);
}

void CMeasurement::RemovePlotWindow(CPlotMeasurementForm* window)
{
    plots.Remove(window);
}

CChannelRecord* CMeasurement::Resolve(int layout, int channel)
{
    if (!IsRecordIndex(layout, channel))
        return nullptr;
    const int sharing = CLayout::GetSharingLayout(layout, channel);
    // If layout 1 shares channel 2 with layout 0, both resolve to records[0][2], and writing
    // through either changes what both read.
    return &records[sharing != -1 ? sharing : layout][channel];
}

const CChannelRecord* CMeasurement::Resolve(int layout, int channel) const
{
    return const_cast<CMeasurement*>(this)->Resolve(layout, channel);
}

double* CMeasurement::SetChannel(int layout, int channel, int count, double Fs, int SNR, int power)
{
    CChannelRecord* record = Resolve(layout, channel);
    if (!record)
        return nullptr;
    NoteRecordsChanged();
    if (!IsAcceptable(count, Fs)) {
        *record = CChannelRecord();
        return nullptr;
    }
    // A count of 0 is accepted: the figures are stored, but the channel counts as not measured.
    // The pointer returned below holds only until the record is next set or cleared.
    record->samples.assign(count, 0.0);
    record->Fs = Fs;
    record->SNR = SNR;
    record->power = power;
    return record->samples.data();
}

const CChannelRecord& CMeasurement::GetChannelRecord(int layout, int channel) const
{
    static const CChannelRecord empty;
    const CChannelRecord* record = Resolve(layout, channel);
    return record ? *record : empty;
}

const double* CMeasurement::GetSamples(int layout, int channel) const
{
    const CChannelRecord& record = GetChannelRecord(layout, channel);
    return record.IsMeasured() ? record.samples.data() : nullptr;
}

int CMeasurement::GetSampleCount(int layout, int channel) const
{
    return int(GetChannelRecord(layout, channel).samples.size());
}

int CMeasurement::GetSNR(int layout, int channel) const
{
    return GetChannelRecord(layout, channel).SNR;
}

int CMeasurement::GetMeasuredCount(int layout) const
{
    int count = 0;
    for (int k = 0; k < CLayout::channelCount; ++k)
        count += GetChannelRecord(layout, k).IsMeasured() ? 1 : 0;
    return count;
}

int CMeasurement::GetTotalMeasuredCount() const
{
    int total = 0;
    for (int layout = 0; layout < CLayout::GetCount(); ++layout)
        total += GetMeasuredCount(layout);
    return total;
}

void CMeasurement::ClearLayout(int layout)
{
    if (layout < 0 || layout >= CLayout::maxLayouts)
        return;
    // A channel served by an earlier layout keeps its data there, while clearing an earlier layout
    // also empties the channels it serves for later ones.
    for (CChannelRecord& record : records[layout])
        record = CChannelRecord();
    NoteRecordsChanged();
}

}  // namespace Tulme
