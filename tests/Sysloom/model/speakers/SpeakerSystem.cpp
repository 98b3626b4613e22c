/*
 * Builds small definition files as XML text and creates controllers and loudspeakers from them for
 * the tests. The text is assembled from the inside out: items go into folders, folders into a
 * model node, and a common wrapper puts the shared value types in front. The fixture installs the
 * text under the file name of the requested row before it makes the product, so the folder must be
 * in place first. The item lookups work on the first product, so a controller has to be made
 * before they are used.
 */
#include "SpeakerSystem.h"

#include "model/items/Item.h"

namespace {

// The value becomes the element's text, so an enum item takes a choice name such as "None" and not
// its number. Each address starts at bit 0, so items are placed by whole bytes.
std::string Item(const std::string& name, const std::string& type, int byte, int bits, const std::string& value)
{
    return "<item name=\"" + name + "\" type=\"" + type + "\"><address byte=\"" + std::to_string(byte) +
           "\" bit=\"0\" length=\"" + std::to_string(bits) + "\"/>" + value + "</item>";
}

std::string Types()
{
    return "<type name=\"Speaker value\" display=\"int\" min=\"-2000\" max=\"2000\"/>"
           "<type name=\"Master speaker\" display=\"enum\"><choice name=\"None\" value=\"0\"/>"
           "<choice name=\"Left\" value=\"1\"/><choice name=\"Right\" value=\"2\"/>"
           "<choice name=\"Centre\" value=\"3\"/><choice name=\"Side Left\" value=\"4\"/>"
           "<choice name=\"Side Right\" value=\"5\"/><choice name=\"Rear Left\" value=\"6\"/>"
           "<choice name=\"Rear Right\" value=\"7\"/></type>"
           "<type name=\"Aspect ratio\" display=\"enum\"><choice name=\"Wide\" value=\"0\"/>"
           "<choice name=\"Widish\" value=\"1\"/><choice name=\"Square\" value=\"2\"/>"
           "<choice name=\"Deepish\" value=\"3\"/><choice name=\"Deep\" value=\"4\"/></type>";
}

// One output folder at the byte: presence, then the values.
std::string OutputFolder(const std::string& name, int base)
{
    std::string text = "<node name=\"" + name + "\" optional=\"true\" type=\"Yes/No\"><address byte=\"" +
                       std::to_string(base) + "\" bit=\"0\" length=\"1\"/>No";
    // The values start two bytes after the presence flag. Twelve values of 16 bits take 24 bytes,
    // so a folder at 400 fills 402 to 425 and fits the 32-byte step of both controller
    // definitions.
    int byte = base + 2;
    for (const char* item : {"Distance", "Delay", "Size", "Level", "Sensitivity", "Output type", "Sub", "Music output",
                             "Logic output", "5.1 output", "PeakyHighPass", "Treatment"}) {
        text += Item(item, "Speaker value", byte, 16, "0");
        byte += 2;
    }
    return text + "</node>";
}

std::string Setup()
{
    std::string text;
    // Seven one-byte flags take bytes 0 to 6, which leaves byte 7 for the master selection.
    int byte = 0;
    for (const char* item : {"Tessaro centre", "Tessaro L-R", "Tessaro sides", "Tessaro rears", "Tessaro ceilings",
                             "Tessaro centre sub", "Tessaro surround subs"})
        text += Item(item, "Yes/No", byte++, 8, "No");
    return text + Item("Master speaker selection", "Master speaker", byte, 8, "None");
}

std::string Product(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><product><xinclude href=\"Common.ovl\" once=\"true\"/>" +
           Types() + body + "</product>";
}

}  // namespace

std::string SpeakerControllerDefinition(const std::string& model)
{
    std::string outputs = "<node name=\"Outputs\">";
    // Output 1 starts at 400 and Output 10 at 688; the last one ends at byte 713, below the layout
    // items at 896.
    for (int n = 0; n < 10; ++n)
        outputs += OutputFolder("Output " + std::to_string(n + 1), 400 + n * 32);
    outputs += Item("Music layout", "Byte", 896, 8, "11") + Item("Logic layout", "Byte", 897, 8, "11") +
               Item("5.1 layout", "Byte", 898, 8, "11") + Item("Aspect", "Aspect ratio", 899, 8, "Square") +
               Item("Surround type", "Byte", 900, 8, "0") + Item("Ceiling speakers exist", "Byte", 901, 8, "0") +
               "</node>";
    return Product("<node name=\"" + model + "\"><node name=\"Setup\">" + Setup() + "</node>" + outputs + "</node>");
}

std::string FalvoControllerDefinition()
{
    std::string outputs = "<node name=\"Outputs\">";
    int base = 400;
    for (const char* name : {"Left", "Right", "Center", "Sub", "Rear left", "Rear right"}) {
        outputs += OutputFolder(name, base);
        base += 32;
    }
    // Six folders have moved the base to 400 + 6 * 32 = 592, so the group choices take bytes 592
    // to 595.
    for (const char* group : {"Subwoofer", "Centre", "Left/Right", "Surround"})
        outputs += Item(group, "Byte", base++, 8, "0");
    outputs += "</node>";
    const std::string audio = "<node name=\"Audio\">" + Item("Application", "Byte", 0, 8, "4") +
                              Item("Analogue Out", "Byte", 1, 8, "0") + "</node>";
    return Product("<node name=\"Falvo\"><node name=\"Setup\">" + Setup() + "</node>" + audio + outputs + "</node>");
}

void SpeakerSystemTest::TearDown()
{
    // The definition folder stays in place while the base class tears down and is released only
    // afterwards.
    ModelTest::TearDown();
    folder.reset();
}

CProduct* SpeakerSystemTest::MakeController(const CProductType* row)
{
    const std::string file = Util::String(row->GetFileName());
    // Assigning directly would build the new folder before destroying the old one, whose
    // destructor would then undo the new setup.
    folder.reset();  // its destructor puts the shipped folder back
    folder = std::make_unique<DefinitionFolder>(std::map<std::string, std::string>{
        {file, row->IsFalvoFamily() ? FalvoControllerDefinition() : SpeakerControllerDefinition("Controller")}});
    CProduct* controller = Make(row);
    EXPECT_NE(controller, nullptr);
    // A failed EXPECT does not stop the function, so a null controller must not be dereferenced
    // here.
    EXPECT_NE(controller ? controller->GetRootItem() : nullptr, nullptr);
    return controller;
}

CSpeaker* SpeakerSystemTest::Put(const CSpeakerType* type, int position)
{
    CSpeaker* speaker = CSpeaker::CreateAt(type, position);
    // A loudspeaker that refuses insertion is destroyed here, so the caller gets either an
    // inserted one or null.
    if (speaker && !speaker->OnInsert()) {
        CProduct::Destroy(speaker);
        return nullptr;
    }
    return speaker;
}

CItem* SpeakerSystemTest::SetupItem(const char* name)
{
    return GetFirstProduct()->GetRootItem()->Find(Util::String("Setup\\") + name);
}

CItem* SpeakerSystemTest::OutputsItem(const char* path)
{
    return GetFirstProduct()->GetRootItem()->Find(Util::String("Outputs\\") + path);
}
