// The "profile" element of a document and its "filter" children.

#include "roomcorrection/Profile.h"

#include "roomcorrection/Biquad.h"

#include "model/products/ModelDocument.h"

#include "foundation/Stream.h"
#include "foundation/XHTML.h"
#include "foundation/XML.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Tulme {

namespace {

// What a filter was read with that its element did not say as written: a
// line for the parts the document lost.
void TellFilter(const CProfile& profile, int filter, const Util::String& what)
{
    // Built once so that the warning and the document's note carry the same wording. The filter
    // number counts from 0, since ReadXml passes an index.
    const Util::String text =
        Util::String::Format("Profile \"%s\", filter %d: %s", profile.GetName().c_str(), filter, what.c_str());
    Util::ReportWarning(text.c_str());
    GetModelDocument().NoteLeftOut(text);
}

// A filter's number attribute; a missing or unreadable one reads as 0, told.
double FilterNumber(const Util::XMLElement& element, const char* name, const CProfile& profile, int filter)
{
    const char* text = element.GetAttribute(name);
    double value = 0.0;
    // This test comes first because the next branch dereferences what GetWholeAttribute returns
    // for the same name.
    if (!text)
        TellFilter(profile, filter, Util::String::Format("the %s is missing, so it reads as 0.", name));
    else if (!Util::TryParseWholeDouble(*element.GetWholeAttribute(name), value) || !std::isfinite(value))
        TellFilter(profile, filter, Util::String::Format("the %s \"%s\" is not a number, so it reads as 0.", name, text));
    else
        return value;
    // A literal 0, because value may hold an infinity or a NaN when only the finite test failed.
    return 0.0;
}

// The centre frequency, a whole number of hertz.
int FilterFrequency(const Util::XMLElement& element, const CProfile& profile, int filter)
{
    const double value = FilterNumber(element, "Fc", profile, filter);
    // Clamped first because converting a double beyond the int range is undefined. 80.5 becomes 80
    // and 3e9 becomes 2147483647, and both are told. A value that FilterNumber already replaced by
    // 0 equals its whole part, so it is not told twice.
    const double whole = std::trunc(std::clamp(value, double(INT_MIN), double(INT_MAX)));
    if (whole != value)
        TellFilter(profile, filter, Util::String::Format("the Fc \"%s\" is not a whole number, so it reads as %d.",
                                                         element.GetAttribute("Fc"), int(whole)));
    return int(whole);
}

Util::String Fixed(double value)
{
    return Util::String::Format("%.8lf", value);
}

}  // namespace

// Reads one profile and carries on past bad numbers: a filter with missing or unreadable
// attributes is still added, with zeros in their place, rather than dropped.
CProfile* CProfile::ReadXml(const Util::XMLElement& element)
{
    // Without a layout number Create gets -1, and without a name it gets an empty string.
    const int layout = ReadIntAttribute(element, "layout").value_or(-1);
    const char* name = element.GetAttribute("name");
    CProfile* profile = Create(layout, name ? name : "");
    // An older profile holds no target decay.
    profile->targetDecay = noTargetDecay;
    // A missing or unreadable value leaves noTargetDecay from above in place. Only the unreadable
    // one is told, since a missing attribute is normal in an older profile.
    if (const char* text = element.GetAttribute("TRT60")) {
        double decay = 0.0;
        if (Util::TryParseWholeDouble(*element.GetWholeAttribute("TRT60"), decay) && std::isfinite(decay)) {
            profile->targetDecay = decay;
        } else {
            const Util::String told = Util::String::Format(
                "Profile \"%s\": the TRT60 \"%s\" is not a number, so the profile has no target decay.",
                profile->name.c_str(), text);
            Util::ReportWarning(told.c_str());
            GetModelDocument().NoteLeftOut(told);
        }
    }
    for (auto it = element.Children("filter"); it != element.End(); ++it) {
        const Util::XMLElement& child = *it;
        CBiquad& filter = *profile->filters[profile->AddBiquad()];
        // The index used in the messages; the new filter is taken to be the last one.
        const int at = profile->GetBiquadCount() - 1;
        filter.Fc = FilterFrequency(child, *profile, at);
        filter.Fe = FilterNumber(child, "Fe", *profile, at);
        filter.Fp = FilterNumber(child, "Fp", *profile, at);
        filter.Fr = FilterNumber(child, "Fr", *profile, at);
        filter.G = FilterNumber(child, "G", *profile, at);
        filter.RT60 = FilterNumber(child, "RT60", *profile, at);
        filter.TRT60 = FilterNumber(child, "TRT60", *profile, at);
        const char* channels = child.GetAttribute("channels");
        int mask = 0;
        if (!channels) {
            TellFilter(*profile, at, "the channels are missing, so the filter acts on no channel.");
        } else if (!Util::TryParseWholeInt(*child.GetWholeAttribute("channels"), mask)) {
            TellFilter(*profile, at,
                       Util::String::Format("the channels \"%s\" are not a number, so the filter acts on no channel.",
                                            channels));
            // Cleared again so that nothing a failed parse left behind reaches the filter.
            mask = 0;
        } else if (std::uint32_t(mask) > 0xFFu) {
            TellFilter(*profile, at,
                       Util::String::Format("the channels \"%s\" name channels beyond the eighth, which are left "
                                            "out.",
                                            channels));
        }
        // Bits 0 to 7 are the eight channels. A mask of 257 is told above and keeps only bit 0;
        // the unsigned cast in that test makes a negative mask count as too large as well.
        filter.channels = std::uint32_t(mask) & 0xFFu;
    }
    return profile;
}

void CProfile::WriteXml(Util::XHTML::Writer& writer) const
{
    Util::XHTML::Attributes attributes;
    // Written for every profile, also when the decay is noTargetDecay.
    attributes["TRT60"] = Fixed(targetDecay);
    attributes["layout"] = Util::String::Format("%d", layout);
    attributes["name"] = name;
    // Stays alive until the function ends, so it spans the writing of the filters.
    Util::XHTML::Element element(writer, "profile", attributes);
    if (filters.empty())
        writer.WriteComment("No filters in this profile");
    for (const CBiquad* filter : filters) {
        Util::XHTML::Attributes values;
        // A frequency of 80 is written as 80.00000000, which ReadXml finds whole and so does not
        // tell.
        values["Fc"] = Fixed(filter->Fc);
        values["Fe"] = Fixed(filter->Fe);
        values["Fp"] = Fixed(filter->Fp);
        values["Fr"] = Fixed(filter->Fr);
        values["G"] = Fixed(filter->G);
        values["RT60"] = Fixed(filter->RT60);
        values["TRT60"] = Fixed(filter->TRT60);
        // The same eight bits that ReadXml keeps: the first and third channels give 0x00000005.
        values["channels"] = Util::String::Format("0x%08x", unsigned(filter->channels & 0xFFu));
        writer.WriteElement("filter", "", values);
    }
}

}  // namespace Tulme
