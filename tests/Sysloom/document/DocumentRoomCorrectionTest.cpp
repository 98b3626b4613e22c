#include "DocumentFixture.h"

#include "model/CardProducts.h"
#include "model/items/Item.h"
#include "model/products/ModelRoomCorrection.h"
#include "model/products/PresetProduct.h"
#include "model/products/ProductClass.h"
#include "model/products/Typeable.h"
#include "roomcorrection/RoomCorrectionSeam.h"

namespace {

// A Tavin with its presets and user types, as the model's class has them.
class PresetsAndTypesProduct : public CProduct, public CPresetProduct, public CTypeable {
public:
    explicit PresetsAndTypesProduct(const CProductType* type)
        : CProduct(type, ImageSizeOf(ClassifyProductType(type))), CPresetProduct(this), CTypeable(this)
    {
    }
};

}  // namespace

class DocumentRoomCorrectionTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        Tulme::RegisterModelRoomCorrection();
    }
    void TearDown() override
    {
        DocumentTest::TearDown();
        SetModelRoomCorrection(nullptr);
    }

    CardMakers makers{{ProductClass::Tavin}, true};
};

TEST_F(DocumentRoomCorrectionTest, MeasurementsAndProfilesTravelWithTheDocument)
{
    const auto path = Scratch() / "room.ovl";
    WriteBytes(path, TavinDocument("<tulme><profile layout=\"0\" name=\"Front\"/>"
                                   "<measurement name=\"m\"><layout index=\"0\"/></measurement></tulme>\n"));
    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    IModelRoomCorrection& roomCorrection = GetModelRoomCorrection();
    EXPECT_EQ(roomCorrection.GetProfileCount(), 1);
    EXPECT_EQ(roomCorrection.GetMeasurementCount(), 1);
    EXPECT_TRUE(doc->IsRoomCorrectionReset());

    const std::string saved = ReadBytes(Save("again.ovl"));
    EXPECT_NE(saved.find("<tulme>"), std::string::npos);
    EXPECT_LT(saved.find("<Settings>"), saved.find("<tulme>"));
    EXPECT_NE(saved.find("name=\"Front\""), std::string::npos);

    ASSERT_TRUE(doc->OnNewDocument());
    EXPECT_EQ(roomCorrection.GetProfileCount(), 0) << "a new document has none";
    ASSERT_TRUE(doc->OnOpenDocument((Scratch() / "again.ovl").string()));
    EXPECT_EQ(roomCorrection.GetProfileCount(), 1);
    EXPECT_EQ(roomCorrection.GetMeasurementCount(), 1);
}

// The presets' room-profile choices name the document's profiles, which the
// file brings after the settings: each comes back as it was saved.
TEST_F(DocumentRoomCorrectionTest, ThePresetsRoomProfilesComeBackWithTheDocument)
{
    const auto chosenProfiles = [] {
        std::map<std::string, std::string> chosen;
        GetFirstProduct()->GetRootItem()->VisitWith([&](CItem* item) {
            if (item->GetName() == "RC profile" && item->GetValue() != 0)
                chosen[item->GetPath().c_str()] = item->GetText().c_str();
            return true;
        });
        return chosen;
    };
    SetProductMaker(ProductClass::Tavin, [](const CProductType* type) { return new PresetsAndTypesProduct(type); });
    const auto path = Scratch() / "room.ovl";
    WriteBytes(path, TavinDocument("<tulme><profile layout=\"0\" name=\"Front\"/></tulme>\n"));
    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    docPrompt.Expect("Apply Room Profiles", Answer::Yes);
    doc->ApplyRoomProfiles();
    const std::map<std::string, std::string> chosen = chosenProfiles();
    ASSERT_FALSE(chosen.empty());

    const std::filesystem::path saved = Save("again.ovl");
    ASSERT_TRUE(doc->OnNewDocument());
    ASSERT_TRUE(doc->OnOpenDocument(saved.string()));
    EXPECT_EQ(chosenProfiles(), chosen);
}

