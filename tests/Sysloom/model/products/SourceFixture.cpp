/*
 * Builds definition files in memory and the small systems that the source and address tests start
 * from. SourcesDefinition writes the XML, a DefinitionFolder puts it in place, and Make then
 * creates products that read it, so the folder has to exist before the product does. SetUp leaves
 * a Mirta as controller; StartWithJultzController replaces the whole system and its files. The key
 * helpers go through the product's source folders, so they work on products whose definition has a
 * Sources node.
 */
#include "SourceFixture.h"

#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/SourceKeys.h"

#include <cstring>

namespace {

std::string TypedByteItem(const char* name, int byte, int value, const std::string& type = "Byte")
{
    return "<item name=\"" + std::string(name) + "\" type=\"" + type + "\"><address byte=\"" + std::to_string(byte) +
           "\" bit=\"0\" length=\"8\"/>" + std::to_string(value) + "</item>";
}

}  // namespace

std::string SourcesDefinition(const std::string& model, const std::string& setupItems,
                              const std::set<int>& presentKeys, const std::string& inputType)
{
    std::string sources = "<node name=\"Sources\">";
    for (int key = 0; key < kSourceKeyCount; ++key) {
        // Key folders lie 12 bytes apart. Key 2 starts at 624: the present flag is there, the five
        // legend characters fill 625 to 629, and the four byte items follow at 630 to 633.
        const int base = 600 + key * 12;
        sources += "<node namenode=\"Legend\" optional=\"true\" type=\"bool\"><address byte=\"" +
                   std::to_string(base) + "\" bit=\"0\" length=\"1\"/>" + (presentKeys.count(key) ? "Yes" : "No");
        sources += "<item name=\"Legend\" type=\"string\" maxlength=\"5\"><address byte=\"" + std::to_string(base + 1) +
                   "\" bit=\"0\" length=\"40\"/>" + DefaultSourceLegends[key] + "</item>";
        // The input starts as the key number plus one, so key 5 holds 6 until something changes
        // it; tests rely on this to see an untouched key.
        sources += TypedByteItem("Comms type", base + 6, 0) + TypedByteItem("Comms address", base + 7, 0) +
                   TypedByteItem("Enabled", base + 8, 0) + TypedByteItem("input", base + 9, key + 1, inputType);
        sources += "</node>";
    }
    sources += "</node>";
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><product><xinclude href=\"Common.ovl\" once=\"true\"/>"
           "<node name=\"" + model + "\"><node name=\"Setup\">" + setupItems + "</node>" + sources +
           "</node></product>";
}

void SourcesTest::SetUp()
{
    ModelTest::SetUp();
    folder = std::make_unique<DefinitionFolder>(std::map<std::string, std::string>{
        {"Mirta.ovl", SourcesDefinition("Mirta", TypedByteItem("System address", 20, 4) + TypedByteItem("Controller", 21, 1) +
                                                    TypedByteItem("Product address", 22, 5))},
    });
    controller = Make(ProductRoles::Mirta());
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->IsController());
    // Legends are given to the keys without marking them used; a test claims the keys it needs
    // itself.
    for (int key = 0; key <= kNoSourceKey - 1; ++key)
        SystemSources()[key].legend = DefaultSourceLegends[key];
}

void SourcesTest::TearDown()
{
    // The system goes first, while the definition files it was made from are still in place.
    ModelTest::TearDown();
    folder.reset();
}

CItem* SourcesTest::KeyItem(CProduct* product, int key, const char* name)
{
    CItem* keyFolder = product->GetSourceFolder(key);
    CItem* item = keyFolder ? keyFolder->Find(name) : nullptr;
    EXPECT_NE(item, nullptr) << "key " << key << " item " << name;
    // After a failed expectation this returns null, so a caller that goes on to use the item needs
    // the key folder to be there.
    return item;
}

CProduct* SourcesTest::MakeOfCode(const char* code)
{
    const CProductType* row = FindRow([code](const CProductType& type) { return std::strcmp(type.GetCode(), code) == 0; });
    CProduct* product = Make(row);
    EXPECT_NE(product, nullptr);
    return product;
}

void SourcesTest::StartWithJultzController(const std::set<int>& presentKeys)
{
    // This ends the life of the Mirta made by SetUp, so pointers to it taken earlier must not be
    // used afterwards; controller is set anew below.
    DestroySystem();
    // The old folder hands the shipped files back when it goes: first.
    folder.reset();
    folder = std::make_unique<DefinitionFolder>(std::map<std::string, std::string>{
        {"Jultz.ovl", SourcesDefinition("Jultz", "", presentKeys)},
        {"Mirta.ovl", SourcesDefinition("Mirta", "")},
    });
    controller = Make(ProductRoles::Jultz());
    ASSERT_NE(controller, nullptr);
}

void SourcesTest::SetKeyAddress(CProduct* product, int key, int commsType, int address)
{
    KeyItem(product, key, "Comms type")->SetValue(commsType);
    KeyItem(product, key, "Comms address")->SetValue(address);
}
