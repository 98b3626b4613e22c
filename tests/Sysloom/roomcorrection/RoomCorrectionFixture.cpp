/*
 * Builds the small system that the room correction tests run on and the helpers that turn records
 * into text and back. SetUp prepares a scratch data folder, and UseController writes a definition
 * file there and makes a controller from it. Tests then choose bass rows and place loudspeakers
 * before the layouts are built. Bass settings, product makers and room correction records are
 * global, so TearDown puts them back.
 */
#include "RoomCorrectionFixture.h"

#include "catalogues/Roles.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/products/ProductClass.h"
#include "model/products/Typeable.h"
#include "model/products/SystemState.h"
#include "model/system/BassConfig.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/RoomCorrection.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include "foundation/XHTML.h"
#include "foundation/XML.h"

#include <cstring>
#include <fstream>

namespace {

// The least a controller needs here: a product with an image of its class's size that also keeps
// user types.
class TypeableController : public CProduct, public CTypeable {
public:
    explicit TypeableController(const CProductType* type)
        : CProduct(type, ImageSizeOf(ClassifyProductType(type))), CTypeable(this)
    {
    }
};

// Markup for one crossover item of eight bits at the given image byte, with 80 as its text.
std::string Crossover(const char* name, int byte)
{
    return std::string("<item name=\"") + name + "\" type=\"Byte\"><address byte=\"" + std::to_string(byte) +
           "\" bit=\"0\" length=\"8\"/>80</item>";
}

// The include is found because SetUp copies Common.ovl into the same folder. The node and item
// names must agree with the paths in SetCrossover.
std::string ControllerDefinition()
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><product><xinclude href=\"Common.ovl\" once=\"true\"/>"
           "<node name=\"Controller\"><node name=\"Outputs\">" +
           Crossover("Crossover (Music)", 900) + Crossover("Crossover (Logic)", 901) +
           Crossover("Crossover (5.1)", 902) + "</node></node></product>";
}

}  // namespace

std::vector<std::string> ReportLog::At(int level) const
{
    std::vector<std::string> texts;
    for (const auto& [reportLevel, text] : reports)
        if (reportLevel == level)
            texts.push_back(text);
    return texts;
}

void RoomCorrectionTest::SetUp()
{
    ModelTest::SetUp();
    GetSystemState().bass = {};
    Tulme::ResetRoomCorrection();
    dataFolder = TestSupport::MakeScratchFolder("ovl");
    // Copied into a scratch folder because UseController writes its own definition files beside
    // them.
    for (const char* shipped : {"Common.ovl", "RoomCorrection.img"})
        std::filesystem::copy_file(std::filesystem::path(ORVANE_OVL_FOLDER) / shipped, dataFolder / shipped);
    // Must precede UseController, whose product loads its definition from this folder.
    DefinitionFiles::SetDataFolder(dataFolder);
    UseController(ProductRoles::Hovan());
}

// The old system goes first, then the definition file is written under the row's file name,
// because Make needs both the file and the maker in place. The class is remembered so that
// TearDown can remove its maker. A failed assertion leaves only this function, not the calling
// test.
void RoomCorrectionTest::UseController(const CProductType* row, ProductMaker maker)
{
    DestroySystem();
    TestSupport::WriteFile(dataFolder / std::string(Util::String(row->GetFileName())), ControllerDefinition());
    makers.push_back(ClassifyProductType(row));
    if (!maker)
        maker = [](const CProductType* type) { return new TypeableController(type); };
    SetProductMaker(makers.back(), std::move(maker));
    controller = Make(row);
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetRootItem(), nullptr);
}

void RoomCorrectionTest::TearDown()
{
    Tulme::ResetRoomCorrection();
    ModelTest::TearDown();
    // A class used twice is listed twice, and clearing it again does no harm.
    for (ProductClass productClass : makers)
        SetProductMaker(productClass, {});
    GetSystemState().bass = {};
}

void RoomCorrectionTest::SetBass(int layout, const char* name)
{
    for (const BassConfigRow& row : BassConfigTable) {
        if (std::strcmp(row.name, name) != 0)
            continue;
        CBassConfig& config = CBassConfig::Get(layout);
        // Find gets the row's three settings and a variant number. Variants 0 to 3 are tried until
        // the wanted row is current, and none if it already is.
        for (int variant = 0; variant < 4 && config.GetRow() != row.id; ++variant)
            config.Find(row.front, row.centre, row.subwooferOption, variant);
        ASSERT_EQ(config.GetRow(), row.id) << name << " in layout " << layout;
        return;
    }
    FAIL() << "no bass configuration row " << name;
}

// The layout must be 0, 1 or 2, as it indexes the names directly. The controller has to be the
// first product.
void RoomCorrectionTest::SetCrossover(int layout, int hertz)
{
    static const char* const names[] = {"Outputs\\Crossover (Music)", "Outputs\\Crossover (Logic)",
                                        "Outputs\\Crossover (5.1)"};
    CItem* item = GetFirstProduct()->GetRootItem()->Find(names[layout]);
    ASSERT_NE(item, nullptr);
    item->SetText(std::to_string(hertz).c_str());
}

CSpeaker* RoomCorrectionTest::Place(int position, bool subwoofer)
{
    CSpeaker* speaker = CSpeaker::CreateAt(
        subwoofer ? SpeakerRoles::GenericSubwoofer() : SpeakerRoles::GenericPassive(), position);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. A null result therefore reaches the caller.
    EXPECT_NE(speaker, nullptr) << position;
    return speaker;
}

// The same bass row in all three layouts makes them collapse into one, which the last assertion
// checks.
void RoomCorrectionTest::PlaceThreeFronts()
{
    for (int layout = 0; layout < 3; ++layout)
        SetBass(layout, "L");
    for (int position : {CSpeakerType::FrontLeft, CSpeakerType::FrontRight, CSpeakerType::FrontCentre})
        Place(position);
    Tulme::CLayout::BuildLayouts();
    ASSERT_EQ(Tulme::CLayout::GetCount(), 1);
}

// A cross cast between two bases, so a maker given to UseController must make a product that is
// also a CTypeable.
CTypeable& RoomCorrectionTest::Controller() const
{
    return *dynamic_cast<CTypeable*>(controller);
}

void TextStream::WriteAt(std::uint64_t bytePosition, const void* bytes, std::size_t count)
{
    // Grows the text when the write ends past it and never shortens it, so earlier bytes can be
    // overwritten in place.
    content.resize(std::max<std::size_t>(content.size(), bytePosition + count));
    std::copy_n(static_cast<const char*>(bytes), count, content.begin() + static_cast<std::ptrdiff_t>(bytePosition));
}

std::string TextStream::Text()
{
    // A last line still pending is ended first, or it would be lacking from the text.
    if (!pendingLine.empty())
        EndLine();
    std::string text = content;
    std::erase(text, '\r');
    return text;
}

std::string WriteTulmeText()
{
    // The inner block ends the element's life, and with it writes the closing tag, before the text
    // is taken.
    TextStream stream;
    {
        Util::XHTML::Element tulme(stream.GetWriter(), "tulme");
        Tulme::WriteTulme(stream.GetWriter());
    }
    return stream.Text();
}

void ReadTulmeText(const std::string& children, const std::string& documentPath)
{
    Tulme::ResetRoomCorrection();
    Util::XMLDoc document;
    // Text that contains a tulme element is taken as a whole document, anything else is wrapped in
    // one.
    const std::string text = children.find("<tulme") != std::string::npos ? children : "<tulme>" + children + "</tulme>";
    if (documentPath.empty()) {
        document.Parse(text);
    } else {
        // Going through a file gives the document a folder, against which relative sample file
        // names are resolved.
        TestSupport::WriteFile(documentPath, text);
        document.Load(documentPath);
    }
    Tulme::ReadTulme(document.GetRoot());
}
