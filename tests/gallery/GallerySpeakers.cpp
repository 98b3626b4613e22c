// The loudspeaker pages: the distances plan of a Hovan with seven loudspeakers
// and a subwoofer, its tool bar, ruler, plan and one cell on their own, its
// printout in the preview and the table printed after the plan; the dialog
// that adds an analogue input to a loudspeaker, "Speaker Properties", the
// wiring guide of a small wired system and its printout, and the calibration
// page of a Tavin and a Falvo, idle and calibrating; and, in the main window
// as it makes them after an Open or a Fetch, the calibration, distances and
// bass management pages on their first visit, the bass page with three
// subwoofers and no centre, and the tuner presets page of an inserted tuner
// that keeps no presets.

#include "GalleryPages.h"

#include "catalogues/Roles.h"
#include "app/MainFrame.h"
#include "app/MainWindowParts.h"
#include "model/ModelTest.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "model/products/ProductType.h"
#include "model/system/Connection.h"
#include "model/system/SpeakerWiring.h"
#include "ui/editors/BassManagementCtrl.h"
#include "ui/editors/SpeakerCalibrationList.h"
#include "ui/editors/SpeakerCalibrationStoreCtrl.h"
#include "ui/editors/SpeakerConnectionsView.h"
#include "ui/editors/SpeakerConnectorDialog.h"
#include "ui/editors/SpeakerDistanceBar.h"
#include "ui/editors/SpeakerDistanceCell.h"
#include "ui/editors/SpeakerPropertiesSheet.h"
#include "ui/editors/SpeakerPropertyList.h"
#include "ui/editors/SpeakerDistanceCtrl.h"
#include "ui/editors/SpeakerDistanceSplitter.h"
#include "ui/editors/TunerPresetView.h"
#include "uiframework/app/AppBase.h"

#include <QApplication>
#include <QLabel>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace Gallery {

namespace {

using SP = CSpeakerType;

// Builds the room that several pictures share and returns its controller, or null with no
// loudspeaker placed. The bass settings are global and are cleared first, so an earlier picture
// cannot affect this one. After a non-null result the caller must call DestroySystem.
CProduct* MakeRoom()
{
    GetSystemState().bass = {};
    CProduct* controller = CProduct::Create(ProductRoles::Hovan(), false, false);
    if (!controller)
        return nullptr;
    for (int position : {SP::FrontLeft, SP::FrontCentre, SP::FrontRight, SP::SideLeft, SP::SideRight, SP::RearLeft,
                         SP::RearRight}) {
        CSpeaker* speaker = CSpeaker::CreateAt(SpeakerRoles::GenericActive(), position);
        // The table of default angles is indexed by the same position constant that placed the
        // loudspeaker.
        speaker->SetAngle(DefaultSpeakerAngles[position]);
    }
    CSpeaker* subwoofer = CSpeaker::CreateAt(SpeakerRoles::GenericSubwoofer(), SP::FrontCentre);
    // The subwoofer stands at FrontCentre like the centre loudspeaker, so the default angle for
    // that index would put both in the same direction. It gets its own angle instead, and the
    // distances 30 and 20 differ as well.
    subwoofer->SetAngle(5.9);
    subwoofer->SetDistance(30);
    CSpeaker::GetSpeakerAt(SP::FrontCentre)->SetDistance(20);
    return controller;
}

// Pictures the whole page first, then its parts, then the two printouts, all from one room and one
// open page.
void ShowDistances(Pictures& pictures)
{
    CProduct* controller = MakeRoom();
    if (!controller)
        return;
    CSpeakerDistanceSplitter page(controller);
    page.resize(760, 560);
    page.show();
    page.OnEnter(1);
    CSpeakerDistanceCtrl& plan = page.GetPlan();
    // A cell is selected before any picture, because the picture of a single cell further down
    // takes whichever cell the plan has selected.
    plan.SelectCell(plan.GetCell(SP::FrontLeft, false));
    pictures.Save(page, "speaker-distances");
    pictures.SaveChild<CSpeakerDistanceBar>(page, "speaker-distances-bar");
    pictures.SaveChild<CScale>(page, "speaker-distances-ruler");
    pictures.Save(plan, "speaker-distances-plan");
    if (CSpeakerDistanceCell* cell = plan.GetSelectedCell())
        pictures.Save(*cell, "speaker-distances-cell");
    else
        pictures.NoteMissing("speaker-distances-cell");
    SavePrintPreview(pictures, page, "speaker-distances-preview");
    // The table is built from the cells of the plan, so the plan must still be open and filled at
    // this point. It has no parent and is pictured only through its printout.
    CSpeakerDistanceCtrl::CSpeakerDistanceList table(plan.GetCells(), nullptr);
    SavePrintPreview(pictures, table, "speaker-distances-table-preview");
    // The page is a local and lives until the function returns, so it is told of leaving while the
    // product it shows still exists.
    page.OnLeave(1);
    DestroySystem();
}

// One loudspeaker beside a controller is enough for this dialog. The dialog is a temporary inside
// the first function and lives until DoModal returns; closing it with Cancel adds no input.
void ShowConnectorDialog(Pictures& pictures)
{
    CProduct* controller = CProduct::Create(ProductRoles::Hovan(), false, false);
    if (!controller)
        return;
    CSpeaker* speaker = CSpeaker::CreateAt(SpeakerRoles::GenericActive(), SP::FrontLeft);
    Pictures::WhileModal([speaker] { return CSpeakerConnectorDialog(*speaker, nullptr).DoModal(); },
                         [&pictures](QWidget& dialog) { pictures.Save(dialog, "speaker-connector"); },
                         MFCUtil::IDCANCEL);
    DestroySystem();
}

// Only the success of MakeRoom matters here, since the loudspeaker is looked up by its position.
void ShowPropertiesSheet(Pictures& pictures)
{
    if (!MakeRoom())
        return;
    Pictures::WhileModal(
        [] {
            // The sheet exists only inside this function, so the second one reaches its page and
            // list by searching the shown window for children of the right class.
            CSpeakerPropertiesSheet sheet(*CSpeaker::GetSpeakerAt(SP::FrontLeft), nullptr);
            return sheet.DoModal();
        },
        [&pictures](QWidget& sheet) {
            pictures.Save(sheet, "speaker-properties");
            pictures.SaveChild<CSpeakerPropertiesPage>(sheet, "speaker-properties-page");
            pictures.SaveChild<CSpeakerPropertyList>(sheet, "speaker-properties-list");
        },
        MFCUtil::IDOK);
    DestroySystem();
}

// Wires a small system made for this picture: the controller's product type is built here with
// just three loudspeaker outputs in two groups, and three active loudspeakers are connected to
// them.
void ShowWiringGuide(Pictures& pictures)
{
    using namespace ConnectionKind;
    // Each entry carries one bit per loudspeaker position beside the output flag. The balanced
    // entry has the bits of FrontLeft and FrontRight and so serves two loudspeakers; the analogue
    // entry has only that of FrontCentre.
    const CConnectionType outputs[] = {
        CConnectionType(Balanced, ConnectorFlag::Output | (1u << SP::FrontLeft) | (1u << SP::FrontRight), "F"),
        CConnectionType(Analogue, ConnectorFlag::Output | (1u << SP::FrontCentre), "C")};
    // The product is created from this row, so the row has to outlive it: it is released when the
    // function returns, after DestroySystem. The 2 after outputs is the length of that array and
    // must follow it.
    auto row = std::make_unique<CProductType>("SSP1", nullptr, 0x20000u, 0u, outputs, 2, 12, "Surround processor",
                                              WinUtil::CFileName(), 0);
    CProduct* controller = CProduct::Create(row.get(), false, false);
    if (!controller)
        return;
    // The connections are named as each loudspeaker is placed, before any wiring is done.
    for (int position : {SP::FrontLeft, SP::FrontRight, SP::FrontCentre})
        CSpeaker::CreateAt(SpeakerRoles::GenericActive(), position)->GetConnections().AssignAutoNames();
    // The mark of wiring already done is cleared first, then the loudspeakers are wired. Both
    // steps come before the view is made, so that it opens on the finished wiring.
    ResetAutoWiringDone();
    RewireAllSpeakers();
    CSpeakerConnectionsView view(controller, nullptr);
    view.resize(640, 220);
    view.show();
    view.OnEnter(1);
    pictures.Save(view, "speaker-connections");
    SavePrintPreview(pictures, view, "speaker-connections-preview");
    DestroySystem();
}

// Goes through the same steps for two controllers, each with its own system built and destroyed
// within the pass. A controller that cannot be made is skipped without ending the loop. The
// picture names grow from the base name: "speaker-calibration" gives "speaker-calibration-list",
// "-preview" and "-keys".
void ShowCalibration(Pictures& pictures)
{
    for (const auto& [type, name] : {std::pair{ProductRoles::TavinV6(), "speaker-calibration"},
                                     std::pair{ProductRoles::Falvo(), "speaker-calibration-falvo"}}) {
        CProduct* controller = CProduct::Create(type, false, false);
        if (!controller)
            continue;
        for (int position : {SP::FrontLeft, SP::FrontCentre, SP::FrontRight, SP::RearLeft, SP::RearRight})
            CSpeaker::CreateAt(SpeakerRoles::GenericActive(), position);
        CSpeaker::CreateAt(SpeakerRoles::GenericSubwoofer(), SP::FrontCentre);
        QWidget frame;
        frame.resize(820, 560);
        // The page is a child of the frame, which would delete it only at the end of the pass,
        // after DestroySystem. It is therefore deleted by hand further down, while the controller
        // still exists.
        auto* page = new CSpeakerCalibrationStoreCtrl(controller, &frame);
        page->CreateEmbedded();
        page->resize(820, 560);
        frame.show();
        page->OnEnter(1);
        pictures.Save(*page, name);
        pictures.SaveChild<CSpeakerCalibrationList>(*page, QString::fromLatin1(name) + "-list");
        SavePrintPreview(pictures, *page, QString::fromLatin1(name) + "-preview");
        // Turns the idle page into its calibrating look. The text of the display line is written
        // in by hand, and a page without such a line is pictured without it.
        page->ShowRemoteKeys(true);
        if (QLabel* display = page->GetDisplayLine())
            display->setText(QStringLiteral("Front left    +0.5dB"));
        pictures.Save(*page, QString::fromLatin1(name) + "-keys");
        delete page;
        DestroySystem();
    }
}

// The pages of the product, made and added as the main window does after an
// Open or a Fetch, each saved with the main window on its first visit.
void SaveFirstVisits(Pictures& pictures, CProduct* product,
                     std::initializer_list<std::pair<PageKind, const char*>> pages)
{
    // The frame needs the running application object, so one must exist before this is called.
    CMainFrame frame(*MFCUtil::CAppBase::GetApp(), [] { return nullptr; });
    frame.resize(1024, 720);
    frame.show();
    QApplication::processEvents();
    std::vector<std::pair<CPropertyPageInfo*, const char*>> made;
    // All pages are added before the first is shown, so every picture has the complete set of
    // pages in the window.
    for (const auto& [kind, name] : pages) {
        CPropertyPageInfo* page = MakeProductPage(kind, product, {}, &frame);
        frame.AddPage(page);
        made.push_back({page, name});
    }
    // The idle update is called directly, after the page is shown and before pending events are
    // handled, so the picture has the page as it stands after its first update.
    for (const auto& [page, name] : made) {
        frame.ShowPage(page);
        frame.OnIdleUpdate();
        QApplication::processEvents();
        pictures.Save(frame, name);
    }
    // The pages refer to the product, and the callers destroy the system right after this function
    // returns, so they are removed while it is still alive.
    frame.RemovePagesOf(product);
}

// Four separate systems, each destroyed before the next is made. The bass settings are cleared by
// hand before the second and third; MakeRoom does it for the first.
void ShowFirstVisits(Pictures& pictures)
{
    if (CProduct* controller = MakeRoom()) {
        SaveFirstVisits(pictures, controller,
                        {{PageKind::SpeakerCalibrationStore, "speaker-calibration-first-visit"},
                         {PageKind::SpeakerDistance, "speaker-distances-first-visit"},
                         {PageKind::BassManagement, "bass-management-first-visit"}});
        DestroySystem();
    }
    GetSystemState().bass = {};
    if (CProduct* controller = CProduct::Create(ProductRoles::Hovan(), false, false)) {
        for (int position : {SP::FrontLeft, SP::FrontRight, SP::RearLeft, SP::RearRight})
            CSpeaker::CreateAt(SpeakerRoles::GenericActive(), position);
        // FrontCentre gets a subwoofer but no ordinary loudspeaker, which gives the layout without
        // a centre.
        for (int position : {SP::FrontCentre, SP::SideLeft, SP::SideRight})
            CSpeaker::CreateAt(SpeakerRoles::GenericSubwoofer(), position);
        SaveFirstVisits(pictures, controller, {{PageKind::BassManagement, "bass-management-three-subwoofers"}});
        DestroySystem();
    }
    GetSystemState().bass = {};
    if (CProduct* controller = CProduct::Create(ProductRoles::TavinV4(), false, false)) {
        // A front pair of passive loudspeakers, large in every layout.
        for (int position : {SP::FrontLeft, SP::FrontRight}) {
            CSpeaker::CreateAt(SpeakerRoles::GenericPassive(), position)->SetAngle(DefaultSpeakerAngles[position]);
            // Runs after the loudspeaker is placed, once for each of the two positions.
            CSpeaker::UpdateBassConfig(position, false);
        }
        SaveFirstVisits(pictures, controller, {{PageKind::BassManagement, "bass-management-front-pair"}});
        DestroySystem();
    }
    // The tuner stands alone here, with no controller and no loudspeakers.
    if (CProduct* tuner = CProduct::Create(ProductRoles::FmTuner(), false, false)) {
        SaveFirstVisits(pictures, tuner, {{PageKind::TunerPresets, "tuner-presets-without-presets"}});
        DestroySystem();
    }
}

}  // namespace

void ShowSpeakerPages(Pictures& pictures)
{
    // Nothing reads this object, but it has to be a named local: it then lives through all the
    // calls below, where a temporary would be gone before the first.
    const PageModel model;
    ShowDistances(pictures);
    ShowConnectorDialog(pictures);
    ShowPropertiesSheet(pictures);
    ShowWiringGuide(pictures);
    ShowCalibration(pictures);
    ShowFirstVisits(pictures);
}

}  // namespace Gallery
