#pragma once

// Documents as an earlier version of the program wrote them, for the roads
// that open one: each without what the program now lays itself on opening;
// and what a save wrote of a maximum audio rate.

#include <regex>
#include <string>

namespace Road {

// A controller of the code with a pair of digital loudspeakers at the sides,
// without the maximum audio rates (so at what the product's type gives).
// Nothing of the open wires loudspeakers that stand only at the sides: they
// are not fed at high resolution, and the first automatic wiring lays the
// rates at 48kHz.
inline std::string WithSideLoudspeakersOnly(const std::string& code)
{
    return R"(<?xml version="1.0" encoding="ISO-8859-1" ?>
<document configversion="5.1.0.0" schema="5">
    <source id="0x1" name=")" + code + R"(" type=")" + code + R"(" x="40" y="0" />
    <speaker angle="0" channel="6" id="0x2" pos="Side right" style="false" type="Veltra" />
    <speaker angle="3.14159" channel="5" id="0x3" pos="Side left" style="false" type="Veltra" />
    <connections />
</document>
)";
}

// A controller of the code with a loudspeaker at each place a Falvo-class
// unit drives: Veltra front and rear pairs, a Veltra HC centre and a generic
// subwoofer, written without settings as the earlier version wrote them, or
// with the <Settings> given.
inline std::string WithEveryFalvoPlaceTaken(const std::string& code, const std::string& settings = "")
{
    return R"(<?xml version="1.0" encoding="ISO-8859-1" ?>
<document configversion="5.1.0.0" schema="5">
    <source id="0x1" name=")" + code + R"(" type=")" + code + R"(" x="40" y="0" />
    <speaker angle="-2.35619" channel="1" id="0x2" pos="Front left" style="false" type="Veltra" />
    <speaker angle="-0.785398" channel="2" id="0x3" pos="Front right" style="false" type="Veltra" />
    <speaker angle="-1.5708" channel="3" id="0x4" pos="Front centre" style="false" type="Veltra HC" />
    <speaker angle="-1.5708" channel="4" id="0x5" pos="Front centre" style="false" type="Subwoofer" />
    <speaker angle="2.35619" channel="7" id="0x6" pos="Rear left" style="false" type="Veltra" />
    <speaker angle="0.785398" channel="8" id="0x7" pos="Rear right" style="false" type="Veltra" />
    <connections />
)" + settings + R"(</document>
)";
}

// The choice a saved document gives the first item of the name, as its
// comment names it ("48kHz"); empty when it holds no such item.
inline std::string SavedChoice(const std::string& saved, const std::string& name)
{
    const std::string literal = std::regex_replace(name, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    std::smatch found;
    if (!std::regex_search(saved, found, std::regex("<item name=\"" + literal + "\">\\s*-?\\d+\\s*<!-- ([^>]*) -->")))
        return {};
    return found[1];
}

}  // namespace Road
