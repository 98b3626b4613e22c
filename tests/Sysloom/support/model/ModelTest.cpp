/*
 * Gives each model test a fresh system and takes it down again. SetUp registers the fakes before
 * it loads item types and creates the root; TearDown destroys the products while the fakes can
 * still answer, and unregisters them last. The registered pointers lead to members of the fixture,
 * so they must not outlive it.
 */
#include "model/ModelTest.h"

#include "catalogues/Catalogues.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"

#include <algorithm>

void DestroySystem()
{
    // Looks up the last product afresh each time, as Destroy changes the list; the loop ends only
    // because Destroy takes the product out of it.
    while (CProduct* last = SystemProducts().empty() ? nullptr : SystemProducts().back())
        CProduct::Destroy(last);
    for (auto& place : SpeakerTable())
        for (CProduct*& speaker : place) {
            // The place is emptied first, so the table never points at a product that is being
            // destroyed.
            CProduct* doomed = speaker;
            speaker = nullptr;
            CProduct::Destroy(doomed);
        }
    GetSystemState().Reset();
}

void ModelTest::SetUpTestSuite()
{
    BuildCatalogues();
}

void ModelTest::SetUp()
{
    GetSystemState().Reset();
    CProductType::SetDeveloperMode(false);
    SetModelShell(&shell);
    SetModelDocument(&document);
    SetModelPrompt(&prompt);
    SetProductLink(&link);
    SetSerialLine(&serial);
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItemType::RegisterBuiltInTypes();
    if (!CItem::GetRoot())
        CItem::CreateRoot("Products");
}

void ModelTest::TearDown()
{
    for (CProduct* product : held)
        CProduct::Destroy(product);
    held.clear();
    DestroySystem();
    // Checked after the products are gone, so prompts and serial traffic during their destruction
    // count as part of the script.
    prompt.ExpectScriptDone();
    serial.ExpectScriptDone();
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    DefinitionFiles::SetDataFolder({});
    SetModelShell(nullptr);
    SetModelDocument(nullptr);
    SetModelPrompt(nullptr);
    SetProductLink(nullptr);
    SetSerialLine(nullptr);
    CProductType::SetDeveloperMode(false);
}

CProduct* ModelTest::Make(const CProductType* type, bool interactive, bool addTasks)
{
    return CProduct::Create(type, interactive, addTasks);
}

CProduct* ModelTest::MakeHeld(const CProductType* type)
{
    CProduct* product = Make(type);
    if (!product)
        return nullptr;
    const auto& system = SystemProducts();
    // Only a product found neither in the system nor at a speaker place goes into held; one listed
    // in both would be destroyed twice.
    bool placed = std::find(system.begin(), system.end(), product) != system.end();
    for (const auto& place : SpeakerTable())
        placed = placed || std::find(std::begin(place), std::end(place), product) != std::end(place);
    if (!placed)
        held.push_back(product);
    return product;
}

void ModelTest::UseKey(int key, const char* legend, CProduct* product)
{
    SystemSource& source = SystemSources()[key];
    source.used = true;
    source.legend = legend;
    source.product = product;
}
