#pragma once

// A room measurement: for every measurement layout and output channel the
// impulse response the controller recorded for one loudspeaker, its sample
// rate and quality figures. All measurements live in one global list in
// creation order; the document owns them and a measurement leaves the list
// when deleted. Channel data is reached through the layouts' share table, so a
// channel configured alike in two layouts is stored once.

#include "roomcorrection/Layout.h"

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <set>
#include <vector>

namespace Util {
class CancelToken;
class XMLElement;
namespace XHTML {
class Writer;
}
}  // namespace Util

namespace Tulme {

class CPlotMeasurementForm;
class CProfile;

struct CChannelRecord {
    std::vector<double> samples;  // full scale +-1.0
    double Fs = 0.0;              // Hz
    int SNR = 0;                  // dB
    int power = 0;                // dB below full scale, as a positive number

    bool IsMeasured() const { return !samples.empty(); }
    // Power at most 44 and SNR at least 18 dB.
    bool IsValid() const { return IsMeasured() && power <= 44 && SNR > 17; }
};

class CMeasurement {
public:
    static constexpr int maxSamples = 65536;
    static constexpr double lowestRate = 1000.0;
    static constexpr double highestRate = 192000.0;
    // Whether a channel of that many samples at that rate can be kept.
    static bool IsAcceptable(int count, double Fs);

    virtual ~CMeasurement();
    CMeasurement(const CMeasurement&) = delete;
    CMeasurement& operator=(const CMeasurement&) = delete;

    // --- the global list ---
    static int GetCount();
    static CMeasurement* GetAt(int index);
    static CMeasurement* Create(const Util::String& name);
    static Util::String MakeUniqueName(const Util::String& base);
    // Deletes every measurement, last first.
    static void DeleteAll();

    Util::String GetName() const { return name; }
    void SetName(const Util::String& text);

    // Sizes the channel for count samples and sets its figures; the caller
    // fills the samples. Null (and the channel emptied) for an index that is
    // not a current layout and channel, a count outside 0..65536 or a rate that
    // is not a finite 1000..192000 Hz.
    double* SetChannel(int layout, int channel, int count, double Fs, int SNR, int power);
    // Null when the channel holds no samples.
    const double* GetSamples(int layout, int channel) const;
    int GetSampleCount(int layout, int channel) const;
    int GetSNR(int layout, int channel) const;
    // An empty record for an index outside the records.
    const CChannelRecord& GetChannelRecord(int layout, int channel) const;
    bool IsValid(int layout, int channel) const { return GetChannelRecord(layout, channel).IsValid(); }
    int GetMeasuredCount(int layout) const;
    int GetTotalMeasuredCount() const;
    // Empties the layout's own eight records, whatever the share table says.
    void ClearLayout(int layout);

    // The channels are worked on side by side, on up to `threads` threads (0:
    // one per core); the result does not depend on the number of threads.
    //
    // The mean decay of the layout's valid main channels over 500..890 Hz,
    // limited to 0.1..1.0 s; 0.4 s without such a channel.
    double GetDefaultTargetDecay(int layout, int threads = 0) const;
    // Fills the profile with cuts for the layout's channels; answers false when
    // cancelled. A target of -1.0 asks for the default one. The status lines,
    // pauses and cuts come in channel order.
    bool BuildFilters(CProfile& profile, int layout, int window, const Util::CancelToken& running, double target,
                      int threads = 0) const;

    // The "measurement" element of a document.
    static CMeasurement* ReadXml(const Util::XMLElement& element);
    void WriteXml(Util::XHTML::Writer& writer) const;

    // The plot windows open on the measurement; it closes them when deleted.
    void AddPlotWindow(CPlotMeasurementForm* window);
    void RemovePlotWindow(CPlotMeasurementForm* window);

private:
    explicit CMeasurement(const Util::String& name) : name(name) {}
    // The record serving the layout's channel, or null for an index outside them.
    CChannelRecord* Resolve(int layout, int channel);
    const CChannelRecord* Resolve(int layout, int channel) const;
    // read: the channels the measurement's earlier layouts set.
    void ReadLayout(const Util::XMLElement& element, std::set<const CChannelRecord*>& read);

    Util::Vector<CPlotMeasurementForm*> plots;
    CChannelRecord records[CLayout::maxLayouts][CLayout::channelCount];
    Util::String name;
};

}  // namespace Tulme
