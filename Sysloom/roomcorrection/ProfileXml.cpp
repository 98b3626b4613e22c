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

// A number attribute as strtod reads it; a missing or non-finite one reads as
// the fallback.
double NumberAttribute(const Util::XMLElement& element, const char* name, double fallback = 0.0)
{
    const char* text = element.GetAttribute(name);
    if (!text)
        return fallback;
    const double value = std::strtod(text, nullptr);
    return std::isfinite(value) ? value : fallback;
}

int WholeNumberAttribute(const Util::XMLElement& element, const char* name)
{
    const char* text = element.GetAttribute(name);
    if (!text)
        return 0;
    const long value = std::strtol(text, nullptr, 10);
    return int(std::clamp<long>(value, INT_MIN, INT_MAX));
}

Util::String Fixed(double value)
{
    return Util::String::Format("%.8lf", value);
}

}  // namespace

CProfile* CProfile::ReadXml(const Util::XMLElement& element)
{
    const int layout = element.GetAttribute("layout") ? element.GetIntAttribute("layout") : -1;
    const char* name = element.GetAttribute("name");
    CProfile* profile = Create(layout, name ? name : "");
    profile->targetDecay = NumberAttribute(element, "TRT60", noTargetDecay);
    for (auto it = element.Children("filter"); it != element.End(); ++it) {
        const Util::XMLElement& child = *it;
        CBiquad& filter = *profile->filters[profile->AddBiquad()];
        filter.Fc = WholeNumberAttribute(child, "Fc");
        filter.Fe = NumberAttribute(child, "Fe");
        filter.Fp = NumberAttribute(child, "Fp");
        filter.Fr = NumberAttribute(child, "Fr");
        filter.G = NumberAttribute(child, "G");
        filter.RT60 = NumberAttribute(child, "RT60");
        filter.TRT60 = NumberAttribute(child, "TRT60");
        const char* channels = child.GetAttribute("channels");
        int mask = 0;
        if (channels && !Util::TryParseInt(channels, mask)) {
            const Util::String text =
                Util::String::Format("Profile \"%s\", filter %d: the channels \"%s\" are not a number, so the filter "
                                     "acts on no channel.",
                                     profile->name.c_str(), profile->GetBiquadCount() - 1, channels);
            Util::ReportWarning(text.c_str());
            GetModelDocument().NoteLeftOut(text);
            mask = 0;
        }
        filter.channels = std::uint32_t(mask) & 0xFFu;
    }
    return profile;
}

void CProfile::WriteXml(Util::XHTML::Writer& writer) const
{
    Util::XHTML::Attributes attributes;
    attributes["TRT60"] = Fixed(targetDecay);
    attributes["layout"] = Util::String::Format("%d", layout);
    attributes["name"] = name;
    Util::XHTML::Element element(writer, "profile", attributes);
    if (filters.empty())
        writer.WriteComment("No filters in this profile");
    for (const CBiquad* filter : filters) {
        Util::XHTML::Attributes values;
        values["Fc"] = Fixed(filter->Fc);
        values["Fe"] = Fixed(filter->Fe);
        values["Fp"] = Fixed(filter->Fp);
        values["Fr"] = Fixed(filter->Fr);
        values["G"] = Fixed(filter->G);
        values["RT60"] = Fixed(filter->RT60);
        values["TRT60"] = Fixed(filter->TRT60);
        values["channels"] = Util::String::Format("0x%08x", unsigned(filter->channels & 0xFFu));
        writer.WriteElement("filter", "", values);
    }
}

}  // namespace Tulme
