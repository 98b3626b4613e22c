#include "GeneratedDefinitions.h"

#include <fstream>
#include <string>

namespace GeneratedDefinitions {

namespace {

struct ItemOfGroup {
    const char* opening;  // the element up to its first address
    int byte;             // of the first address, within the group
    const char* address;  // the rest of the address after its byte
    const char* content;  // the initial text and further children
};

// One item of each kind the definition files use, with the texts a real file
// gives them ("$count" is the group number modulo 256).
const ItemOfGroup kGroupItems[kItemsPerGroup] = {
    {R"(<item name="Mode" type="Mode">)", 0, R"(bit="0" length="2")", "Auto"},
    {R"(<item name="Enabled" type="bool">)", 0, R"(bit="2" length="1")", "Yes"},
    {R"(<item name="Level" type="Level">)", 0, R"(bit="3" length="5")", "+3 dB"},
    {R"(<item name="Count" type="int" max="255">)", 1, R"(bit="0" length="8")", "$count"},
    {R"(<item name="Name" type="Name">)", 2, R"(bit="0" length="32")", "Item"},
    {R"(<item name="Label" type="Label">)", 6, R"(bit="0" length="24")", "AB"},
    {R"(<item name="Data" type="Data">)", 9, R"(bit="0" length="16")", "0x0102"},
    {R"(<item name="Distance" type="Distance">)", 11, R"(bit="0" length="8")", "10'"},
    {R"(<item name="Delay" type="int" max="1000" scale="1/10" units="ms">)", 12, R"(bit="0" length="10")", "12.5"},
    {R"(<item name="Shown" type="bool">)", 13, R"(bit="2" length="1")", R"(<presentif item="Enabled"/>)"},
};

void WriteHead(std::ofstream& file)
{
    file << R"(<product>
  <type name="Mode" display="enum"><choice name="Off" value="0"/><choice name="On" value="1"/><choice name="Auto" value="2"/></type>
  <type name="Level" display="int" min="-10" max="10" units="dB" leadingplus="true"/>
  <type name="Name" display="string" maxlength="4"/>
  <type name="Label" display="zarscii" maxlength="4"/>
  <type name="Data" display="binary" length="2"/>
  <type name="Distance" display="distance" max="60"/>
)";
}

// The group's items with their bytes counted from base; count replaces "$count".
void WriteGroupItems(std::ofstream& file, int base, const char* count, const char* indent)
{
    for (const ItemOfGroup& item : kGroupItems) {
        std::string content = item.content;
        if (count && content == "$count")
            content = count;
        file << indent << item.opening << "<address byte=\"" << base + item.byte << "\" " << item.address << "/>"
             << content << "</item>\n";
    }
}

}  // namespace

void WriteFlatFile(const std::filesystem::path& path)
{
    std::ofstream file(path);
    WriteHead(file);
    file << "  <node name=\"Generated\">\n";
    for (int group = 0; group < kGroups; ++group) {
        file << "    <node name=\"" << group << "\">\n";
        WriteGroupItems(file, group * kGroupBytes, std::to_string(group % 256).c_str(), "      ");
        file << "    </node>\n";
    }
    file << "  </node>\n</product>\n";
}

void WriteTemplatedFile(const std::filesystem::path& path)
{
    std::ofstream file(path);
    WriteHead(file);
    file << "  <template name=\"Group\">\n";
    WriteGroupItems(file, 0, nullptr, "    ");
    file << "  </template>\n  <node name=\"Generated\">\n";
    for (int group = 0; group < kGroups; ++group)
        file << "    <node name=\"" << group << "\"><instance template=\"Group\" basebyte=\"" << group * kGroupBytes
             << "\" count=\"" << group % 256 << "\"/></node>\n";
    file << "  </node>\n</product>\n";
}

}  // namespace GeneratedDefinitions
