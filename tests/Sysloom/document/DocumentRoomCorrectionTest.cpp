#include "DocumentFixture.h"

#include "model/CardProducts.h"
#include "model/products/ModelRoomCorrection.h"
#include "roomcorrection/RoomCorrectionSeam.h"

namespace {

std::string TavinDocument(const std::string& tulme)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<document configversion=\"5.2.0.0\" schema=\"5\">\n"
           "<source id=\"0x1\" name=\"9TV40\" type=\"9TV40\" />\n" + tulme + "</document>\n";
}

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
