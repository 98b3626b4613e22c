/*
 * Reaches room correction the way the rest of the model does, through the IModelRoomCorrection
 * interface and the model document. The tests read, write and reset records through it and look at
 * the profile directory inside the controller's image. The implementation has to be registered
 * before GetModelRoomCorrection is used.
 */
#include "RoomCorrectionFixture.h"

#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/Profile.h"
#include "roomcorrection/RoomCorrectionSeam.h"

#include "model/products/ModelDocument.h"
#include "model/products/Typeable.h"

#include "foundation/XML.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Tulme;

namespace {

// Registers the implementation once the base fixture is ready and removes it before the base is
// torn down.
class SeamTest : public RoomCorrectionTest {
protected:
    void SetUp() override
    {
        RoomCorrectionTest::SetUp();
        RegisterModelRoomCorrection();
    }
    void TearDown() override
    {
        SetModelRoomCorrection(nullptr);
        RoomCorrectionTest::TearDown();
    }
};

TEST_F(SeamTest, TheDocumentReachesTheRecordsThroughTheSeam)
{
    IModelRoomCorrection& seam = GetModelRoomCorrection();
    Util::XMLDoc document;
    document.Parse(R"(<tulme><profile layout="0" name="Front"/><measurement name="m"><layout index="0"/></measurement>)"
                   R"(<measurement name="n"/></tulme>)");
    seam.ReadXml(document.GetRoot());
    EXPECT_EQ(seam.GetProfileCount(), 1);
    EXPECT_EQ(seam.GetMeasurementCount(), 2);
    EXPECT_EQ(CLayout::GetCount(), 1);  // rebuilt by the reading

    TextStream stream;
    seam.WriteXml(stream.GetWriter());
    const std::string text = stream.Text();
    EXPECT_NE(text.find(R"(<profile TRT60="-999.00000000" layout="0" name="Front">)"), std::string::npos) << text;
    // Profiles are written ahead of measurements.
    EXPECT_LT(text.find("<profile"), text.find("<measurement"));

    seam.Reset();
    EXPECT_EQ(seam.GetProfileCount(), 0);
    EXPECT_EQ(seam.GetMeasurementCount(), 0);
    // The reset leaves no layouts. Building them again gives one even with no loudspeakers placed,
    // as the three cleared bass settings are alike.
    seam.BuildLayouts();
    EXPECT_EQ(CLayout::GetCount(), 1);
}

TEST_F(SeamTest, AStoreKeepsTheDirectoryItReadWhileNoBlockIsWritten)
{
    // One of the maker's products, which the placeholder image may not reach.
    link.identity.NormaliseModelName("HVN-1");
    // A profile missing from the directory below, so that a rebuilt directory would differ from
    // the bytes read.
    CProfile::Create(0, "Lounge");
    // What the controller holds, as a store re-reads it before writing.
    const auto block = Controller().GetProfileBlock();
    unsigned char asRead[CProfile::directorySize];
    std::memset(asRead, 0, sizeof asRead);
    // The literal is split because B is a hex digit and would otherwise join the escape before it.
    // The length is explicit since the text begins with a zero byte.
    std::memcpy(asRead, "\x00" "Bypassed  \x70\x80\x90\xFF", 15);
    std::memcpy(block.data(), asRead, sizeof asRead);
    GetModelRoomCorrection().BuildDirectory();
    EXPECT_EQ(std::memcmp(block.data(), asRead, sizeof asRead), 0);
}

TEST_F(SeamTest, ControllersWarnOfMissingProfilesThroughTheDocument)
{
    const auto block = Controller().GetProfileBlock();
    // Names a profile that the document does not have. The name is padded with spaces to ten
    // characters, and they are gone from the name of the profile that the check adds.
    std::memcpy(block.data() + 14, "\x01" "Kitchen   \x70\x80\x90\xFF", 15);
    ReportLog log;
    GetModelDocument().WarnMissingRoomCorrectionData();
    EXPECT_EQ(log.At(1).size(), 1u);
    ASSERT_EQ(CProfile::GetCount(), 1);
    EXPECT_EQ(CProfile::GetAt(0)->GetName(), "Kitchen");
}

}  // namespace
