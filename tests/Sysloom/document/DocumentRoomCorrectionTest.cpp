/*
 * Checks that room-correction records, the measurements and profiles, live and die with the
 * document. Each test writes a small document file into a scratch folder, opens it through the
 * document object, and reads the outcome from the product tree or from the process-wide lists of
 * measurements and profiles. Most then save under a second name, start a new document and reopen
 * the saved file, so what is found at the end came from disk and not from memory. Prompts are
 * scripted and reports collected before the call that raises them.
 */
#include "DocumentFixture.h"

#include "model/CardProducts.h"
#include "model/items/FolderItem.h"
#include "model/items/Item.h"
#include "model/products/ModelRoomCorrection.h"
#include "model/products/PresetProduct.h"
#include "model/products/ProductClass.h"
#include "model/products/Typeable.h"
#include "roomcorrection/Biquad.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/Profile.h"
#include "roomcorrection/RoomCorrectionSeam.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A Tavin with its presets and user types, as the model's class has them.
class PresetsAndTypesProduct : public CProduct, public CPresetProduct, public CTypeable {
public:
    // Bases are built in the order of the class's base list, so the CProduct part exists before
    // the two others are handed the pointer to this object.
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
        // The base tear-down runs while the room correction is still registered; the global
        // pointer is cleared only afterwards, so nothing stays registered for the next test.
        DocumentTest::TearDown();
        SetModelRoomCorrection(nullptr);
    }

    // As a member this is built before SetUp and destroyed after TearDown, so it spans the whole
    // life of the document under test.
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
    // This has to hold for the order check below to mean anything: a missing tag gives npos, the
    // largest value, and any position would count as lying before it.
    EXPECT_NE(saved.find("<tulme>"), std::string::npos);
    EXPECT_LT(saved.find("<Settings>"), saved.find("<tulme>"));
    EXPECT_NE(saved.find("name=\"Front\""), std::string::npos);

    // The new document empties the lists in between, so the counts after reopening can only come
    // from the saved file.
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
    // Maps the path of each "RC profile" item to its shown text, leaving out items whose value is
    // 0. The path as key means a choice that moved to another preset would be noticed, as well as
    // one whose text changed.
    const auto chosenProfiles = [] {
        std::map<std::string, std::string> chosen;
        GetFirstProduct()->GetRootItem()->VisitWith([&](CItem* item) {
            if (item->GetName() == "RC profile" && item->GetValue() != 0)
                chosen[item->GetPath().c_str()] = item->GetText().c_str();
            return true;
        });
        return chosen;
    };
    // The maker is replaced before the file is opened, so that the product built for the document
    // has presets to hold the choices.
    SetProductMaker(ProductClass::Tavin, [](const CProductType* type) { return new PresetsAndTypesProduct(type); });
    const auto path = Scratch() / "room.ovl";
    WriteBytes(path, TavinDocument("<tulme><profile layout=\"0\" name=\"Front\"/></tulme>\n"));
    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    docPrompt.Expect("Apply Room Profiles", WinUtil::IDYES);
    doc->ApplyRoomProfiles();
    const std::map<std::string, std::string> chosen = chosenProfiles();
    // Two empty maps would compare equal at the end, so at least one choice must have been made
    // here.
    ASSERT_FALSE(chosen.empty());

    const std::filesystem::path saved = Save("again.ovl");
    ASSERT_TRUE(doc->OnNewDocument());
    ASSERT_TRUE(doc->OnOpenDocument(saved.string()));
    EXPECT_EQ(chosenProfiles(), chosen);
}


// A preset's room profile stored by its name names a profile the file brings
// after the settings: it is taken once the profiles are read, and nothing is
// told lost.
TEST_F(DocumentRoomCorrectionTest, ARoomProfileStoredByNameIsTakenOnceTheProfilesAreRead)
{
    SetProductMaker(ProductClass::Tavin, [](const CProductType* type) { return new PresetsAndTypesProduct(type); });
    const auto path = Scratch() / "room.ovl";
    WriteBytes(path, TavinDocument("<Settings><node id=\"0x1\" name=\"Tavin\"><node name=\"Presets\"><node name=\"\">"
                                   "<item name=\"RC profile\">Front</item></node></node></node></Settings>\n"
                                   "<tulme><profile layout=\"0\" name=\"Front\"/></tulme>\n"));
    ReportCollectorScope reports;
    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    EXPECT_FALSE(reports.HasErrors()) << ::testing::PrintToString(reports.entries.empty() ? "" : reports.entries[0].text);
    // A cast across to a sibling base, which gives null if the product was not built by the maker
    // set above.
    auto* presets = dynamic_cast<CPresetProduct*>(GetFirstProduct());
    ASSERT_NE(presets, nullptr);
    // A missing preset and a missing item both end as null, so the one assertion below covers
    // both.
    CItem* profile = presets->GetPreset(0) ? presets->GetPreset(0)->Find("RC profile") : nullptr;
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetText(), "Front");
}

TEST_F(DocumentRoomCorrectionTest, AMeasurementsSampleFileIsFoundBesideTheDocumentBeingOpened)
{
    const auto folder = Scratch() / "measured";
    fs::create_directories(folder);
    // Samples are kept as floats scaled by 32768.
    const std::vector<float> samples{16384.0f, -8192.0f, 4096.0f, 0.0f};
    // Four floats make 16 bytes, written raw in the machine's own layout with no header.
    std::string bytes(samples.size() * sizeof(float), '\0');
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    WriteBytes(folder / "front-left.dat", bytes);
    const auto path = folder / "room.ovl";
    // The path is a bare file name, so the samples are found only if it is resolved against the
    // folder of the document.
    WriteBytes(path, TavinDocument("<tulme><measurement name=\"m\"><layout index=\"0\">"
                                   "<output channel=\"0\" Fs=\"48000\" SNR=\"40\" power=\"1\" path=\"front-left.dat\"/>"
                                   "</layout></measurement></tulme>\n"));
    ReportCollectorScope reports;
    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    // The system has no loudspeaker for the channel, which is told too.
    for (const std::string& warning : reports.Warnings())
        EXPECT_EQ(warning.find("measurement data file"), std::string::npos) << warning;
    ASSERT_EQ(Tulme::CMeasurement::GetCount(), 1);
    const Tulme::CMeasurement& measurement = *Tulme::CMeasurement::GetAt(0);
    // Must hold before the second sample is read by index below.
    ASSERT_EQ(measurement.GetSampleCount(0, 0), 4);
    // The second stored float is -8192, and -8192 / 32768 = -0.25, which binary floating point
    // holds exactly.
    EXPECT_DOUBLE_EQ(measurement.GetSamples(0, 0)[1], -0.25);
}

// The document counts as changed exactly when a save would write other
// measurements or profiles than it was opened with: whichever page changed
// them, and whether or not the presets were given the profiles. The title's
// mark says the same, and the file saved holds the change.
TEST_F(DocumentRoomCorrectionTest, TheRecordsASaveWritesMarkTheDocumentWhenTheyChangeAndOnlyThen)
{
    using Tulme::CMeasurement;
    using Tulme::CProfile;
    // Describes the current lists as text, measurements first: a profile "Front" with two filters
    // gives "profile Front with 2 filters". Gains and decay times do not appear in it.
    const auto records = [] {
        std::vector<std::string> names;
        for (int i = 0; i < CMeasurement::GetCount(); ++i)
            names.push_back("measurement " + std::string(CMeasurement::GetAt(i)->GetName().c_str()));
        for (int i = 0; i < CProfile::GetCount(); ++i)
            names.push_back("profile " + std::string(CProfile::GetAt(i)->GetName().c_str()) + " with " +
                            std::to_string(CProfile::GetAt(i)->GetBiquadCount()) + " filters");
        return names;
    };
    const auto path = Scratch() / "room.ovl";
    WriteBytes(path, TavinDocument("<tulme><profile layout=\"0\" name=\"Front\"/>"
                                   "<measurement name=\"m\"><layout index=\"0\"/></measurement></tulme>\n"));
    // Each change runs on a freshly opened file with one measurement and one profile, which is why
    // the cases may use index 0 unchecked.
    const struct {
        const char* name;
        std::function<void()> change;
        bool marks;
    } cases[] = {
        {"a measurement kept when the presets are not given the profiles",
         [&] {
             CMeasurement::Create("Auto L,R");
             docPrompt.Expect("Apply Room Profiles", WinUtil::IDNO);
             doc->ApplyRoomProfiles();
         },
         true},
        {"a profile a stopped build left", [] { CProfile::Create(0, "Auto"); }, true},
        {"a filter added by hand", [] { CProfile::GetAt(0)->GetBiquad(CProfile::GetAt(0)->AddBiquad())->G = -3; },
         true},
        {"a profile's target decay", [] { CProfile::GetAt(0)->SetTargetDecay(0.3); }, true},
        {"a measurement renamed", [] { CMeasurement::GetAt(0)->SetName("Lounge"); }, true},
        {"a measurement deleted", [] { delete CMeasurement::GetAt(0); }, true},
        {"a profile made and deleted again", [] { delete CProfile::Create(0, "Gone"); }, false},
        {"nothing", [] {}, false},
    };
    // Saves go to another name, so the file opened at the top of each pass stays as first written
    // and no case sees the changes of an earlier one.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(doc->OnOpenDocument(path.string()));
        EXPECT_FALSE(doc->IsModified()) << "as opened";
        each.change();
        docPrompt.ExpectScriptDone();
        EXPECT_EQ(doc->IsModified(), each.marks);
        EXPECT_EQ(doc->ShowsModified(), each.marks);
        if (!each.marks)
            continue;
        // Taken before the save, while the change exists only in memory, to be compared with what
        // the reopened file brings.
        const std::vector<std::string> changed = records();
        const fs::path saved = Save("again.ovl");
        EXPECT_FALSE(doc->IsModified()) << "once saved";
        EXPECT_FALSE(doc->ShowsModified()) << "once saved";
        ASSERT_TRUE(doc->OnNewDocument());
        EXPECT_FALSE(doc->IsModified()) << "a new document";
        ASSERT_TRUE(doc->OnOpenDocument(saved.string()));
        EXPECT_EQ(records(), changed) << "the saved file holds the change";
    }
}
