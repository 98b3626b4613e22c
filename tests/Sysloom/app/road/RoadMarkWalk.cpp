/*
 * Walks a system's property pages as a user would, changing controls and changing them back, and
 * holds the document's modified mark against the bytes Save then writes. Walk picks the systems
 * for an entry. WalkSystem builds each one, saves it, walks its pages and finally opens the file
 * again to compare pages and bytes. Check is the heart of it: act, read the mark, save, compare.
 * The steps share the file being saved, the bytes last read from it, and the tallies that Report
 * prints, so SaveAs must come before the first Check. Fatal assertions leave only the method they
 * stand in, hence the repeated HasFatalFailure tests.
 */
#include "RoadMarkWalk.h"

#include "app/AppCommands.h"
#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "catalogues/Catalogues.h"
#include "document/ConfigDoc.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerType.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/productspage/insert/ConfigurationDialogs.h"
#include "ui/productspage/insert/InsertCardDialogs.h"
#include "ui/productspage/insert/InsertSpeakerDialog.h"
#include "ui/productspage/insert/TypeChooserDialogs.h"
#include "uiframework/app/Commands.h"

#include "support/TestFiles.h"
#include "uicheck/WaitUntil.h"

#include <QRadioButton>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <set>

namespace Road {
namespace {

namespace fs = std::filesystem;

// The page a save records as reached moves as the pages are walked: it is
// no change of the user's.
std::string WithoutLastPage(std::string text)
{
    // Only the text between the first pair of tags goes, the tags themselves stay:
    // "<LastPage>7</LastPage>" becomes "<LastPage></LastPage>". With either tag absent, the
    // position found is npos and the text comes back unchanged.
    static const std::string open = "<LastPage>";
    static const std::string close = "</LastPage>";
    const std::size_t from = text.find(open);
    const std::size_t to = from == std::string::npos ? from : text.find(close, from);
    if (to != std::string::npos)
        text.erase(from + open.size(), to - from - open.size());
    return text;
}

// The lines of one face that the other does not show, each way.
std::string Differing(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    // Sets are compared, so a line that merely moves, or is shown twice instead of once, is no
    // difference. The loops run over the vectors to report the lines in the page's order.
    const std::set<std::string> had(before.begin(), before.end());
    const std::set<std::string> has(after.begin(), after.end());
    std::string differing;
    for (const std::string& line : before)
        if (!has.count(line))
            differing += "  was   " + line + "\n";
    for (const std::string& line : after)
        if (!had.count(line))
            differing += "  shows " + line + "\n";
    return differing;
}

// The lines of the face that show the control.
std::vector<std::string> LinesOf(const PageControl& control, const std::vector<std::string>& face)
{
    // A line belongs to the control when it starts with the control's shown text; rfind with
    // position 0 looks at the start only.
    std::vector<std::string> lines;
    for (const std::string& line : face)
        if (line.rfind(control.shown, 0) == 0)
            lines.push_back(line);
    return lines;
}

// The "?" stands in for a missing type, so that the result can be streamed, compared or made into
// a std::string without a null pointer.
const char* TypeCode(const CProductType* type)
{
    return type ? type->GetCode() : "?";
}

}  // namespace

// Zero controller shares asks for entries per controller type, each split into page shares: three
// types with two page shares give six entries. Any positive number instead splits the list of
// controllers itself, and pageShares is then not used.
std::vector<WalkEntry> WalkEntries(int controllerShares, int pageShares, int besideShares)
{
    std::vector<WalkEntry> entries;
    if (controllerShares == 0) {
        // The catalogues are built before the document is made and asked for its controller types,
        // as no fixture has run for this function.
        BuildCatalogues();
        const CConfigDoc document;
        for (const CProductType* type : document.GetControllerTypes())
            for (int part = 1; part <= pageShares; ++part)
                entries.push_back({WalkEntry::Controller, type->GetCode(), {part, pageShares}});
    }
    for (int part = 1; part <= controllerShares; ++part)
        entries.push_back({WalkEntry::Controllers, {}, {part, controllerShares}});
    for (int part = 1; part <= besideShares; ++part)
        entries.push_back({WalkEntry::BesideTheFirstController, {}, {part, besideShares}});
    entries.push_back({WalkEntry::BesideLaterControllers, {}, {}});
    return entries;
}

// GoogleTest takes only letters, digits and underscores in a parameter's name, so other characters
// of the code are dropped: "AB-12", part 2 of 3, becomes "AB12_2of3". Names must also be unique,
// so codes must still differ once stripped.
std::string WalkEntryName(const ::testing::TestParamInfo<WalkEntry>& info)
{
    const WalkEntry& entry = info.param;
    std::string name;
    switch (entry.kind) {
    case WalkEntry::Controller:
        for (const char c : entry.controller)
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        break;
    case WalkEntry::Controllers:
        name = "Controllers";
        break;
    case WalkEntry::BesideTheFirstController:
        name = "ProductsBesideTheFirstController";
        break;
    case WalkEntry::BesideLaterControllers:
        name = "ProductsBesideLaterControllers";
        break;
    }
    // An entry that is not split keeps its plain name, without a "_1of1".
    if (entry.share.parts > 1)
        name += "_" + std::to_string(entry.share.part) + "of" + std::to_string(entry.share.parts);
    return name;
}

std::string Described(const WalkEntry& entry)
{
    const std::string share = std::to_string(entry.share.part) + " of " + std::to_string(entry.share.parts);
    switch (entry.kind) {
    case WalkEntry::Controller:
        return entry.share.parts > 1 ? entry.controller + ", pages " + share : entry.controller;
    case WalkEntry::Controllers:
        return "controllers, " + share;
    case WalkEntry::BesideTheFirstController:
        return "products beside the first controller, " + share;
    case WalkEntry::BesideLaterControllers:
        // Leaves the switch for the return below it, which also gives the function a value on the
        // path after the switch.
        break;
    }
    return "products only later controllers bring";
}

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of WalkEntry.
void PrintTo(const WalkEntry& entry, std::ostream* out)
{
    *out << Described(entry);
}

void RoadMarkWalk::SetUp()
{
    // The base fixture is set up first, then the answers are registered here, before any walk
    // starts the program and can meet these questions.
    RoadSteps::SetUp();
    AcceptInsertionDialogs();
    FinishWizardsEarly();
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    // A question before the document goes (File > New, File > Open) leaves
    // it unsaved.
    OnMessage("", MFCUtil::IDNO);
    OnMessage("Use Recommended Assignments", MFCUtil::IDYES);
    // The walk steps past a Store page without storing.
    OnMessage("Proceed without Storing?", MFCUtil::IDYES);
    OnMessage("Insert Amp for Passive Speaker", MFCUtil::IDYES);
    // A Tavin with the analogue theatre's cards, whose outputs the front
    // pair's amplifier takes.
    OnDialog<CInsertTavinDialog>([](CInsertTavinDialog& dialog) {
        // The choice has to be made before OK, which takes the dialog as it stands.
        Click(dialog.GetChoiceButton(kAnalogueTheatre));
        ClickId(dialog, MFCUtil::IDOK);
    });
    // These dialogs are accepted as they open, with nothing chosen in them first.
    for (const QMetaObject* dialog : {&CInsertDSPStyleChoiceDialog::staticMetaObject,
                                      &CInsertCardDialog::staticMetaObject, &CInsertAmplifierDialog::staticMetaObject})
        OnDialog(*dialog, [](QWidget& shown) { ClickId(shown, MFCUtil::IDOK); });
}

CConfigDoc& RoadMarkWalk::Document()
{
    return *App().GetDocument();
}

bool RoadMarkWalk::TitleMarked()
{
    return Frame().windowTitle().endsWith(QStringLiteral("*]"));
}

// The title follows the document only in idle passes and may lag behind it, so each poll runs one.
// False means the title still showed the other state when the time ran out.
bool RoadMarkWalk::TitleShows(bool marked)
{
    return UiCheck::WaitUntil(
        [&] {
            Idle();
            return TitleMarked() == marked;
        },
        5000);
}

void RoadMarkWalk::ShowPropertyPages()
{
    // The menu command is a toggle: clicking it while it is checked would hide the pages.
    if (!MFCUtil::CCommands::Instance().Action(AppCommand::PropertyPages)->isChecked())
        ClickMenu("ViewMenu", "Propert&y Pages");
    Idle();
}

// Sets the file that Save, OpenAgain and ExpectExitAsks work with from here on, and takes the
// first bytes for later saves to be compared with. The file name's answer is registered before the
// click, since the dialog is met during it.
void RoadMarkWalk::SaveAs(const std::string& name)
{
    file = sandbox / name;
    AnswerFileName(file);
    ClickMenu("FileMenu", "Save &As...");
    Idle();
    ASSERT_TRUE(fs::exists(file)) << ::testing::PrintToString(TakeAsked());
    saved = SavedBytes();
}

void RoadMarkWalk::Save()
{
    // The toolbar's Save.
    ClickTool(AppCommand::FileSave);
    Idle();
    // The file is read whatever Save did, so a Save that wrote nothing counts as one that wrote
    // the same bytes.
    saved = SavedBytes();
}

std::string RoadMarkWalk::SavedBytes() const
{
    return WithoutLastPage(TestSupport::ReadFile(file));
}

// Leaves the saved bytes as they were, so that the next Save can be compared with those from
// before the opening.
void RoadMarkWalk::OpenAgain()
{
    AnswerFileName(file);
    ClickMenu("FileMenu", "&Open...");
    Idle();
}

void RoadMarkWalk::ExpectExitAsks(const std::string& when)
{
    // Drops the questions gathered earlier, so that only those of this Exit are searched.
    TakeAsked();
    OnMessage("Configuration Incomplete", MFCUtil::IDOK);
    // Cancel keeps the program running with its change unsaved. The No from SetUp is put back
    // after the click, because NewDocument relies on it to get past the question.
    OnMessage("", MFCUtil::IDCANCEL);
    ClickMenu("FileMenu", "E&xit");
    OnMessage("", MFCUtil::IDNO);
    const std::vector<std::string> asked = TakeAsked();
    const std::string question = "Save changes to " + file.filename().string() + "?";
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(),
                            [&](const std::string& line) { return line.find(question) != std::string::npos; }))
        << when << ": File > Exit asked " << ::testing::PrintToString(asked);
    // Fatal, unlike the missing question above: without a window the walk has nothing left to
    // click.
    ASSERT_TRUE(Frame().isVisible()) << when << ": File > Exit ended the program";
}

// Goes to the page by the toolbar's Next and Previous, one page at a time, as a user would. Gives
// null when no available page has the title, when the program refuses to leave a page on the way,
// or when the steps run out. The first available page with the title is taken.
CPropertyPageInfo* RoadMarkWalk::Reach(const std::string& title)
{
    const auto find = [&]() -> CPropertyPageInfo* {
        for (CPropertyPageInfo* page : Frame().GetPages())
            if (page->GetTitle().c_str() == title && page->IsAvailable())
                return page;
        return nullptr;
    };
    CPropertyPageInfo* page = find();
    // The limit on steps ends a walk that keeps moving without arriving, for instance between
    // pages that are made anew each time.
    for (int steps = 0; page && Frame().GetCurrentPage() != page && steps < 200; ++steps) {
        CPropertyPageInfo* before = Frame().GetCurrentPage();
        const bool forward = Frame().IndexOfPage(before) < Frame().IndexOfPage(page);
        ClickTool(forward ? AppCommand::NextPage : AppCommand::PreviousPage);
        Idle();
        // The click changed nothing, so the program holds the user on this page and further clicks
        // would do the same.
        if (Frame().GetCurrentPage() == before)
            return nullptr;
        // Leaving a page may make the pages anew.
        page = find();
    }
    return page && Frame().GetCurrentPage() == page ? page : nullptr;
}

// Gives an empty system on the Products page, which it expects to be at most one Next away. The
// assertion catches a New that was refused or left products behind.
void RoadMarkWalk::NewDocument()
{
    ClickMenu("FileMenu", "&New");
    Idle();
    if (Frame().GetCurrentPage() != &ProductsPart().GetPage())
        ClickTool(AppCommand::NextPage);
    ASSERT_TRUE(SystemProducts().empty()) << ::testing::PrintToString(TakeAsked());
}

// x and y count from the top left corner of the equipment area: with that corner at (10, 20), a
// drop at 300, 40 lands at (310, 60). A type the palette does not offer is a fatal failure.
void RoadMarkWalk::DropOnTheDiagram(CProductPalette& palette, const CProductType* type, int x, int y)
{
    if (Frame().GetCurrentPage() != &ProductsPart().GetPage())
        ClickTool(AppCommand::NextPage);
    // The palette as the resource bar fills it for the system.
    palette.Refresh();
    const int row = FindRow(palette, type);
    ASSERT_GE(row, 0) << TypeCode(type);
    const Diagram::Box equipment = Canvas().GetEquipmentRect();
    DragRow(palette, row, QPoint(equipment.left + x, equipment.top + y));
}

// Returns false, with nothing dragged, once choice is past the last loudspeaker offered;
// PlaceController ends its search on that.
bool RoadMarkWalk::InsertOfferedFrontPair(std::size_t choice)
{
    // Dragged from the Loudspeakers palette to the front left: generic
    // passive loudspeakers first, with the amplifier (and the output card)
    // the program offers for them, then each other type offered there.
    CSpeakerPalette& palette = Bar().GetSpeakerPalette();
    palette.Refresh();
    const auto& frontLeft = InsertableSpeakerTypesAt(CSpeakerType::FrontLeft);
    std::vector<int> rows;
    for (int row = 0; row < palette.GetRowCount(); ++row) {
        const CProductType* type = palette.GetRowType(row);
        if (!type || std::find(frontLeft.begin(), frontLeft.end(), type) == frontLeft.end() ||
            type->HasFlag(SpeakerTypeFlags::AmplifierModule))
            continue;
        // Each passive row goes to the very front, so several of them end up in reverse: rows 3, 5
        // and 8, of which 5 and 8 are passive, are tried as 8, 5, 3.
        if (CProductType::GetName(type) == "Analogue [passive]")
            rows.insert(rows.begin(), row);
        else
            rows.push_back(row);
    }
    if (choice >= rows.size())
        return false;
    OnDialog<CInsertSpeakerDialog>([](QWidget& dialog) { ClickId(dialog, MFCUtil::IDOK); }, true);
    const Diagram::Box place = Canvas().GetSpeakerZoneRect(CSpeakerType::FrontLeft);
    // The drop aims at the middle of the zone: edges at 100 and 140 give 120.
    DragRow(palette, rows[choice], QPoint((place.left + place.right) / 2, (place.top + place.bottom) / 2));
    return true;
}

void RoadMarkWalk::PlaceController(const CProductType* type)
{
    // With the first front pair the program lets the user go on from the
    // Products page with, if any.
    for (std::size_t choice = 0;; ++choice) {
        // The controller is dropped again for each choice, since a choice that failed is cleared
        // away with its whole document. When the choices run out, the controller stays as it is,
        // without a front pair.
        DropOnTheDiagram(Bar().GetControllerPalette(), type, 300, 40);
        ASSERT_FALSE(SystemProducts().empty()) << ::testing::PrintToString(TakeAsked());
        if (!InsertOfferedFrontPair(choice) || GoesOnFromTheProductsPage())
            return;
        NewDocument();
    }
}

// Tries Next and sees whether the page changed. If it did, Previous brings the user back, so the
// caller is on the Products page either way; what the program asked meanwhile is dropped.
bool RoadMarkWalk::GoesOnFromTheProductsPage()
{
    Idle();
    CPropertyPageInfo* products = Frame().GetCurrentPage();
    ClickTool(AppCommand::NextPage);
    const bool goesOn = Frame().GetCurrentPage() != products;
    if (goesOn)
        ClickTool(AppCommand::PreviousPage);
    TakeAsked();
    return goesOn;
}

// Returns whether Save wrote other bytes, which is the measure the mark is held against: marked
// must mean different bytes, unmarked the same ones. Each call ends with a Save, so the next one
// starts from a saved document.
bool RoadMarkWalk::Check(const std::string& what, const std::function<void()>& act, bool askExit)
{
    act();
    Idle();
    const bool marked = Document().IsModified();
    EXPECT_TRUE(TitleShows(marked)) << what << ": the document is" << (marked ? "" : " not")
                                    << " marked, and the title shows " << Frame().windowTitle().toStdString();
    // Exit is asked while the change is still unsaved; after the Save below there would be no
    // question to see.
    if (marked && askExit) {
        ExpectExitAsks(what);
        if (HasFatalFailure())
            return false;
    }
    CPropertyPageInfo* page = Frame().GetCurrentPage();
    const std::string title = page->GetTitle().c_str();
    // The page is read before the Save, to be compared with what it shows afterwards.
    const std::vector<std::string> shown = FaceOf(title, *page->GetWnd());
    const std::string before = saved;
    Save();
    const bool differs = saved != before;
    EXPECT_EQ(marked, differs) << what
                               << (differs ? ": Save changed the file, and the document was not marked: Exit and "
                                             "File > New would have gone on without asking"
                                           : ": marked, and Save wrote the same bytes");
    EXPECT_FALSE(Document().IsModified()) << what << ", saved";
    EXPECT_TRUE(TitleShows(false)) << what << ", saved: " << Frame().windowTitle().toStdString();
    // If the Save led to another page, or the page was made anew, the old pointer is only compared
    // and never followed.
    if (Frame().GetCurrentPage() == page) {
        const std::string undone = Differing(shown, FaceOf(title, *page->GetWnd()));
        if (!undone.empty()) {
            walked.undoneBySave.push_back(what);
            ADD_FAILURE() << what << ": Save undid what the page showed\n" << undone;
        }
    }
    return differs;
}

void RoadMarkWalk::WalkPage(const std::string& title)
{
    SCOPED_TRACE(title);
    // The position counts in the list as it is on this turn, so the loop ends when the page has no
    // control there, even if rows came or went since the first turn.
    for (std::size_t at = 0;; ++at) {
        // Found afresh each time: a change may add or take away rows, or
        // make the page anew.
        CPropertyPageInfo* page = Frame().GetCurrentPage();
        if (page->GetTitle().c_str() != title && !(page = Reach(title))) {
            walked.unreached.push_back(title + " (again)");
            return;
        }
        const std::vector<PageControl> controls = ControlsOf(title, *page->GetWnd());
        if (at >= controls.size())
            return;
        // Refers into this turn's list, which lives until both checks are done.
        const PageControl& control = controls[at];
        const std::string before = saved;
        const std::vector<std::string> shownBefore = LinesOf(control, FaceOf(title, *page->GetWnd()));
        const bool reaches = Check(control.name + " changed", control.change, true);
        if (HasFatalFailure())
            return;
        // A change the page shows nothing of was refused, or undone at once.
        if (Frame().GetCurrentPage() == page && LinesOf(control, FaceOf(title, *page->GetWnd())) == shownBefore)
            walked.notKept.push_back(control.name);
        const bool reachesBack = Check(control.name + " changed back", control.changeBack, false);
        if (HasFatalFailure())
            return;
        // A control counts as reaching the file if either direction changed the bytes. One that
        // never does is view only, and WithoutViewOnly leaves its lines out.
        shownWalked.insert(control.shown);
        if (reaches || reachesBack)
            shownReaching.insert(control.shown);
        // Some changes leave a trace their widget does not take back (a
        // tuner preset ticked keeps the one saved last): the walk goes on
        // from them saved.
        if (saved != before)
            walked.notTakenBack.push_back(control.name);
        ++walked.controls;
        // Counts the first change only, so this number can be lower than that of the controls
        // noted as reaching the file.
        walked.reachingTheFile += reaches ? 1 : 0;
    }
}

// What such a control shows is not in the file, so opening it again need not bring it back. If two
// controls show the same text and one of them reaches the file, the lines of both are kept.
std::vector<std::string> RoadMarkWalk::WithoutViewOnly(std::vector<std::string> face) const
{
    const auto viewOnly = [this](const std::string& line) {
        return std::any_of(shownWalked.begin(), shownWalked.end(), [&](const std::string& shown) {
            return !shownReaching.count(shown) && line.rfind(shown, 0) == 0;
        });
    };
    face.erase(std::remove_if(face.begin(), face.end(), viewOnly), face.end());
    return face;
}

// Returns the available pages of the products that build adds, cut down to the current page share.
// Pages without an owner, and those of products placed by beside, are left out.
std::vector<CPropertyPageInfo*> RoadMarkWalk::MakeSystem(const std::function<void()>& beside,
                                                         const std::function<void()>& build)
{
    NewDocument();
    if (beside)
        beside();
    // Noted only after beside has run, because PlaceController may start new documents on its way
    // and replace the products.
    const std::vector<CProduct*> besides(SystemProducts().begin(), SystemProducts().end());
    build();
    std::vector<CPropertyPageInfo*> pages;
    if (HasFatalFailure())
        return pages;
    for (CPropertyPageInfo* page : Frame().GetPages())
        if (page->GetOwner() && page->IsAvailable() &&
            std::find(besides.begin(), besides.end(), page->GetOwner()) == besides.end())
            pages.push_back(page);
    std::vector<CPropertyPageInfo*> shared;
    // The share counts places among the pages kept above, not among all the pages of the frame.
    for (std::size_t index = 0; index < pages.size(); ++index)
        if (pageShare.Takes(index))
            shared.push_back(pages[index]);
    return shared;
}

void RoadMarkWalk::WalkSystem(const std::string& name, const std::function<void()>& beside,
                              const std::function<void()>& build)
{
    SCOPED_TRACE(name);
    // Titles are kept instead of page pointers, since the pages may be made anew during the walk.
    std::vector<std::string> titles;
    for (CPropertyPageInfo* page : MakeSystem(beside, build))
        titles.push_back(page->GetTitle().c_str());
    if (HasFatalFailure())
        return;
    // Each system starts with empty notes: a control that was view only in the last system may
    // reach the file in this one.
    shownWalked.clear();
    shownReaching.clear();
    if (titles.empty()) {
        walked.withoutPages.push_back(name);
        return;
    }
    SaveAs(name + ".ovl");
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(Document().IsModified()) << "saved";
    std::vector<std::string> reached;
    for (const std::string& title : titles) {
        CPropertyPageInfo* page = Reach(title);
        if (!page) {
            walked.unreached.push_back(name + ": " + title);
            continue;
        }
        reached.push_back(title);
        walked.pagesEditingAValue += EditsAValue(*page) ? 1 : 0;
        WalkPage(title);
        if (HasFatalFailure())
            return;
    }
    // Opened again, the file shows every page as it was, and saves to the
    // same bytes.
    std::map<std::string, std::vector<std::string>> shown;
    // Read in a round of its own after all the walking, because a change on a later page may alter
    // what an earlier one shows.
    for (const std::string& title : reached)
        if (CPropertyPageInfo* page = Reach(title))
            shown[title] = WithoutViewOnly(FaceOf(title, *page->GetWnd()));
    OpenAgain();
    EXPECT_FALSE(Document().IsModified()) << "opened again";
    EXPECT_TRUE(TitleShows(false)) << "opened again: " << Frame().windowTitle().toStdString();
    const std::string opened = Frame().GetCurrentPage()->GetTitle().c_str();
    for (const auto& [title, face] : shown) {
        CPropertyPageInfo* page = Reach(title);
        if (!page) {
            ADD_FAILURE() << "opened again, the page " << title << " is not reached";
            continue;
        }
        EXPECT_EQ(Differing(face, WithoutViewOnly(FaceOf(title, *page->GetWnd()))), "") << "opened again, " << title;
    }
    // Saved from the page the file opened on: a page that runs an operation
    // with the controller (Speaker calibration) holds Save back.
    ASSERT_NE(Reach(opened), nullptr) << "opened again, the page " << opened << " is not reached again";
    // These are still the bytes of the last Save before the file was opened again.
    const std::string before = saved;
    Save();
    EXPECT_EQ(saved == before, true) << "opened again, Save wrote other bytes";
}

void RoadMarkWalk::Walk(const WalkEntry& entry)
{
    switch (entry.kind) {
    case WalkEntry::Controller:
        WalkController(entry.controller, entry.share);
        break;
    case WalkEntry::Controllers:
        WalkControllers(entry.share);
        break;
    case WalkEntry::BesideTheFirstController:
    case WalkEntry::BesideLaterControllers:
        WalkProductsBesideTheirController(entry.kind == WalkEntry::BesideLaterControllers, entry.share);
        break;
    }
    // Runs even after a fatal failure in the walk, so what was gathered up to then is still
    // printed.
    Report(Described(entry));
}

// Returns the controllers in the order of the palette's rows, without rows that have no type. That
// order decides which controller is the first one and how the shares fall.
std::vector<const CProductType*> RoadMarkWalk::StartWithTheControllers()
{
    Start();
    ClickTool(AppCommand::NextPage);
    ShowPropertyPages();
    CControllerPalette& palette = Bar().GetControllerPalette();
    std::vector<const CProductType*> controllers;
    for (int row = 0; row < palette.GetRowCount(); ++row)
        if (const CProductType* type = palette.GetRowType(row))
            controllers.push_back(type);
    return controllers;
}

void RoadMarkWalk::WalkController(const std::string& code, Share pages)
{
    const std::vector<const CProductType*> controllers = StartWithTheControllers();
    const auto controller = std::find_if(controllers.begin(), controllers.end(),
                                         [&](const CProductType* type) { return code == TypeCode(type); });
    ASSERT_NE(controller, controllers.end()) << "the controller palette does not offer " << code;
    pageShare = pages;
    WalkSystem(code, {}, [&] { PlaceController(*controller); });
    // Puts the page share back, so that it holds for this controller's system only.
    pageShare = {};
}

void RoadMarkWalk::WalkControllers(Share share)
{
    const std::vector<const CProductType*> controllers = StartWithTheControllers();
    // With more parts than controllers, some part would walk nothing and still pass.
    ASSERT_GE(controllers.size(), static_cast<std::size_t>(share.parts));
    for (std::size_t index = 0; index < controllers.size(); ++index) {
        if (!share.Takes(index))
            continue;
        const CProductType* type = controllers[index];
        WalkSystem(TypeCode(type), {}, [&] { PlaceController(type); });
        if (HasFatalFailure())
            break;
    }
}

void RoadMarkWalk::WalkProductsBesideTheirController(bool later, Share rows)
{
    std::vector<const CProductType*> controllers = StartWithTheControllers();
    ASSERT_FALSE(controllers.empty());
    CControllerPalette& controllerPalette = Bar().GetControllerPalette();
    // One product to walk, with the controller that brings it and the palette it is dragged from.
    struct Beside {
        const CProductType* controller;
        CProductPalette* palette;
        const CProductType* type;
    };
    std::vector<Beside> besides;
    // Starting with the controllers keeps them out of the products. Each type is then listed once,
    // under the first controller that offers it: if A offers P and Q, and B offers Q and R, the
    // rows are A+P, A+Q and B+R.
    std::set<const CProductType*> seen(controllers.begin(), controllers.end());
    // The first controller's rows need only the first dropped.
    if (!later)
        controllers.resize(1);
    for (const CProductType* controller : controllers) {
        NewDocument();
        DropOnTheDiagram(controllerPalette, controller, 300, 40);
        for (CProductPalette* palette : std::initializer_list<CProductPalette*>{
                 &Bar().GetSourcePalette(), &Bar().GetAmplifierPalette(), &Bar().GetOtherPalette()}) {
            palette->Refresh();
            for (int row = 0; row < palette->GetRowCount(); ++row)
                if (const CProductType* type = palette->GetRowType(row); type && seen.insert(type).second)
                    besides.push_back({controller, palette, type});
        }
    }
    TakeAsked();
    // The first controller had to be gone through all the same, so that its products count as
    // seen. Its rows go now: of A+P, A+Q and B+R only B+R is left.
    if (later) {
        besides.erase(std::remove_if(besides.begin(), besides.end(),
                                     [&](const Beside& row) { return row.controller == controllers.front(); }),
                      besides.end());
    } else {
        ASSERT_GE(besides.size(), static_cast<std::size_t>(rows.parts));
    }
    for (std::size_t index = 0; index < besides.size(); ++index) {
        if (!rows.Takes(index))
            continue;
        const Beside& row = besides[index];
        // The controller is placed as beside, so that only the pages of the dropped product are
        // walked. The joined codes also name the file.
        WalkSystem(std::string(TypeCode(row.controller)) + "+" + TypeCode(row.type),
                   [&] { PlaceController(row.controller); },
                   [&] { DropOnTheDiagram(*row.palette, row.type, 40, 420); });
        if (HasFatalFailure())
            break;
    }
}

// Prints the tallies as notes. What fails here is only a walk that met pages editing values yet
// changed no control, and values undone by a save.
void RoadMarkWalk::Report(const std::string& what)
{
    std::cout << "[   NOTE   ] " << what << ": " << walked.controls << " controls walked, " << walked.reachingTheFile
              << " reach the file, " << walked.notTakenBack.size() << " not taken back by their widget\n";
    const auto list = [](const char* heading, const std::vector<std::string>& names) {
        if (names.empty())
            return;
        std::cout << "[   NOTE   ] " << heading << ":\n";
        for (const std::string& name : names)
            std::cout << "    " << name << "\n";
    };
    list("not taken back by their widget", walked.notTakenBack);
    list("changes the page showed nothing of (refused, or undone at once)", walked.notKept);
    list("no pages of their own", walked.withoutPages);
    list("pages the program kept the walk from", walked.unreached);
    list("values a save undoes", walked.undoneBySave);
    if (walked.pagesEditingAValue > 0) {
        EXPECT_GT(walked.controls, 0u) << what << ": nothing walked on pages that edit values";
    }
    // Compared with an empty list, not asked whether it is empty, so that a failure prints the
    // names.
    EXPECT_EQ(walked.undoneBySave, std::vector<std::string>{}) << "values a save undoes";
}

}  // namespace Road
