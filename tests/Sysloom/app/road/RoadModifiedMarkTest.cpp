// The document is marked as modified exactly when a save writes other
// bytes into the file: the pages of every product type the palettes offer
// walked, a test for each controller, every control there that edits
// something changed and changed back through its own widget (RoadMarkWalk.h),
// and a few changes of their own: a source ticked, a legend renamed with
// blanks, an insertion whose wizard was closed; and what the program lays
// itself after an open is no change.

#include "RoadEarlierDocuments.h"
#include "RoadMarkWalk.h"

#include "app/AppCommands.h"
#include "app/AppDocument.h"
#include "app/MainFrame.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "ui/properties/LabelEdit.h"
#include "ui/properties/LogicalConnectionsView.h"
#include "ui/properties/PexilList.h"
#include "ui/properties/ProductRenameDialog.h"

#include "support/TestFiles.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace Road::ModifiedMark {
namespace {

class RoadModifiedMark : public RoadMarkWalk {
protected:
    // The README's system: a 9TV40, the disc player the wizard connects and
    // a front pair.
    void BuildThe9TV40()
    {
        Start();
        PlaceControllerAndPlayer();
        InsertFrontPair();
    }

    // The controller's Sources page and its key list.
    CPexilList& SourceKeys()
    {
        CProduct* controller = SystemProducts().front();
        return *GoTo<CLogicalConnectionsView>(
                    [controller](CLogicalConnectionsView& view) { return view.GetOwner() == controller; })
                    .GetKeyList();
    }

    void ExpectMarked(bool marked, const std::string& when)
    {
        Idle();
        EXPECT_EQ(Document().IsModified(), marked) << when;
        EXPECT_TRUE(TitleShows(marked)) << when << ": " << Frame().windowTitle().toStdString();
    }
};

// Each controller a new document offers, every page it brings, in two
// shares of its pages; the products beside the first controller in six
// shares, and those only later controllers bring.
class RoadModifiedMarkWalk : public RoadMarkWalk, public ::testing::WithParamInterface<WalkEntry> {};

TEST_P(RoadModifiedMarkWalk, EveryPage)
{
    Walk(GetParam());
}

INSTANTIATE_TEST_SUITE_P(RoadEach, RoadModifiedMarkWalk, ::testing::ValuesIn(WalkEntries(0, 2, 6)), WalkEntryName);

// The source ticked on the Sources page is a change a save writes: the
// program asks before it closes.
TEST_F(RoadModifiedMark, ClosingAfterASourceTickedAsksToSave)
{
    BuildThe9TV40();
    SaveAs("ticked.ovl");
    ShowPropertyPages();
    CPexilList& keys = SourceKeys();
    int aux = -1;
    for (int row = 0; row < keys.GetRowCount(); ++row)
        if (keys.GetCellText(row, 0) == "Aux")
            aux = row;
    ASSERT_GE(aux, 0);
    ASSERT_FALSE(keys.GetItemCheck(aux));
    keys.SelectRow(aux);
    keys.setFocus();
    QTest::keyClick(&keys, Qt::Key_Space);
    ASSERT_TRUE(keys.GetItemCheck(aux));
    ExpectMarked(true, "Aux ticked");
    ExpectExitAsks("Aux ticked");
    EXPECT_TRUE(Frame().isVisible()) << "Cancel keeps the program";
}

// A legend renamed through the Rename Source dialog with blanks of its own
// (before it, after it, two inside) is saved as typed and comes back so:
// opened again, its row shows it and a save writes the same bytes.
TEST_F(RoadModifiedMark, ALegendRenamedWithBlanksComesBackAsTyped)
{
    BuildThe9TV40();
    SaveAs("legends.ovl");
    ShowPropertyPages();
    for (const QString& legend : {QStringLiteral(" C D"), QStringLiteral("C D "), QStringLiteral(" CD "),
                                 QStringLiteral("C  D")}) {
        SCOPED_TRACE(legend.toStdString());
        CPexilList& keys = SourceKeys();
        // The disc player's key, CD, is the first row.
        OnDialog<CProductRenameDialog>(
            [&legend](CProductRenameDialog& dialog) {
                TypeOver(*dialog.GetLegendEdit(), legend);
                if (dialog.isVisible())
                    ClickId(dialog, MFCUtil::IDOK);
            },
            true);
        QTest::mouseDClick(keys.viewport(), Qt::LeftButton, {}, keys.GetCellRect(0, 0).center());
        Idle();
        ASSERT_EQ(keys.GetCellText(0, 0).c_str(), legend.toStdString());
        ExpectMarked(true, "renamed");
        Save();
        OpenAgain();
        ExpectMarked(false, "opened again");
        const std::string before = saved;
        Save();
        EXPECT_EQ(saved == before, true) << "opened again, Save wrote other bytes";
        EXPECT_EQ(SourceKeys().GetCellText(0, 0).c_str(), legend.toStdString());
    }
}

// A product dropped and taken out again as its Connection Wizard is closed
// leaves the file as it was saved: no mark.
TEST_F(RoadModifiedMark, AnInsertionWhoseWizardWasClosedLeavesNoMark)
{
    BuildThe9TV40();
    SaveAs("closed.ovl");
    const std::size_t products = SystemProducts().size();
    OnDialog<CConnectSheet>([](CConnectSheet&) {});  // closed
    CSourcePalette& palette = Bar().GetSourcePalette();
    const Diagram::Box equipment = Canvas().GetEquipmentRect();
    DragRow(palette, FindRow(palette, CProductType::Find("CDP10")), QPoint(equipment.left + 40, equipment.top + 300));
    EXPECT_EQ(SystemProducts().size(), products) << ::testing::PrintToString(TakeAsked());
    ExpectMarked(false, "the wizard closed");
    const std::string before = saved;
    Save();
    EXPECT_EQ(saved == before, true) << "Save wrote other bytes";
}

// A file an earlier version wrote, an FLS30 with loudspeakers at the sides
// (WithSideLoudspeakersOnly): what the first automatic wiring after the open
// lays is part of the document opened, from the command line as from
// File > Open: no "*", File > Exit asks nothing, and a save writes the rates
// laid.
TEST_F(RoadModifiedMark, WhatTheFirstWiringAfterAnOpenLaysIsPartOfTheDocumentOpened)
{
    file = sandbox / "earlier.ovl";
    TestSupport::WriteFile(file, WithSideLoudspeakersOnly("FLS30"));
    const auto expectOpenedUnmarked = [this](const char* how) {
        ASSERT_EQ(Document().GetPathName(), file.string()) << how << ": " << ::testing::PrintToString(TakeAsked());
        EXPECT_TRUE(TitleShows(false)) << how << ": " << Frame().windowTitle().toStdString();
        EXPECT_FALSE(Document().IsModified()) << how;
    };

    Start({file.string()});
    expectOpenedUnmarked("from the command line");
    ASSERT_FALSE(HasFatalFailure());
    TakeAsked();
    Quit();
    EXPECT_EQ(TakeAsked(), std::vector<std::string>{}) << "File > Exit asked";

    Start();
    OpenAgain();
    expectOpenedUnmarked("File > Open");
    ASSERT_FALSE(HasFatalFailure());
    Save();
    for (const char* rate : {"Aux max rate", "Multichannel max rate"})
        EXPECT_EQ(SavedChoice(saved, rate), "48kHz") << rate << " saved as laid:\n" << saved;
    EXPECT_TRUE(TitleShows(false)) << "saved: " << Frame().windowTitle().toStdString();
}

}  // namespace
}  // namespace Road::ModifiedMark
