/*
 * Builds in memory one XML product definition per model name, giving the fetch and store tests a
 * small known layout to work on. FetchDefinition generates two runs of folders, keys and presets,
 * splices them into a fixed outline and uses the model name for the outer node. FixtureFiles
 * collects these texts under file names, and the FetchDefinitions constructor hands the finished
 * map to its DefinitionFolder base.
 */
#include "FetchFixture.h"

#include <map>

std::string FetchDefinition(const std::string& model)
{
    std::string sources;
    for (int key = 0; key < 12; ++key) {
        // Key 0 starts at byte 64 and key 11 at 64 + 8 * 11 = 152, so the run ends at 159, just
        // below the checksum at 160. A wider stride or a further key would run into that byte.
        const int base = 64 + 8 * key;
        const std::string at = std::to_string(base);
        // The folder's own flag is bit 0 of the first byte and "Enabled" is bit 1 of the same
        // byte, so a store of either must keep the other. For key 1 both lie in byte 72 and start
        // as Yes; from key 2 on both start as No.
        sources += "<node name=\"K" + std::to_string(key) + "\" optional=\"true\" type=\"Yes/No\">" +
                   (key < 2 ? "Yes" : "No") + "<address byte=\"" + at + "\" bit=\"0\" length=\"1\"/>" +
                   "<item name=\"Enabled\" type=\"Yes/No\"><address byte=\"" + at + "\" bit=\"1\" length=\"1\"/>" +
                   (key < 2 ? "Yes" : "No") + "</item>" +
                   "<item name=\"Input\" type=\"int\" min=\"0\" max=\"15\"><address byte=\"" + std::to_string(base + 1) +
                   "\" bit=\"0\" length=\"4\"/>1</item>" +
                   "<item name=\"Audio input\" type=\"int\" min=\"0\" max=\"15\"><address byte=\"" +
                   std::to_string(base + 2) + "\" bit=\"0\" length=\"4\"/>0</item>" +
                   "<item name=\"Comms type\" type=\"int\" min=\"0\" max=\"15\"><address byte=\"" +
                   std::to_string(base + 3) + "\" bit=\"0\" length=\"4\"/>0</item></node>";
    }
    std::string presets;
    for (int preset = 0; preset < 3; ++preset) {
        const int base = 304 + 8 * preset;
        // Folder names count from 1 but addresses from 0, so preset "3" lies at 304 + 8 * 2 = 320.
        // "Used" and "Waveband" share that byte, and "Frequency" begins four bytes on, at 324.
        presets += "<node name=\"" + std::to_string(preset + 1) + "\">" +
                   "<item name=\"Used\" type=\"Yes/No\"><address byte=\"" + std::to_string(base) +
                   "\" bit=\"0\" length=\"1\"/>No</item>" +
                   "<item name=\"Waveband\" type=\"int\" min=\"0\" max=\"7\"><address byte=\"" + std::to_string(base) +
                   "\" bit=\"1\" length=\"3\"/>0</item>" +
                   "<item name=\"Frequency\" type=\"int\" min=\"-2147483647\" max=\"2147483647\"><address byte=\"" +
                   std::to_string(base + 4) + "\" bit=\"0\" length=\"32\"/>0</item></node>";
    }
    // Bit lengths follow the largest value, not the number of values: "Power-up input" runs from 1
    // to 4 and needs 3 bits to hold the 4.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<product><xinclude href=\"Common.ovl\" once=\"true\"/>"
           "<node name=\"" + model + "\">"
           "<node name=\"Setup\">"
           "<item name=\"Volume\" type=\"Byte\"><address byte=\"0\" bit=\"0\" length=\"8\"/>20</item>"
           "<item name=\"Orvane DVD present\" type=\"Yes/No\"><address byte=\"1\" bit=\"0\" length=\"1\"/>No</item>"
           "<item name=\"Tuner region\" type=\"int\" min=\"0\" max=\"3\"><address byte=\"2\" bit=\"0\" length=\"2\"/>1</item>"
           "<item name=\"DAB band\" type=\"int\" min=\"0\" max=\"7\"><address byte=\"3\" bit=\"0\" length=\"3\"/>2</item>"
           "<item name=\"Power-up input\" type=\"int\" min=\"1\" max=\"4\"><address byte=\"4\" bit=\"0\" length=\"3\"/>1</item>"
           "</node>"
           "<node name=\"System\">"
           "<item name=\"Controller\" type=\"Controller\"><address byte=\"16\" bit=\"0\" length=\"2\"/>Controller</item>"
           "<item name=\"Comms address\" type=\"Byte\"><address byte=\"17\" bit=\"0\" length=\"8\"/>1</item>"
           "<item name=\"Comms type\" type=\"Byte\"><address byte=\"18\" bit=\"0\" length=\"8\"/>1</item>"
           "<item name=\"Serial\" type=\"Byte\" readonly=\"true\"><address byte=\"19\" bit=\"0\" length=\"8\"/>0</item>"
           "</node>"
           "<node name=\"Sources\">" + sources +
           "<item name=\"Source Checksum\" type=\"Byte\"><address byte=\"160\" bit=\"0\" length=\"8\"/>0</item></node>"
           "<node name=\"Audio\">"
           "<item name=\"Application\" type=\"int\" min=\"0\" max=\"7\"><address byte=\"200\" bit=\"0\" length=\"3\"/>4</item>"
           "<item name=\"Level\" type=\"Byte\"><address byte=\"201\" bit=\"0\" length=\"8\"/>0</item>"
           "</node>"
           "<item name=\"Audio Checksum\" type=\"Byte\"><address byte=\"216\" bit=\"0\" length=\"8\"/>0</item>"
           "<node name=\"Tuner\">"
           "<item name=\"DAB Tuner\" type=\"Yes/No\"><address byte=\"300\" bit=\"0\" length=\"1\"/>No</item>" +
           presets + "</node>"
           "</node></product>\n";
}

namespace {

// The file name and the outer node inside the text come from the same name, so "Lurvo1.ovl" holds
// a node "Lurvo1". Apart from that node the entries are identical.
std::map<std::string, std::string> FixtureFiles()
{
    std::map<std::string, std::string> files;
    for (const char* name : {"Lurvo1", "Lurvo2", "Lurvo3", "Mavet1", "Mavet2", "Falvo", "FalvoV2", "Falvo2",
                             "Istrel", "Grelt", "Jultz", "Mirta"})
        files[std::string(name) + ".ovl"] = FetchDefinition(name);
    return files;
}

}  // namespace

FetchDefinitions::FetchDefinitions() : DefinitionFolder(FixtureFiles()) {}
