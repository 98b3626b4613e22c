/*
 * Drives the program's windows with drags, menu clicks and keys to build a system, then checks
 * that a store followed by a fetch gives the same products and links. StartOnTheProductsPage goes
 * first, since it starts the program and registers the answers later dialogs and messages get.
 * PlaceController and the two loudspeaker methods then fill the diagram, the latter both choosing
 * types through Fits. StoreAndFetchBack takes an image after the store, lets SaveNewAndFetch empty
 * the document and fetch into it, and compares a second image with the first.
 */
#include "RoadByHand.h"

#include "app/AppCommands.h"
#include "app/MainFrame.h"
#include "catalogues/Catalogues.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerType.h"
#include "ui/operations/FetchDialog.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/productspage/insert/InsertCardDialogs.h"
#include "ui/productspage/insert/InsertSpeakerDialog.h"
#include "uiframework/core/WindowUtil.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace Road {

void RoadByHand::StartOnTheProductsPage(const std::string& code, Pace pace)
{
    controller = std::make_unique<ControllerOnLine>(code);
    // The pace is set before Start, so the program meets the controller already running at it.
    if (pace == Pace::RealTime)
        controller->Simulated().RunInRealTime();
    Start();
    AcceptInsertionDialogs();
    FinishWizardsEarly();
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    OnMessage("Insert Sources", MFCUtil::IDYES);
    OnMessage("Insert Quill", MFCUtil::IDNO);
    // The store comes at the end of the walk.
    OnMessage("Proceed without Storing?", MFCUtil::IDYES);
    OnDialog<CInsertCardDialog>([](QWidget& dialog) { ClickId(dialog, MFCUtil::IDOK); });
    OnDialog<CInsertDSPStyleChoiceDialog>([](QWidget& dialog) { ClickId(dialog, MFCUtil::IDOK); });
    // Next is pressed once at most, so the program has to open on the Products page or the one
    // before it.
    if (Frame().GetCurrentPage() != &ProductsPart().GetPage())
        ClickTool(AppCommand::NextPage);
}

void RoadByHand::PlaceController(const CProductType& row)
{
    const Diagram::Box equipment = Canvas().GetEquipmentRect();
    const int controllerRow = FindRow(Bar().GetControllerPalette(), &row);
    ASSERT_GE(controllerRow, 0);
    // The drop point is halfway across the equipment box and 60 below its top: left 100, right 500
    // and top 20 give (300, 80).
    DragRow(Bar().GetControllerPalette(), controllerRow,
            QPoint((equipment.left + equipment.right) / 2, equipment.top + 60));
    ASSERT_FALSE(SystemProducts().empty()) << ::testing::PrintToString(TakeAsked());
    ASSERT_EQ(SystemProducts().front()->GetProductType(), &row);
}

bool RoadByHand::InsertByMenu(int radio, bool subwoofer, const std::vector<bool>& digitalWanted,
                              const std::string& preferred)
{
    const int before = CountSpeakers();
    // Registered before the menu click that brings up the dialog; the wanted kinds and the
    // preferred name are captured by copy.
    OnDialog<CInsertSpeakerDialog>([=](QWidget& dialog) {
        auto* types = qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(&dialog, CInsertSpeakerDialog::IDC_TYPE));
        auto* place = qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(&dialog, radio));
        ASSERT_TRUE(types && place);
        // The kind outranks the name: {true, false} with a preferred type tries that type as
        // digital, any digital one, that type as analogue, then any analogue one.
        for (const bool digital : digitalWanted)
            for (const bool onlyPreferred : {true, false}) {
                // Asked again after each key, as it reads the combo's current text and the radio's
                // present state. Text that names no catalogue type does not fit.
                const auto fits = [&] {
                    const std::string name = types->currentText().toStdString();
                    const CSpeakerType* type = SpeakerTypeNamed(name);
                    return type && Fits(*type, subwoofer, digital) && (!onlyPreferred || name == preferred) &&
                           place->isVisible() && place->isEnabled();
                };
                types->setFocus();
                QTest::keyClick(types, Qt::Key_Home);
                // The item count bounds the key presses, so a pass in which nothing fits still
                // ends.
                for (int step = 0; step < types->count() && !fits(); ++step)
                    QTest::keyClick(types, Qt::Key_Down);
                if (fits()) {
                    Click(place);
                    ClickId(dialog, MFCUtil::IDOK);
                    return;
                }
            }
        ClickId(dialog, MFCUtil::IDCANCEL);
    }, true);
    ClickMenu("InsertMenu", "Spea&ker...");
    // The result comes from the speaker count, so an accepted dialog that added nothing still
    // gives false.
    return CountSpeakers() > before;
}

bool RoadByHand::DropFromPalette(int position, bool digital, const std::string& preferred)
{
    CSpeakerPalette& palette = Bar().GetSpeakerPalette();
    palette.Refresh();
    const auto& there = InsertableSpeakerTypesAt(position);
    // The first sweep takes only the preferred name, the second any main loudspeaker that fits.
    // True means a row was dragged; the speaker count is not consulted.
    for (const bool onlyPreferred : {true, false})
        for (int row = 0; row < palette.GetRowCount(); ++row) {
            const auto* type = static_cast<const CSpeakerType*>(palette.GetRowType(row));
            if (!type || !Fits(*type, false, digital) || std::find(there.begin(), there.end(), type) == there.end() ||
                (onlyPreferred && CProductType::GetName(type).c_str() != preferred))
                continue;
            OnDialog<CInsertSpeakerDialog>([](QWidget& dialog) { ClickId(dialog, MFCUtil::IDOK); }, true);
            const Diagram::Box zone = Canvas().GetSpeakerZoneRect(position);
            DragRow(palette, row, QPoint((zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2));
            return true;
        }
    return false;
}

void RoadByHand::SaveNewAndFetch(const std::string& savedName)
{
    AnswerFileName(sandbox / savedName);
    ClickMenu("FileMenu", "Save &As...");
    ClickMenu("FileMenu", "&New");
    ASSERT_TRUE(SystemProducts().empty()) << ::testing::PrintToString(TakeAsked());
    // Drops the runs recorded earlier, so the checks below see those of this fetch alone.
    operations.clear();
    OnDialog<CFetchDialog>([this](QWidget& dialog) { RunOperation(dialog); });
    ClickTool(AppCommand::Fetch);
    ASSERT_FALSE(operations.empty());
    for (const Operation& operation : operations)
        EXPECT_EQ(operation.completedRuns, 1) << ::testing::PrintToString(operation.status);
}

void RoadByHand::StoreAndFetchBack()
{
    TickASourceWhereNoneIs();
    // A fatal assertion in a helper returns from that helper only, so the failure has to be tested
    // here to stop the walk.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(GoToPage([this](CPropertyPageInfo& page) { return &page == &ProductsPart().GetPage(); }));
    TellControllerItsCards();
    StoreToEveryProduct();
    ASSERT_FALSE(HasFatalFailure()) << ::testing::PrintToString(TakeAsked());
    // Taken before SaveNewAndFetch, whose File > New discards the system.
    const SystemImage stored = CurrentSystem(true);
    SaveNewAndFetch("built.ovl");
    ASSERT_FALSE(HasFatalFailure());
    const SystemImage fetched = CurrentSystem(true);
    EXPECT_EQ(fetched.products, stored.products);
    EXPECT_EQ(fetched.links, stored.links);
}

std::vector<std::string> RoadByHand::Placed()
{
    std::vector<std::string> where;
    ForEachSpeaker([&where](CSpeaker& speaker) {
        where.push_back((speaker.IsSubwoofer() ? "sub " : "main ") + std::to_string(speaker.GetPosition()) + " " +
                        CProductType::GetName(speaker.GetProductType()).c_str());
    });
    // Sorted as text, so insertion order does not matter, but "main 10" comes before "main 2".
    std::sort(where.begin(), where.end());
    return where;
}

const CSpeakerType* RoadByHand::SpeakerTypeNamed(const std::string& name)
{
    for (const CSpeakerType* type : SpeakerTypes())
        if (type && CProductType::GetName(type).c_str() == name)
            return type;
    return nullptr;
}

// The two kind tests together demand exactly one of DSP and analogue: a type with both fails on
// IsAnalogue when digital is wanted and on IsDSP when it is not, and a type with neither fails
// both ways too.
bool RoadByHand::Fits(const CSpeakerType& type, bool subwoofer, bool digital)
{
    return type.IsSubwoofer() == subwoofer && !type.HasFlag100() && type.IsDSP() == digital &&
           type.IsAnalogue() != digital;
}

}  // namespace Road
