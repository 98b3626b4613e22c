/*
 * Checks how products that keep their settings in a memory area are fetched and stored. The fake
 * link's areas stand for the unit's memory: a test fills them, Fetch reads them into data held
 * aside, and CommitFetch or OnFetched moves that data into the image and items, while Store writes
 * the image back. The first product of a system acts as its controller, which decides whether the
 * document's record is written too, so several tests insert a Mirta first to make the product
 * under test a source. Link, document and prompt are shared state that must be set before the call
 * that uses them.
 */
#include "FetchFixture.h"

#include "catalogues/Roles.h"
#include "model/items/FolderItem.h"
#include "model/items/IntegerItem.h"
#include "model/items/Item.h"
#include "model/products/families/Falvo.h"
#include "model/products/families/Grelt.h"
#include "model/products/families/Kemro.h"
#include "model/products/families/Lurvo.h"
#include "model/system/Speaker.h"

#include <cstring>

namespace {

class MemoryAreaModelsTest : public FetchModelTest {
protected:
    void SetUp() override
    {
        FetchModelTest::SetUp();
        // The identity the fake unit gives by default. A test that needs another one parses it
        // over this before its Fetch.
        link.identity.Parse("LR27");
    }

    // Searches from the root, so the path includes "Setup\\", unlike the paths given to GetItem.
    // The result is not checked; a wrong path gives a pointer that the callers use at once.
    static CItem* Item(CProduct* product, const char* path) { return product->GetRootItem()->Find(path); }

    // An area of the fake product filled with one byte value.
    void FillArea(int area, std::size_t size, unsigned char value)
    {
        // Replaces the area and also sets its length, so bytes written afterwards by index must
        // lie within that size.
        link.areas[area].assign(size, value);
    }

    static std::uint32_t Raw32(const Util::Buffer& bytes, std::size_t at)
    {
        // Copied byte by byte, as the offset need not be aligned for a 32-bit read. The caller
        // must make sure that four bytes are left from the offset on.
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }
};

// --- fetch: the scratch and its commit ---

TEST_F(MemoryAreaModelsTest, FetchReadsTheSettingsAreaAndChangesNothingUntilCommitted)
{
    struct Case {
        const CProductType* row;
        int area;
        int offset;
    };
    // Two layouts: the settings either start at the beginning of area 2 or lie at 0xF8000 inside
    // area 0. The offset is added to every address below.
    const Case cases[] = {
        {ProductRoles::LurvoModel2(), 2, 0},
        {ProductRoles::Mavet1(), 0, 0xF8000},
        {ProductRoles::Grelt(), 0, 0xF8000},
        {ProductRoles::Jultz(), 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row->GetCode());
        CProduct* product = Make(c.row);
        ASSERT_NE(product, nullptr);
        // Large enough for the settings behind the offset: for an offset of 0xF8000 the area gets
        // 0xF9000 bytes.
        FillArea(c.area, c.offset + 4096, 0);
        link.areas[c.area][c.offset + 0] = 77;  // "Setup\Volume"
        product->Fetch(0);
        // The default volume 20 must survive the Fetch in the item and in the image; 77 appears
        // after CommitFetch and not before.
        EXPECT_EQ(Item(product, "Setup\\Volume")->GetValue(), 20);
        EXPECT_EQ(product->GetImage()[0], 20);
        ASSERT_TRUE(product->CommitFetch());
        EXPECT_EQ(Item(product, "Setup\\Volume")->GetValue(), 77);
        EXPECT_TRUE(product->IsFetched());
        DestroySystem();
    }
}

TEST_F(MemoryAreaModelsTest, FetchThatFailsHalfWayLeavesImageAndItemsAsTheyWere)
{
    CProduct* lurvo = Make(ProductRoles::LurvoModel2());
    // Filled with 99 so that a single byte leaking out of a broken fetch would replace the 20
    // checked below.
    FillArea(2, 2048, 99);
    // One product goes through all three faults, so something left by one failed fetch would also
    // show in the next round.
    for (FakeLink::Fault fault : {FakeLink::Fault::Error, FakeLink::Fault::Cancel, FakeLink::Fault::ShortRead}) {
        link.nextFault = fault;
        EXPECT_ANY_THROW(lurvo->Fetch(0));
        EXPECT_FALSE(lurvo->HasFetchedData());
        // A later hook (a document load) finds nothing to take over.
        lurvo->OnFetched({}, false);
        EXPECT_EQ(lurvo->GetImage()[0], 20);
        EXPECT_EQ(Item(lurvo, "Setup\\Volume")->GetValue(), 20);
    }
}

// --- Lurvo ---

TEST_F(MemoryAreaModelsTest, LurvoWithDabTunerKeepsRegionAndBandInByte2038)
{
    // For comparison: without DAB the region sits in byte 2.
    CProduct* plain = Make(ProductRoles::LurvoModel1());
    EXPECT_EQ(plain->GetItem("Tuner region")->GetAddress(0).byte, 2);
    EXPECT_EQ(Item(plain, "Tuner\\DAB Tuner")->GetValue(), 0);
    DestroySystem();

    CProduct* dab = Make(ProductRoles::LurvoModel1Dab());
    EXPECT_EQ(Item(dab, "Tuner\\DAB Tuner")->GetValue(), 1);
    CItem* region = dab->GetItem("Tuner region");
    CItem* band = dab->GetItem("DAB band");
    // Moving the address must happen when the product is made, as no fetch or default run comes in
    // between.
    EXPECT_EQ(region->GetAddress(0).byte, 2038);
    EXPECT_EQ(region->GetAddress(0).bit, 1);
    EXPECT_EQ(region->GetAddress(0).length, 2);
    EXPECT_EQ(band->GetAddress(0).bit, 4);
    EXPECT_EQ(band->GetAddress(0).length, 3);
    region->SetValue(3);
    band->SetValue(5);
    // Region takes bits 1 and 2, band bits 4 to 6. With 3 and 5 that gives 6 + 80 = 86, and the
    // two must not touch each other's bits.
    EXPECT_EQ(dab->GetImage()[2038], (3 << 1) | (5 << 4));
}

TEST_F(MemoryAreaModelsTest, LurvoFetchCleansTunerPresetsAndTakesTheDabTunerFromTheIdentity)
{
    struct Case {
        const CProductType* row;
        // Whether the row's fetch tidies the presets. It does for models 1 and 3, while model 2
        // must keep the raw values.
        bool cleaned;
    };
    for (const Case& c : {Case{ProductRoles::LurvoModel1(), true}, Case{ProductRoles::LurvoModel2(), false},
                          Case{ProductRoles::LurvoModel3(), true}}) {
        SCOPED_TRACE(c.row->GetCode());
        CProduct* lurvo = Make(c.row);
        FillArea(2, 2048, 0);
        Util::Buffer& area = link.areas[2];
        area[16] = 1;        // "Controller"
        // The waveband starts at bit 1, hence the shift. A raw 6 is to come back as 2 where
        // presets are cleaned.
        area[304] = 6 << 1;  // preset 1: "Waveband" raw 6
        const std::uint32_t frequency = 0x12345678;
        std::memcpy(area.data() + 308, &frequency, 4);
        link.identity.Parse("LR15\rtuner dab");
        lurvo->Fetch(0);
        lurvo->OnFetched({}, false);
        // Cleaning clears the lower 16 bits of the frequency: 0x12345678 becomes 0x12340000.
        EXPECT_EQ(Raw32(lurvo->GetImage(), 308), c.cleaned ? 0x12340000u : frequency);
        EXPECT_EQ(Item(lurvo, "Tuner\\1\\Waveband")->GetValue(), c.cleaned ? 2 : 6);
        EXPECT_EQ(Item(lurvo, "Tuner\\DAB Tuner")->GetValue(), 1);
        DestroySystem();
    }
    // A model that reported DAB in the loop now answers without it and gets 0, so it is the
    // identity that decides and not the row.
    CProduct* lurvo = Make(ProductRoles::LurvoModel2());
    link.identity.Parse("LR27");
    link.areas[2][16] = 1;
    lurvo->Fetch(0);
    lurvo->OnFetched({}, false);
    EXPECT_EQ(Item(lurvo, "Tuner\\DAB Tuner")->GetValue(), 0);
}

TEST_F(MemoryAreaModelsTest, LurvoControllerErasesSegmentFiveOnlyForARecordThatFits)
{
    CProduct* lurvo = Make(ProductRoles::LurvoModel1());
    FillArea(2, 2048, 0);
    // Room for six segments of 0x4000 bytes. Segment 5 starts at 5 * 0x4000 = 0x14000, which is
    // where the record is looked for below.
    FillArea(0, 0x18000, 0xFF);
    // Seven bytes in all: a leading 3, three zeros and three bytes of content.
    const unsigned char record[] = {3, 0, 0, 0, 'a', 'b', 'c'};
    document.storedRecord = Util::Buffer(record, sizeof record);
    lurvo->Store(30);
    EXPECT_EQ(link.erased[0], (Util::Vector<int>{5}));
    EXPECT_EQ(std::memcmp(link.areas[0].data() + 0x14000, record, sizeof record), 0);
    // The settings in area 2 are written by the same Store; 20 is the default volume.
    EXPECT_EQ(link.areas[2][0], 20);

    link.erased.clear();
    // One byte more than the 0x4000 of a segment. The size must be checked before the erase, or a
    // record that cannot be written would cost the unit the one it has.
    document.storedRecord.assign(0x4001, 0);
    EXPECT_ANY_THROW(lurvo->Store(30));
    EXPECT_TRUE(link.erased.empty());
}

TEST_F(MemoryAreaModelsTest, NonControllersMarkTheDocumentsPlaceEmpty)
{
    // Takes the first place in the system, so that none of the products below becomes the
    // controller.
    Make(ProductRoles::Mirta());
    struct Case {
        const CProductType* row;
        int offset;
    };
    for (const Case& c : {Case{ProductRoles::LurvoModel2(), 0x14000}, Case{ProductRoles::Grelt(), 0xFA000},
                          Case{ProductRoles::FalvoModel2(), 0xFA000}}) {
        SCOPED_TRACE(c.row->GetCode());
        CProduct* product = Make(c.row);
        ASSERT_NE(product, nullptr);
        // Zeros, so that the 0xFFFFFFFF checked below can only have been written by the Store.
        FillArea(0, 0x100000, 0);
        FillArea(2, 2048, 0);
        product->Store(0);
        // Four bytes of 0xFF at the record's place mark it as empty. This is done by a plain
        // write: no segment is erased and the document is not asked for a record.
        EXPECT_EQ(Raw32(link.areas[0], c.offset), 0xFFFFFFFFu);
        EXPECT_TRUE(link.erased.empty());
        EXPECT_EQ(document.CountCalls("GetStoredRecord"), 0);
        // Removes this product alone. DestroySystem would take the Mirta as well, and the next
        // product would then be the controller.
        CProduct::Destroy(product);
    }
}

// --- Quenra family ---

TEST_F(MemoryAreaModelsTest, MavetStoresItsAreaWithoutADocument)
{
    // Made as the first product, yet it has no dealings with the document's record, unlike the
    // Lurvo and Grelt controllers.
    CProduct* mavet = Make(ProductRoles::Mavet1());
    // A pattern that differs from the values stored, so that bytes left alone can be recognised.
    FillArea(0, 0x100000, 0xEE);
    Item(mavet, "Setup\\Volume")->SetValue(33);
    mavet->Store(0);
    EXPECT_EQ(link.areas[0][0xF8000], 33);
    EXPECT_EQ(link.areas[0][0xF8000 + 1000], 0xEE);
    // This is the place where a Grelt or Falvo source marks the record as empty; a Mavet must
    // leave it as it was.
    EXPECT_EQ(Raw32(link.areas[0], 0xFA000), 0xEEEEEEEEu);
    EXPECT_EQ(document.CountCalls("GetStoredRecord"), 0);
}

// Adds the two things the Falvo tests need: an insertion as the user does it, and fetched data
// without a link.
class FalvoTest : public MemoryAreaModelsTest {
protected:
    CFalvo* InsertFalvo(const CProductType* row = ProductRoles::Falvo())
    {
        // Inserting a Falvo opens its dialog, so one must be allowed beforehand. The result is
        // null if the row gives another class.
        prompt.allowedInsertDialogs = 1;
        return dynamic_cast<CFalvo*>(Make(row, true));
    }
    // The fetched image says the unit is configured for the application.
    void FetchApplication(CProduct* falvo, int application)
    {
        // Works on a copy of the current image. The application goes into byte 200, and the volume
        // becomes 55 to differ from the default 20, so a test can see whether OnFetched took the
        // data over.
        Util::Buffer fetched = falvo->GetImage();
        fetched[200] = static_cast<unsigned char>(application);
        fetched[0] = 55;
        falvo->SetFetchedImage(fetched);
    }
};

TEST_F(FalvoTest, InsertionMakesTheTunerPartOnInputEight)
{
    for (const CProductType* row : {ProductRoles::Falvo(), ProductRoles::Istrel()}) {
        SCOPED_TRACE(row->GetCode());
        // Cleared per row because the number of dialogs is compared with 1 in each round.
        prompt.insertDialogs.clear();
        CFalvo* falvo = InsertFalvo(row);
        ASSERT_NE(falvo, nullptr);
        CProduct* tuner = falvo->GetTunerProduct();
        ASSERT_NE(tuner, nullptr);
        EXPECT_EQ(tuner->GetProductType(), ProductRoles::FalvoTuner());
        EXPECT_TRUE(tuner->IsSubUnit());
        EXPECT_EQ(tuner->GetTunerHost(), falvo);
        // The tuner part has a source key of its own, and the Falvo's audio input label for that
        // key must name input 8.
        const int key = tuner->GetSourceIndex();
        ASSERT_NE(key, kNoSourceKey);
        EXPECT_EQ(falvo->GetInputLabel(key, ConnectionKind::AudioMask)->GetValue(), 8);
        ASSERT_EQ(prompt.insertDialogs.size(), 1u);
        EXPECT_EQ(prompt.insertDialogs[0], row == ProductRoles::Istrel() ? InsertDialog::Istrel : InsertDialog::Falvo);
        DestroySystem();
    }
}

TEST_F(FalvoTest, DeletingAFalvoTakesItsTunerPartAlong)
{
    Make(ProductRoles::Mirta());
    CFalvo* falvo = dynamic_cast<CFalvo*>(Make(ProductRoles::FalvoModel2(), true));
    ASSERT_NE(falvo, nullptr);
    // Read before the Falvo is destroyed. Afterwards the pointer serves as a value to search for
    // and must not be followed.
    CProduct* tuner = falvo->GetTunerProduct();
    ASSERT_NE(tuner, nullptr);
    CProduct::Destroy(falvo);
    EXPECT_EQ(SystemProducts().size(), 1u);
    EXPECT_EQ(SystemProducts().Find(tuner), -1);
}

TEST_F(FalvoTest, DefaultsGiveAFalvoWithoutTunerPartOne)
{
    // Made without the insertion flag, which leaves the Falvo without a tuner part.
    CFalvo* falvo = dynamic_cast<CFalvo*>(Make(ProductRoles::Falvo()));
    ASSERT_NE(falvo, nullptr);
    ASSERT_EQ(falvo->GetTunerProduct(), nullptr);
    // The part is made even with the first argument false. The second run must find it and keep
    // it, so the system ends with two products: the Falvo and its tuner.
    falvo->ApplyDefaults(false, false);
    CProduct* tuner = falvo->GetTunerProduct();
    ASSERT_NE(tuner, nullptr);
    EXPECT_TRUE(tuner->IsSubUnit());
    falvo->ApplyDefaults(true, false);
    EXPECT_EQ(falvo->GetTunerProduct(), tuner);
    EXPECT_EQ(SystemProducts().size(), 2u);
}

TEST_F(FalvoTest, ReplacingTheTunerPartNeverDeletesTheNewOne)
{
    CFalvo* falvo = InsertFalvo();
    CProduct* first = falvo->GetTunerProduct();
    CProduct* second = Make(ProductRoles::FalvoTuner());
    // The new tuner needs a key before it is attached, because the Falvo sets the "Comms type" of
    // that key's folder.
    ASSERT_TRUE(second->AssignKeyLegend(6));
    // With true as second argument the previous part is deleted, so first is dangling from here on
    // and may only be compared.
    falvo->SetTunerProduct(second, true);
    EXPECT_TRUE(second->IsSubUnit());
    EXPECT_EQ(falvo->GetSourceFolder(6)->Find("Comms type")->GetValue(), 10);
    EXPECT_EQ(SystemProducts().Find(first), -1);
    EXPECT_EQ(falvo->GetTunerProduct(), second);
    // Old and new are the same product here. Deleting the old part without comparing the two would
    // destroy the one just attached.
    falvo->SetTunerProduct(second, true);
    EXPECT_NE(SystemProducts().Find(second), -1);
    // Detaching with null leaves the tuner in the system, although the second argument is the same
    // as when the first one was deleted.
    falvo->SetTunerProduct(nullptr, true);
    EXPECT_NE(SystemProducts().Find(second), -1);
    EXPECT_EQ(falvo->GetTunerProduct(), nullptr);
}

TEST_F(FalvoTest, FetchOfAUnitConfiguredForTheOtherRoleIsRefusedAndChangesNothing)
{
    // A controller-type unit fetched into a source.
    Make(ProductRoles::Mirta());
    CFalvo* source = dynamic_cast<CFalvo*>(Make(ProductRoles::FalvoModel2(), true));
    ASSERT_NE(source, nullptr);
    FetchApplication(source, 4);
    try {
        // This direction has to end in an exception with a message to the user; a silent cancel
        // counts as a failure too.
        source->OnFetched({}, false);
        ADD_FAILURE() << "no refusal";
    } catch (const Util::CancelException&) {
        ADD_FAILURE() << "cancelled";
    } catch (const Util::Exception& error) {
        const std::string name = source->GetDefaultName();
        EXPECT_EQ(std::string(error.what()),
                  "The " + name + " from which you are fetching is configured for use as a controller.\n"
                  "If you wish to use the " + name + " as a controller you should insert it into the system as the "
                  "first product.");
    }
    // The refused data is thrown away, so a later call cannot take it over after all.
    EXPECT_FALSE(source->HasFetchedData());
    EXPECT_EQ(source->GetImage()[0], 20);
    DestroySystem();

    // A source-type unit fetched into the controller: No cancels.
    CFalvo* controller = InsertFalvo();
    // In this direction the user is asked instead of refused. The answer must be queued under the
    // product's default name, which is the title of the question.
    FetchApplication(controller, 1);
    prompt.Expect(controller->GetDefaultName(), WinUtil::IDNO);
    EXPECT_THROW(controller->OnFetched({}, false), Util::CancelException);
    // The second button is the default, so pressing Enter without reading does not accept the
    // fetch.
    EXPECT_EQ(prompt.asked.back().style & WinUtil::MB_DEFBUTTON2, WinUtil::MB_DEFBUTTON2);
    EXPECT_EQ(controller->GetImage()[0], 20);
    EXPECT_EQ(Item(controller, "Setup\\Volume")->GetValue(), 20);
}

TEST_F(FalvoTest, ControllerKeepsOnlyTheLoudspeakersItsApplicationDrives)
{
    for (int application : {4, 0}) {
        SCOPED_TRACE(application);
        CFalvo* falvo = InsertFalvo();
        prompt.insertDialogs.clear();
        // A speaker goes to every position, so that whatever the application does not drive is
        // there to be removed.
        for (int position = 0; position < kSpeakerPositionCount; ++position)
            CSpeaker::CreateAt(SpeakerRoles::GenericActive(), position);
        FetchApplication(falvo, application);
        // Has to exist before OnFetched, since it collects the reports made while it is alive.
        CapturedReports reports;
        falvo->OnFetched({}, true);
        EXPECT_EQ(Item(falvo, "Setup\\Volume")->GetValue(), 55);
        // Application 4 must give no report. Application 0 is two-channel, so of all the positions
        // just the front left and right may remain, and the change is reported once.
        if (application == 4) {
            EXPECT_TRUE(reports.reports.empty());
        } else {
            EXPECT_EQ(CountSpeakersWhere([](const CSpeaker& speaker) {
                          return speaker.GetPosition() != CSpeakerType::FrontLeft &&
                                 speaker.GetPosition() != CSpeakerType::FrontRight;
                      }),
                      0);
            ASSERT_EQ(reports.reports.size(), 1u);
            EXPECT_EQ(reports.reports[0].second,
                      "The speakers have been adjusted to fit the application type (Two-channel analogue)");
        }
        DestroySystem();
    }
}

TEST_F(FalvoTest, InternalTunerOnInputEightBecomesTheTunerPart)
{
    // A phantom key on audio input 8 (the built-in tuner) gets a tuner part.
    CFalvo* falvo = dynamic_cast<CFalvo*>(Make(ProductRoles::Falvo()));
    ASSERT_NE(falvo, nullptr);
    UseKey(5, "Radio");
    falvo->GetInputLabel(5, ConnectionKind::AudioMask)->SetValue(8);
    // The key is in use but has no product behind it. Finding input 8 on it, this call makes the
    // tuner and puts it on the key.
    falvo->UpdateConnections();
    CProduct* tuner = falvo->GetTunerProduct();
    ASSERT_NE(tuner, nullptr);
    EXPECT_EQ(tuner->GetProductType(), ProductRoles::FalvoTuner());
    EXPECT_TRUE(tuner->IsSubUnit());
    EXPECT_EQ(CProduct::GetPexilKeyProduct(5), tuner);
    DestroySystem();

    // A Falvo tuner product already on such a key is attached as it is.
    falvo = dynamic_cast<CFalvo*>(Make(ProductRoles::Falvo()));
    // This time the key already has a tuner when the connections are updated; it must be taken as
    // the part, with no second one made.
    CProduct* standing = Make(ProductRoles::FalvoTuner());
    ASSERT_TRUE(standing->AssignKeyLegend(5));
    falvo->GetInputLabel(5, ConnectionKind::AudioMask)->SetValue(8);
    falvo->UpdateConnections();
    EXPECT_EQ(falvo->GetTunerProduct(), standing);
    EXPECT_TRUE(standing->IsSubUnit());
}

// --- Grelt ---

TEST_F(MemoryAreaModelsTest, GreltWithoutTheModuleStoresOnlyTheApplicationsItKnows)
{
    struct Case {
        const char* identity;
        int application;
        // The low three bits of settings byte 200 after the store.
        int stored;
    };
    // Without an AMV part in the identity, 3 and 6 are stored as 1, and 5 and 7 as 0, while 2
    // passes unchanged. With it, the value is stored as set.
    const Case cases[] = {
        {"GRL3", 3, 1}, {"GRL3", 6, 1}, {"GRL3", 5, 0}, {"GRL3", 7, 0}, {"GRL3", 2, 2},
        {"GRL3 AMV3", 3, 3}, {"GRL4 AMV4", 7, 7}, {"Ombrel AMVO", 5, 5},
    };
    CapturedReports reports;  // the Ombrel answers without a model number
    CGrelt* grelt = dynamic_cast<CGrelt*>(Make(ProductRoles::Grelt()));
    ASSERT_NE(grelt, nullptr);
    EXPECT_TRUE(grelt->moduleVariant);
    // One Grelt goes through all the cases. After five identities without the module, "GRL3 AMV3"
    // must bring the full range back, so the variant has to be set anew by each fetch.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.identity << " " << c.application);
        FillArea(0, 0x100000, 0);
        link.identity.Parse(c.identity);
        grelt->Fetch(0);
        grelt->OnFetched({}, false);
        // Set after OnFetched, which would otherwise overwrite it with the zeros from the area.
        Item(grelt, "Audio\\Application")->SetValue(c.application);
        grelt->Store(0);
        EXPECT_EQ(link.areas[0][0xF8000 + 200] & 7, c.stored);
    }
    // Each store builds the controller's record once, before it writes.
    EXPECT_EQ(document.CountCalls("GetStoredRecord"), static_cast<int>(std::size(cases)));
}

TEST_F(MemoryAreaModelsTest, GreltControllerTellsAnAnalogueFrontByItsModuleVariant)
{
    const CSpeakerType* analogue = CSpeakerType::Find("Analogue [active]", false);
    ASSERT_NE(analogue, nullptr);
    for (bool fetchedWithoutModule : {false, true}) {
        SCOPED_TRACE(fetchedWithoutModule);
        CGrelt* grelt = dynamic_cast<CGrelt*>(Make(ProductRoles::Grelt()));
        ASSERT_NE(grelt, nullptr);
        // A new Grelt counts as having the module. A fetch from a unit that answers "GRL3" is the
        // way to change that.
        if (fetchedWithoutModule) {
            FillArea(0, 0x100000, 0);
            link.identity.Parse("GRL3");
            grelt->Fetch(0);
            grelt->OnFetched({}, false);
        }
        InsertSpeaker(analogue, CSpeakerType::FrontLeft, true, true);
        // The same speaker gives 3 with the module and 1 without it, in line with the 3 that is
        // stored as 1 in the test above.
        EXPECT_EQ(Item(grelt, "Audio\\Application")->GetValue(), fetchedWithoutModule ? 1 : 3);
        DestroySystem();
    }
}

// --- Kemro and Jultz ---

TEST_F(MemoryAreaModelsTest, KemroKeyFoldersFollowTheSystemOrTheirOwnEnabledItems)
{
    CProduct* controller = Make(ProductRoles::Jultz());
    // Enabled: keys 0 and 1 by the definition, key 4 set here.
    controller->GetSourceFolder(4)->Find("Enabled")->SetValue(1);
    // As controller the product tells the system which keys are in use, going by its own "Enabled"
    // items.
    controller->ApplyDefaults(false, false);
    for (int key = 0; key < kSourceKeyCount; ++key)
        EXPECT_EQ(SystemSources()[key].used, key < 2 || key == 4) << key;
    DestroySystem();

    // Another product: the folders of keys not in use are switched off.
    Make(ProductRoles::Mirta());
    UseKey(3, "Sat");
    // Behind a Mirta the direction is reversed: the system's keys decide about the folders. Folder
    // 3 is switched on first to show that a key in use keeps its folder, and the system's own
    // entry must not change.
    CProduct* jultz = new CJultz(ProductRoles::Jultz());
    jultz->GetSourceFolder(3)->AsOptionalFolder()->SetPresent(true);
    jultz->ApplyDefaults(false, false);
    EXPECT_EQ(jultz->GetSourceFolder(0)->GetValue(), 0);
    EXPECT_EQ(jultz->GetSourceFolder(3)->GetValue(), 1);
    EXPECT_TRUE(SystemSources()[3].used);
}

TEST_F(MemoryAreaModelsTest, KemroChecksumsMakeTheirRunsAddUpToZero)
{
    // The audio items cover bytes 10, 12 and 13, one of them in an inner folder and out of order,
    // and the checksum follows in byte 14. Byte 11 has no item. In "Sources" the checksum at 40
    // lies below the item at 41.
    const std::string definition =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<product><xinclude href=\"Common.ovl\" once=\"true\"/>"
        "<node name=\"Jultz\"><node name=\"Setup\"/>"
        "<node name=\"Audio\"><node name=\"Inner\">"
        "<item name=\"B\" type=\"Byte\"><address byte=\"12\" bit=\"0\" length=\"8\"/>3</item></node>"
        "<item name=\"A\" type=\"Byte\"><address byte=\"10\" bit=\"0\" length=\"8\"/>1</item>"
        "<item name=\"C\" type=\"Byte\"><address byte=\"13\" bit=\"0\" length=\"8\"/>4</item></node>"
        "<item name=\"Audio Checksum\" type=\"Byte\"><address byte=\"14\" bit=\"0\" length=\"8\"/>0</item>"
        "<node name=\"Sources\"><item name=\"S\" type=\"Byte\"><address byte=\"41\" bit=\"0\" length=\"8\"/>9</item>"
        "<item name=\"Source Checksum\" type=\"Byte\"><address byte=\"40\" bit=\"0\" length=\"8\"/>7</item>"
        "</node></node></product>\n";
    DefinitionFolder folder({{"Jultz.ovl", definition}});
    CKemro* jultz = dynamic_cast<CKemro*>(Make(ProductRoles::Jultz()));
    ASSERT_NE(jultz, nullptr);
    // A byte without an item still counts. The run is 1 + 2 + 3 + 4 = 10, so the checksum is 256 -
    // 10 = 246, or 0xF6, and run and checksum add up to 0 in eight bits.
    jultz->GetImage()[11] = 2;
    FillArea(2, 1024, 0x55);
    jultz->Store(0);
    EXPECT_EQ(link.areas[2][14], 0xF6);
    EXPECT_EQ(Item(jultz, "Audio Checksum")->GetValue(), 0xF6);
    // A checksum item at the folder's lowest byte is left alone.
    EXPECT_EQ(link.areas[2][40], 7);
    EXPECT_EQ(link.areas[2][100], 0) << "the image is written whole, without the product's bytes";

    // A run of another length than the one demanded, or an item outside the
    // image, leaves the checksum alone.
    CItem* checksum = Item(jultz, "Audio Checksum");
    checksum->SetValue(0);
    // The run from byte 10 to 13 is four bytes long, so a demand for 3 changes nothing and the 4
    // below sets the value.
    jultz->SetChecksum(Item(jultz, "Audio"), checksum, 3);
    EXPECT_EQ(checksum->GetValue(), 0);
    jultz->SetChecksum(Item(jultz, "Audio"), checksum, 4);
    EXPECT_EQ(checksum->GetValue(), 0xF6);
    // Moves the checksum to byte 4000, beyond the image. Value 1 must then survive the call, which
    // has to notice this before it reads or writes there.
    checksum->AddAddress({4000, 0, 8}, 0);
    checksum->SetValue(1);
    jultz->SetChecksum(Item(jultz, "Audio"), checksum);
    EXPECT_EQ(checksum->GetValue(), 1);
}

}  // namespace
