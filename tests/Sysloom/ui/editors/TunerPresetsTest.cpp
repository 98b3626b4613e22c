// The tuner presets page over the Lurvo tuner's definitions: enabling and
// editing presets in place, the region change, the DAB scan range, and preset
// files saved from one product and loaded into another's free presets,
// damaged, too long or made for another region.

#include "EditorsFixture.h"

#include "support/Sandbox.h"
#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "ui/editors/TunerPresetList.h"
#include "ui/editors/TunerPresetView.h"
#include "uicheck/ListKeys.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/lists/CellEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

using MFCUtil::CResponder;

class TunerPresetsTest : public EditorsTest {
protected:
    void SetUp() override
    {
        EditorsTest::SetUp();
        folder = TestSupport::MakeScratchFolder("tuner");
    }
    void TearDown() override
    {
        pages.clear();
        EditorsTest::TearDown();
    }
    CTunerPresetView& Page(const CProductType* type)
    {
        CProduct* product = Make(type);
        EXPECT_NE(product, nullptr);
        auto page = std::make_unique<CTunerPresetView>(*product);
        page->resize(720, 480);
        page->show();
        QApplication::setActiveWindow(page.get());
        page->OnEnter(1);
        pages.push_back(std::move(page));
        return *pages.back();
    }
    static CItem& Item(CTunerPresetList& list, int row, const char* name)
    {
        CItem* item = list.GetPresetItem(row, name);
        if (!item)
            throw std::runtime_error(std::string("no preset item ") + name);
        return *item;
    }
    // A preset enabled and set through its items.
    static void SetPreset(CTunerPresetList& list, int row, const char* waveband, int frequency, const char* legend)
    {
        list.SetItemCheck(row, true);
        Item(list, row, "Waveband").SetText(waveband);
        Item(list, row, "Frequency").SetValue(frequency);
        Item(list, row, "Legend").SetText(legend);
    }
    static std::vector<std::string> Row(CTunerPresetList& list, int row)
    {
        std::vector<std::string> cells;
        for (int column = 1; column < list.GetColumnCount(); ++column)
            cells.push_back(list.GetCellText(row, column));
        return cells;
    }
    Util::String WriteFile(const char* name, const std::string& text)
    {
        const std::filesystem::path path = folder / name;
        std::ofstream(path) << text;
        return path.string();
    }
    static std::string Presets(int count, const char* waveband = "FM")
    {
        std::ostringstream text;
        text << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<document configversion=\"1.0.0.0\">\n";
        for (int at = 0; at < count; ++at)
            text << "<preset frequency=\"9" << at << ".00 MHz\" legend=\"Stn" << static_cast<char>('A' + at) << "\" waveband=\"" << waveband
                 << "\"/>\n";
        text << "</document>\n";
        return text.str();
    }
    static QString LastQuestion()
    {
        const auto& asked = CResponder::Instance().Asked();
        return asked.empty() ? QString() : asked.back().text;
    }

    std::filesystem::path folder;
    std::vector<std::unique_ptr<CTunerPresetView>> pages;
};

}  // namespace

TEST_F(TunerPresetsTest, TickingAPresetEnablesItAndEachColumnEditsInPlace)
{
    CTunerPresetView& page = Page(ProductRoles::LurvoModel1());
    EXPECT_TRUE(UiCheck::LooksRight(page));
    CTunerPresetList& list = page.GetList();
    ASSERT_EQ(list.GetRowCount(), 30);
    ASSERT_EQ(list.GetColumnCount(), 6);
    EXPECT_FALSE(page.GetDabBandCombo()->isVisible()) << "no DAB tuner";

    // A click on the row's box ticks it; its empty legend opens the waveband.
    const QRect box = list.GetCellRect(0, -1);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(box.left() + 8, box.center().y()));
    EXPECT_TRUE(list.GetItemCheck(0));
    EXPECT_EQ(Item(list, 0, "Used").GetText(), "Yes");
    EXPECT_EQ(Item(list, 0, "Frequency").GetValue(), 8750) << "the type's minimum";
    MFCUtil::CCellEdit* editor = MFCUtil::GetCurrentCellEdit();
    ASSERT_NE(editor, nullptr) << "the waveband editor";
    EXPECT_EQ(list.GetEditColumn(), CTunerPresetList::COLUMN_WAVEBAND);
    editor->CancelEdit();

    struct Case {
        int column;
        const char* text;
        const char* item;
        const char* shown;
    };
    const Case cases[] = {
        {CTunerPresetList::COLUMN_FREQUENCY, "101.30", "Frequency", "101.30 MHz"},
        {CTunerPresetList::COLUMN_LEGEND, "RADIO", "Legend", "RADIO"},
        {CTunerPresetList::COLUMN_GAIN, "+2 dB", "Gain", "+2 dB"},
    };
    for (const Case& test : cases) {
        list.EditCell(0, test.column);
        auto* line = qobject_cast<QLineEdit*>(MFCUtil::GetCurrentCellEdit()->GetEditorWindow());
        ASSERT_NE(line, nullptr) << test.item;
        line->selectAll();
        QTest::keyClicks(line, test.text);
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_EQ(list.GetCellText(0, test.column), test.shown) << test.item;
    }
    EXPECT_EQ(Item(list, 0, "Display Legend").GetText(), "Yes");

    // The waveband's own choices; a change puts the frequency at the new minimum.
    list.EditCell(0, CTunerPresetList::COLUMN_WAVEBAND);
    auto* combo = qobject_cast<QComboBox*>(MFCUtil::GetCurrentCellEdit()->GetEditorWindow());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3) << "FM, MW and LW in Europe";
    combo->setCurrentIndex(combo->findText("LW"));
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(Item(list, 0, "Waveband").GetValue(), 3);
    EXPECT_EQ(Item(list, 0, "Frequency").GetValue(), 153);

    // Clearing the box disables the preset and empties the row.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(box.left() + 8, box.center().y()));
    EXPECT_FALSE(list.GetItemCheck(0));
    EXPECT_EQ(Item(list, 0, "Used").GetText(), "No");
    EXPECT_EQ(list.GetCellText(0, CTunerPresetList::COLUMN_LEGEND), "");
    EXPECT_EQ(list.GetEditType(0, CTunerPresetList::COLUMN_LEGEND), nullptr);
}

// By keys and by ear: each preset's tick is read and its change by the space
// bar told; every column's editor of a preset in use is named and gives the
// keys back to the list.
TEST_F(TunerPresetsTest, ThePresetsAreHeardAndKeepTheKeys)
{
    CTunerPresetView& page = Page(ProductRoles::LurvoModel1());
    CTunerPresetList& list = page.GetList();
    SetPreset(list, 1, "FM", 9000, "Radio");
    list.Refresh();
    EXPECT_EQ(UiCheck::ListKeysFaults(page), std::vector<std::string>{});
}

TEST_F(TunerPresetsTest, ARegionChangeAsksAndClearsThePresets)
{
    CTunerPresetView& page = Page(ProductRoles::LurvoModel1());
    CTunerPresetList& list = page.GetList();
    SetPreset(list, 0, "FM", 9000, "ONE");
    list.Refresh();
    QComboBox& region = *page.GetRegionCombo();
    ASSERT_EQ(region.currentText(), "Europe");

    // Cancelled: the combo and the presets stay.
    CResponder::Instance().ScriptResult(MFCUtil::IDCANCEL);
    region.setFocus();
    QTest::keyClick(&region, Qt::Key_Down);
    EXPECT_EQ(LastQuestion(), "All existing tuner presets will be removed.");
    EXPECT_EQ(region.currentText(), "Europe");
    EXPECT_TRUE(list.GetItemCheck(0));

    CResponder::Instance().ScriptResult(MFCUtil::IDOK);
    QTest::keyClick(&region, Qt::Key_Down);
    EXPECT_EQ(page.GetList().GetProduct().GetItem("Tuner region")->GetText(), "USA");
    EXPECT_FALSE(list.GetItemCheck(0));
    EXPECT_EQ(Item(list, 0, "Used").GetText(), "No");

    // To the third region: the hardware question first; No keeps the region.
    CResponder::Instance().ScriptResult(MFCUtil::IDNO);
    QTest::keyClick(&region, Qt::Key_Down);
    EXPECT_TRUE(LastQuestion().startsWith("This change will prevent the tuner operating correctly"));
    EXPECT_EQ(region.currentText(), "USA");
}

TEST_F(TunerPresetsTest, SavedPresetsLoadIntoAnotherProductsFreePresets)
{
    CTunerPresetList& from = Page(ProductRoles::LurvoModel1()).GetList();
    SetPreset(from, 0, "FM", 9750, "JAZZ");
    SetPreset(from, 3, "MW", 909, "TALK");
    from.Refresh();
    const Util::String file = (folder / "presets.ovt").string();
    ASSERT_TRUE(pages[0]->SavePresets(file));
    std::ifstream written(file.c_str());
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<preset audiomode=\"Stereo\" frequency=\"97.50 MHz\" gain=\"0 dB\" legend=\"JAZZ\" "
                        "waveband=\"FM\" />"),
              std::string::npos)
        << text;

    CTunerPresetView& page = Page(ProductRoles::LurvoModel1());
    CTunerPresetList& to = page.GetList();
    SetPreset(to, 0, "FM", 8800, "MINE");
    to.Refresh();
    ASSERT_TRUE(page.LoadPresets(file, true));
    EXPECT_EQ(Row(to, 0)[2], "MINE");
    EXPECT_EQ(Row(to, 1), Row(from, 0));
    EXPECT_EQ(Row(to, 2), Row(from, 3));
    EXPECT_FALSE(to.GetItemCheck(3));
    EXPECT_EQ(to.GetTunerFolder()->Find("Last Preset saved")->GetValue(), 3);

    // Loaded again after clearing: the same presets in the first rows.
    ASSERT_TRUE(page.LoadPresets(file, false));
    EXPECT_EQ(Row(to, 0), Row(from, 0));
    EXPECT_EQ(Row(to, 1), Row(from, 3));
    EXPECT_FALSE(to.GetItemCheck(2));
}

TEST_F(TunerPresetsTest, DamagedShortOrForeignFilesLoadOnlyWhatFitsAndSaySo)
{
    CTunerPresetView& page = Page(ProductRoles::LurvoModel1());
    CTunerPresetList& list = page.GetList();
    for (int row = 0; row < 28; ++row)
        SetPreset(list, row, "FM", 9000, "FULL");
    list.Refresh();

    // Not XML: nothing changes.
    EXPECT_FALSE(page.LoadPresets(WriteFile("damaged.ovt", "<document><preset waveband="), true));
    EXPECT_FALSE(list.GetItemCheck(28));

    // Three presets, two free places.
    EXPECT_FALSE(page.LoadPresets(WriteFile("three.ovt", Presets(3)), true));
    EXPECT_TRUE(LastQuestion().startsWith("Not enough free presets were available to load from"));
    EXPECT_TRUE(list.GetItemCheck(28));
    EXPECT_TRUE(list.GetItemCheck(29));
    EXPECT_EQ(Item(list, 29, "Legend").GetText(), "StnB");

    // A waveband in lower case is not one; in the USA region a frequency out
    // of range and a long-wave preset are skipped with a warning.
    ASSERT_TRUE(page.LoadPresets(WriteFile("none.ovt", Presets(0)), false));
    EXPECT_FALSE(page.LoadPresets(WriteFile("lower.ovt", Presets(1, "fm")), false));
    EXPECT_EQ(LastQuestion(), "Unrecognized waveband \"fm\".");
    EXPECT_FALSE(list.GetItemCheck(0)) << "no half-loaded preset stays";
    const std::string mixed = "<document><preset frequency=\"200.00 MHz\" legend=\"X\" waveband=\"FM\"/>"
                              "<preset frequency=\"810 kHz\" legend=\"USA\" waveband=\"AM\"/>"
                              "<preset frequency=\"198 kHz\" legend=\"LONG\" waveband=\"LW\"/></document>";
    list.GetProduct().GetItem("Tuner region")->SetValue(1);
    ASSERT_TRUE(page.LoadPresets(WriteFile("mixed.ovt", mixed), false));
    EXPECT_EQ(LastQuestion(), "Not all presets were loaded successfully.");
    EXPECT_TRUE(list.GetItemCheck(0));
    EXPECT_EQ(Item(list, 0, "Legend").GetText(), "USA");
    EXPECT_EQ(list.GetCellText(0, CTunerPresetList::COLUMN_WAVEBAND), "AM");
    EXPECT_FALSE(list.GetItemCheck(1));
}

TEST_F(TunerPresetsTest, ReplacingWithAFileThatCannotBeLoadedKeepsThePresets)
{
    CTunerPresetView& page = Page(ProductRoles::LurvoModel1());
    CTunerPresetList& list = page.GetList();
    SetPreset(list, 0, "FM", 9000, "MINE");
    SetPreset(list, 1, "MW", 909, "TALK");
    list.Refresh();
    const std::string badLast =
        Presets(2).substr(0, Presets(2).rfind("</document>")) + "<preset frequency=\"1 kHz\" waveband=\"XW\"/></document>";
    const struct {
        const char* name;
        std::string text;
    } files[] = {{"damaged.ovt", "<document><preset waveband="}, {"bad-band.ovt", badLast}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_FALSE(page.LoadPresets(WriteFile(file.name, file.text), false));
        EXPECT_TRUE(list.GetItemCheck(0));
        EXPECT_TRUE(list.GetItemCheck(1));
        EXPECT_EQ(Item(list, 0, "Legend").GetText(), "MINE");
        EXPECT_EQ(Item(list, 1, "Legend").GetText(), "TALK");
    }
}

TEST_F(TunerPresetsTest, WhatIsNoPresetFileIsRefusedAtOnceNamingTheKindAndKeepsThePresets)
{
    CTunerPresetView& page = Page(ProductRoles::LurvoModel1());
    CTunerPresetList& list = page.GetList();
    SetPreset(list, 0, "FM", 9000, "MINE");
    list.Refresh();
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
        {"a file larger than any presets", [](const std::filesystem::path& at) {
             std::ofstream(at) << "<document>";
             std::filesystem::resize_file(at, (std::uint64_t(4) << 20) + 1);
         },
         "is larger than 4 MB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = folder / (std::string(c.what) + ".ovt");
        c.make(file);
        EXPECT_FALSE(page.LoadPresets(file.string(), false));
        EXPECT_TRUE(LastQuestion().contains(QString::fromStdString("The preset file " + file.string() + " " + c.refusal)))
            << LastQuestion().toStdString();
        EXPECT_EQ(Item(list, 0, "Legend").GetText(), "MINE");
    }
}

TEST_F(TunerPresetsTest, ADabTunerShowsItsScanRangeAndAChangeIsWritten)
{
    CTunerPresetView& page = Page(ProductRoles::LurvoModel1Dab());
    CTunerPresetList& list = page.GetList();
    EXPECT_TRUE(UiCheck::LooksRight(page));
    QComboBox& band = *page.GetDabBandCombo();
    ASSERT_TRUE(band.isVisible());
    ASSERT_GT(band.count(), 1);
    CItem* item = list.GetProduct().GetItem("DAB band");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(band.currentText().toStdString(), item->GetText());
    band.setFocus();
    QTest::keyClick(&band, band.currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(band.currentText().toStdString(), item->GetText());

    // A DAB preset: no audio mode to edit, none saved.
    SetPreset(list, 0, "DAB", 0xC1A1, "Coast");
    list.Refresh();
    EXPECT_EQ(list.GetCellText(0, CTunerPresetList::COLUMN_AUDIO_MODE), "n/a");
    EXPECT_EQ(list.GetEditType(0, CTunerPresetList::COLUMN_AUDIO_MODE), nullptr);
    EXPECT_EQ(list.GetEditType(0, CTunerPresetList::COLUMN_FREQUENCY), &CTunerPresetList::GetDabFrequencyType());
    const Util::String file = (folder / "dab.ovt").string();
    ASSERT_TRUE(page.SavePresets(file));
    std::ifstream written(file.c_str());
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("audiomode"), std::string::npos) << text;
    EXPECT_NE(text.find("waveband=\"DAB\""), std::string::npos) << text;
}
