#pragma once

// A system for the dynamic-type rules: a controller (presets, user types and
// the Grelt's audio-module flag beside the product) loaded from a fixture
// definition file whose items name every generic type, with every variant
// registered; loudspeakers, sources and user types are placed by each test.

#include "ProductTestSupport.h"
#include "model/ModelTest.h"
#include "model/products/PresetProduct.h"
#include "model/products/Typeable.h"
#include "model/system/Speaker.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CEnumItemType;

class RuleController : public CProduct, public CPresetProduct, public CTypeable {
public:
    explicit RuleController(const CProductType* type)
        : CProduct(type, ImageSizeOf(ClassifyProductType(type))), CPresetProduct(this), CTypeable(this)
    {
    }
    bool IsGreltModuleVariant() const override { return audioModule; }
    bool audioModule = true;
};

using SP = CSpeakerType::SpeakerPosition;
using ChoiceList = std::vector<std::pair<std::string, int>>;

class DynamicTypesTest : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The product of the row, made from the fixture file (first: the controller).
    RuleController* MakeUnit(const CProductType* row);
    static CSpeaker* Place(const CSpeakerType* type, SP position);
    static void PlaceMains(const std::vector<SP>& positions);
    // Marks user types in the controller's room-profile table, in order.
    void SetUserTypes(RuleController& unit, const std::vector<std::tuple<int, std::string, bool, bool, bool>>& types);

    static CItem* ItemOf(CProduct* unit, const char* path);
    // The resolved type's name for the item.
    static std::string TypeNameOf(CProduct* unit, const char* path);
    // The resolved choices of the item's type.
    static ChoiceList ChoicesOf(CProduct* unit, const char* path);
    static ChoiceList ChoicesOf(const CEnumItemType& type);

    std::unique_ptr<DefinitionFolder> folder;
};
