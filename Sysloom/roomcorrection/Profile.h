#pragma once

// A room-correction profile: a named set of cut filters for one measurement
// layout, which the controller runs. All profiles live in one global list in
// creation order; the document owns them. Every change of the list rebuilds the
// controller's profile directory and is announced to the profile listeners.

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <memory>

namespace Util {
class XMLElement;
namespace XHTML {
class Writer;
}
}  // namespace Util

namespace Tulme {

class CBiquad;
class IClosableWindow;

class CProfile {
public:
    static constexpr double noTargetDecay = -999.0;
    // The directory and the block hold this many profiles.
    static constexpr int maxStoredProfiles = 12;
    static constexpr int directorySize = 183;

    virtual ~CProfile();
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    // --- the global list ---
    static int GetCount();
    static CProfile* GetAt(int index);
    static CProfile* Create(int layout, const Util::String& name);
    static CProfile* CreateCopy(int layout, const Util::String& name, const CProfile& source);
    // A profile outside the list, which no listener hears of: a filter
    // design fills it away from the thread that shows the profiles.
    static std::unique_ptr<CProfile> CreateDetached(int layout);
    static Util::String MakeUniqueName(const Util::String& base);
    static void DeleteAll();

    Util::String GetName() const { return name; }
    void SetName(const Util::String& text);
    int GetLayout() const { return layout; }
    double GetTargetDecay() const { return targetDecay; }
    void SetTargetDecay(double seconds);

    // The filter editor open on the profile; closed when the profile is deleted.
    IClosableWindow* GetEditor() const { return editor; }
    void SetEditor(IClosableWindow* window) { editor = window; }

    // Appends a filter of zeros and answers its index.
    int AddBiquad();
    void ClearBiquads();
    // The filters and target decay of the source in place of these.
    void CopyFiltersFrom(const CProfile& source);
    int GetBiquadCount() const { return int(filters.size()); }
    CBiquad* GetBiquad(int index) const { return filters[index]; }
    int GetChannelFilterCount(int channel) const;
    void GetChannelFilters(Util::Vector<int>& indices, int channel) const;
    // Counted per channel: a filter on two channels counts twice.
    int GetTotalFilterCount() const;
    // A filter may be added to the channel (-1: to some channel of the layout).
    bool CanAddFilter(int channel) const;

    // The "profile" element of a document.
    static CProfile* ReadXml(const Util::XMLElement& element);
    void WriteXml(Util::XHTML::Writer& writer) const;

    // --- the controller's copy ---
    // The room-correction block of every stored profile's filters; false (and
    // the buffer emptied) when there is nothing to store or it does not fit.
    static bool BuildBlock(Util::Buffer& block);
    // The same, answering false only when there is nothing to store: a block
    // that cannot be made throws Util::Exception saying why.
    static bool MakeBlock(Util::Buffer& block);
    // The length of a block whose records take pos bytes: the next multiple of
    // 384 above pos (a whole further 384 when pos is one).
    static int BlockLength(int pos) { return (pos / 384 + 1) * 384; }
    // Rebuilds the 183-byte directory in the controller's stored-type record.
    static void BuildDirectory();
    // The directory the profile list makes.
    static Util::Buffer MakeDirectory();
    // Adds an empty profile for each profile the controller's directory names
    // that the document does not hold, with a warning.
    static void WarnMissingData();
    // Whether the fixed image found is the invented placeholder, which no real
    // product may receive.
    static bool IsFixedImagePlaceholder();

private:
    friend class CBiquad;
    CProfile(int layout, const Util::String& name) : name(name), layout(layout) {}
    void RemoveFilter(CBiquad* filter);

    Util::String name;
    int layout = -1;
    double targetDecay = noTargetDecay;
    IClosableWindow* editor = nullptr;
    bool listed = true;
    Util::Vector<CBiquad*> filters;
};

}  // namespace Tulme
