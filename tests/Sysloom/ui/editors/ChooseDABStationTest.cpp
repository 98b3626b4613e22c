// The DAB station chooser over a small station list that holds every case of
// its rules, the shipped list, and a missing one.

#include "EditorsFixture.h"

#include "support/Sandbox.h"
#include "foundation/Settings.h"
#include "model/items/DefinitionFiles.h"
#include "ui/editors/ChooseDABStation.h"
#include "ui/properties/DABStationChooser.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Two countries out of order; in "Norland" a region without stations, a
// region of data services and stations without ids, and one with duplicate
// names; "Sudmark" has a single region.
constexpr const char* kStations = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<list>
  <country name="Sudmark">
    <region name="Coast">
      <station serviceid="0x10" name="Coast FM" shortname="CstFM"/>
    </region>
    <region name="Empty"/>
  </country>
  <country name="Norland">
    <region name="Plains">
      <station serviceid="101" name="Plains Radio Network" content1="Music" content2="Pop"/>
      <station serviceid="102" name="Plains Radio Network" shortname="PRN2" content1="music"/>
      <station serviceid="103" name="Weather" content1="dAtA"/>
      <station serviceid="104" name="Databank" content1="Database"/>
      <station name="No Id"/>
      <station serviceid="0" name="Zero Id"/>
      <station serviceid="twelve" name="Bad Id"/>
      <station serviceid="105" name="Talk"/>
    </region>
    <region name="Data Only">
      <station serviceid="201" name="Ticker" content1="DATA"/>
      <station name="Nothing"/>
    </region>
    <region name="Bare"/>
  </country>
  <other name="Ignored"/>
</list>
)";

// Reads the entries in display order, so comparing the result with a QStringList checks sorting,
// omissions and repeated entries in one go.
QStringList Entries(const QComboBox& list)
{
    QStringList entries;
    for (int at = 0; at < list.count(); ++at)
        entries << list.itemText(at);
    return entries;
}

// Each test gets its own station list file and starts from the same two stored selections. The
// dialog reads its start position from these and writes changes back, so a test can seed them
// before construction and inspect them afterwards.
class ChooseDABStationTest : public EditorsTest {
protected:
    void SetUp() override
    {
        // The base class must go first: it creates the application object, without which no widget
        // can be built, and puts the responder into unattended mode.
        EditorsTest::SetUp();
        folder = TestSupport::MakeScratchFolder("dab");
        // The selections outlast a single dialog and can outlast a test: the cancel test ends with
        // a region of -1. Without this reset the outcome would depend on test order.
        country() = 0;
        region() = 0;
    }
    // Hands out a reference, so the same accessor serves for seeding the stored index and for
    // reading what the dialog stored.
    static int& country() { return WinUtil::_CStatic<int>::Get("Options", "DAB Country Selection", 0); }
    static int& region() { return WinUtil::_CStatic<int>::Get("Options", "DAB Region Selection", 0); }
    void WriteList(const char* text)
    {
        // The temporary stream is destroyed at the end of this statement, which closes and flushes
        // the file before the data folder is set and a dialog can read it.
        std::ofstream(folder / "dab.xml") << text;
        DefinitionFiles::SetDataFolder(folder);
    }
    // Picks the entry with a key press, as a user would.
    // Runs the dialog modally; act works in it as a user would (without
    // closing it, it ends with Cancel). Answers the dialog's result.
    static int Run(CChooseDABStation& dialog, const std::function<void(CChooseDABStation&)>& act)
    {
        // The script has to be queued before DoModal, which doesn't return until the dialog has
        // ended. Capturing the dialog by reference is enough because the action runs inside that
        // call.
        MFCUtil::CResponder::Instance().ScriptDialog(
            MFCUtil::IDCANCEL, [&dialog, act](QWidget*) { act(dialog); });
        return dialog.DoModal();
    }
    // Steps with arrow keys because QComboBox then emits its user activation signals, which
    // setCurrentIndex doesn't. The entries passed on the way become current too, so a dialog
    // reacting to the change sees each of them.
    static void Choose(QComboBox& list, const QString& text)
    {
        list.setFocus();
        // Searches downwards first. With nothing selected the index is -1, and -1 + 1 < count
        // still allows the first step of a filled list.
        while (list.currentText() != text && list.currentIndex() + 1 < list.count())
            QTest::keyClick(&list, Qt::Key_Down);
        // Reached without a match only at the last entry, so the upward search covers whatever lay
        // above the start. From "Sudmark" to "Norland" the first loop stops at index 1 and one Up
        // key reaches index 0.
        while (list.currentText() != text && list.currentIndex() > 0)
            QTest::keyClick(&list, Qt::Key_Up);
        // A fatal failure leaves only this function; the calling action carries on with its next
        // step.
        ASSERT_EQ(list.currentText(), text);
    }

    void Walk(CChooseDABStation& dialog);

    std::filesystem::path folder;
};

}  // namespace

TEST_F(ChooseDABStationTest, TheListsFollowTheStationListsRules)
{
    WriteList(kStations);
    CChooseDABStation dialog;
    const int result = Run(dialog, [this](CChooseDABStation& dialog) { Walk(dialog); });
    EXPECT_EQ(result, MFCUtil::IDOK);
    // The file writes this id as "0x10", so hexadecimal ids must be read as well as decimal ones.
    // The legend is the short name, although "Coast FM" would itself fit in eight characters.
    EXPECT_EQ(dialog.GetStation().serviceId, 0x10);
    EXPECT_EQ(dialog.GetLegend(), "CstFM");
}

// Runs inside the modal loop, and its last step has to close the dialog with OK, otherwise Run
// ends it with Cancel. The order matters: each choice refills the lists below it, and the next
// expectations build on that.
void ChooseDABStationTest::Walk(CChooseDABStation& dialog)
{
    EXPECT_TRUE(UiCheck::LooksRight(dialog));
    EXPECT_EQ(Entries(*dialog.GetCountryList()), (QStringList{"Norland", "Sudmark"})) << "sorted";
    EXPECT_EQ(dialog.GetCountryList()->currentText(), "Norland") << "index 0 of the sorted list";
    // "Bare" has no station elements and is left out. "Data Only" stays although neither of its
    // stations can be chosen, and sorting puts it at index 0, where the dialog starts.
    EXPECT_EQ(Entries(*dialog.GetRegionList()), (QStringList{"Data Only", "Plains"}));
    EXPECT_TRUE(dialog.GetRegionList()->isEnabled());
    EXPECT_TRUE(dialog.GetStationList()->currentIndex() < 0) << "the data region offers nothing";
    EXPECT_FALSE(MFCUtil::GetDlgItem(&dialog, MFCUtil::IDOK)->isEnabled());

    Choose(*dialog.GetRegionList(), "Plains");
    // Eight stations shrink to four: a missing id, the id 0 and the id "twelve" drop out, and so
    // does "Weather", whose content "dAtA" matches regardless of case. "Database" is no match, so
    // the whole word counts. Of the two equal names, 101 is told apart by its second content
    // "Pop", while 102 has none and keeps the plain name.
    EXPECT_EQ(Entries(*dialog.GetStationList()),
              (QStringList{"Databank", "Plains Radio Network", "Plains Radio Network [Pop]", "Talk"}));
    // The stored index counts in the sorted list: "Plains" comes first in the file but second
    // here.
    EXPECT_EQ(region(), 1);

    Choose(*dialog.GetCountryList(), "Sudmark");
    EXPECT_EQ(Entries(*dialog.GetRegionList()), (QStringList{"Coast"}));
    EXPECT_FALSE(dialog.GetRegionList()->isEnabled()) << "a single region cannot change";
    EXPECT_EQ(Entries(*dialog.GetStationList()), (QStringList{"Coast FM"}));
    // Stored as soon as the country changes, before OK is pressed.
    EXPECT_EQ(country(), 1);

    // No station was picked by hand, so accepting here relies on the first entry, "Coast FM",
    // being preselected.
    QTest::mouseClick(qobject_cast<QPushButton*>(MFCUtil::GetDlgItem(&dialog, MFCUtil::IDOK)), Qt::LeftButton);
}

TEST_F(ChooseDABStationTest, TheLegendIsTheShortNameElseEightCharacters)
{
    WriteList(kStations);
    // Index 1 is "Plains" in the sorted regions of "Norland". The cases never change the region,
    // so seeding it once serves all three dialogs.
    region() = 1;
    struct Case {
        const char* entry;
        int serviceId;
        const char* legend;
    };
    // "Plains Radio Network" without a short name is cut to "Plains R", the space counting as a
    // character. "Talk" has only four characters and stays whole.
    const Case cases[] = {
        {"Plains Radio Network [Pop]", 101, "Plains R"},
        {"Plains Radio Network", 102, "PRN2"},
        {"Talk", 105, "Talk"},
    };
    for (const Case& test : cases) {
        CChooseDABStation dialog;
        const int result = Run(dialog, [&test](CChooseDABStation& dialog) {
            // If this fails, only the action is left. The dialog then ends with Cancel, and the
            // check for IDOK below reports the case as well.
            ASSERT_EQ(dialog.GetRegionList()->currentText(), "Plains") << "the remembered region";
            Choose(*dialog.GetStationList(), test.entry);
            // Return in the station list must accept the dialog just as the OK button does.
            QTest::keyClick(dialog.GetStationList(), Qt::Key_Return);
        });
        EXPECT_EQ(result, MFCUtil::IDOK) << test.entry;
        EXPECT_EQ(dialog.GetStation().serviceId, test.serviceId) << test.entry;
        EXPECT_EQ(dialog.GetLegend(), test.legend) << test.entry;
    }
}

TEST_F(ChooseDABStationTest, CancelRemembersTheChoiceAndAStoredIndexIsCut)
{
    WriteList(kStations);
    {
        CChooseDABStation dialog;
        EXPECT_EQ(Run(dialog,
                      [](CChooseDABStation& dialog) {
                          Choose(*dialog.GetCountryList(), "Sudmark");
                          QTest::keyClick(dialog.GetCountryList(), Qt::Key_Escape);
                      }),
                  MFCUtil::IDCANCEL);
    }
    EXPECT_EQ(country(), 1);
    EXPECT_EQ(region(), 0);
    // The two indexes are treated differently. Country 7 is cut to 1, the last of two countries,
    // while region 5 lies past the single region and becomes -1, which is also written back to the
    // setting.
    country() = 7;
    region() = 5;
    CChooseDABStation dialog;
    // Shown without a modal loop, so the start state can be checked directly and nothing has to
    // close the dialog.
    dialog.show();
    EXPECT_EQ(dialog.GetCountryList()->currentText(), "Sudmark") << "cut to the last country";
    EXPECT_EQ(dialog.GetRegionList()->currentIndex(), -1) << "a region index past the end selects none";
    EXPECT_EQ(region(), -1);
    EXPECT_EQ(Entries(*dialog.GetStationList()), (QStringList{"Coast FM"})) << "the first region's stations stay";
}

TEST_F(ChooseDABStationTest, AMissingOrDamagedListIsReportedAndLeavesTheListsEmpty)
{
    // The null pointer stands for a missing file, the text for XML that breaks off inside an
    // element. The cast gives both entries one type, which the braced list needs.
    for (const char* contents : {static_cast<const char*>(nullptr), "<list><country name=\"A\">"}) {
        std::filesystem::remove(folder / "dab.xml");
        if (contents)
            WriteList(contents);
        DefinitionFiles::SetDataFolder(folder);
        // Clears what the previous round recorded, so the count of one message below belongs to
        // this dialog alone.
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(true);
        CChooseDABStation dialog;
        dialog.show();
        ASSERT_EQ(MFCUtil::CResponder::Instance().Asked().size(), 1u);
        EXPECT_TRUE(MFCUtil::CResponder::Instance().Asked()[0].text.startsWith(
            "The list of DAB stations could not be read."));
        EXPECT_EQ(dialog.GetCountryList()->count(), 0);
        EXPECT_EQ(dialog.GetStationList()->count(), 0);
        EXPECT_FALSE(MFCUtil::GetDlgItem(&dialog, MFCUtil::IDOK)->isEnabled());
    }
}

TEST_F(ChooseDABStationTest, WhatIsNoStationListIsRefusedAtOnceNamingTheKind)
{
    // The kind must be found out before any ordinary read: /dev/zero never reaches an end, and
    // opening a pipe for reading normally waits for a writer. A wrong order would show up as a
    // hanging test.
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* refusal;
    } cases[] = {
        {"a link to an endless device",
         [](const std::filesystem::path& at) { std::filesystem::create_symlink("/dev/zero", at); },
         "is a device, not a file."},
        {"a pipe no one writes", [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "is a pipe, not a file."},
        {"a folder", [](const std::filesystem::path& at) { std::filesystem::create_directory(at); },
         "is a folder, not a file."},
        {"a file larger than any station list", [](const std::filesystem::path& at) {
             std::ofstream(at) << "<list>";
             // Grows the file to one byte past the limit without writing the contents out, so the
             // case stays quick and tests the boundary itself.
             std::filesystem::resize_file(at, CChooseDABStation::kStationListFile.maxBytes + 1);
         },
         "is larger than 32 MB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path list = folder / "dab.xml";
        // Also copes with the folder case and with nothing being there. A symbolic link is removed
        // itself, not its target.
        std::filesystem::remove_all(list);
        c.make(list);
        DefinitionFiles::SetDataFolder(folder);
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(true);
        CChooseDABStation dialog;
        dialog.show();
        ASSERT_EQ(MFCUtil::CResponder::Instance().Asked().size(), 1u);
        const QString message = MFCUtil::CResponder::Instance().Asked()[0].text;
        // Only the start and the end of the message are compared, which leaves the text between
        // them free.
        EXPECT_TRUE(message.startsWith("The list of DAB stations could not be read.\nThe DAB station list "))
            << message.toStdString();
        EXPECT_TRUE(message.endsWith(c.refusal)) << message.toStdString();
        EXPECT_EQ(dialog.GetCountryList()->count(), 0);
    }
}

TEST_F(ChooseDABStationTest, TheShippedListOffersStationsThroughTheEditorsSeam)
{
    RegisterDABStationChooser();
    ASSERT_NE(GetDABStationChooser(), nullptr);
    // With no action given, the scripted OK accepts whatever the dialog preselects. No list is
    // written in this test, so the stations come from the fixture's definition files.
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
    QWidget owner;
    DABStation station;
    EXPECT_TRUE(GetDABStationChooser()->Choose(owner, station));
    EXPECT_NE(station.frequency, 0);
    EXPECT_FALSE(station.fullName.empty());
    // The chooser is registered globally, so it is taken out again to keep it from reaching later
    // tests.
    SetDABStationChooser(nullptr);
}
