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

// The types of the loudspeakers at the places a Falvo-class unit drives.
struct FalvoPlaces {
    std::string front = "Veltra";
    std::string centre = "Veltra HC";
    std::string subwoofer = "Subwoofer";
    std::string rear = "Veltra";
};

// A controller of the code with a loudspeaker at each place a Falvo-class
// unit drives (by default Veltra front and rear pairs, a Veltra HC centre and
// a generic subwoofer), written without settings as the earlier version
// wrote them, or with the <Settings> given.
inline std::string WithEveryFalvoPlaceTaken(const std::string& code, const std::string& settings = "",
                                            const FalvoPlaces& types = {})
{
    const auto speaker = [](const char* angle, int channel, int id, const char* place, const std::string& type) {
        return std::string("    <speaker angle=\"") + angle + "\" channel=\"" + std::to_string(channel) + "\" id=\"0x" +
               std::to_string(id) + "\" pos=\"" + place + "\" style=\"false\" type=\"" + type + "\" />\n";
    };
    return R"(<?xml version="1.0" encoding="ISO-8859-1" ?>
<document configversion="5.1.0.0" schema="5">
    <source id="0x1" name=")" + code + R"(" type=")" + code + R"(" x="40" y="0" />
)" + speaker("-2.35619", 1, 2, "Front left", types.front) + speaker("-0.785398", 2, 3, "Front right", types.front) +
           speaker("-1.5708", 3, 4, "Front centre", types.centre) +
           speaker("-1.5708", 4, 5, "Front centre", types.subwoofer) +
           speaker("2.35619", 7, 6, "Rear left", types.rear) + speaker("0.785398", 8, 7, "Rear right", types.rear) +
           "    <connections />\n" + settings + "</document>\n";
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
