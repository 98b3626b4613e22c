#pragma once

// The modified mark walked against real saves: a system made of each product
// type the palettes offer, every page the product brings reached as the user
// steps to it, and every control there that edits something changed through
// its own widget and changed back. After each change the document is marked
// exactly when Save (the toolbar's) writes other bytes into the file, File >
// Exit asks to save a marked one, and after the save the mark is gone and
// the page shows what it showed before the save; at the end the file, opened
// again with File > Open, shows every page as it was and saves to the same
// bytes.

#include "RoadSteps.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

class CConfigDoc;
class CProductType;
class CProductPalette;
class CPropertyList;
class QLineEdit;
class QString;
class QWidget;

namespace Road {

// A control of a page that edits something, changed and changed back as a
// user does.
struct PageControl {
    std::string name;
    // What the page shows of it: the lines of its face that begin so.
    std::string shown;
    std::function<void()> change;
    std::function<void()> changeBack;
};

// The share of a walk that one test takes: of parts, the part-th item and
// every parts-th after it, so that heavy items side by side (a controller's
// first pages) fall to different tests.
struct Share {
    int part = 1;
    int parts = 1;
    bool Takes(std::size_t index) const { return static_cast<int>(index % static_cast<std::size_t>(parts)) == part - 1; }
};

// One test of a walk.
struct WalkEntry {
    enum Kind {
        // A share of the pages of the controller of the code.
        Controller,
        // A share of the controllers the palette offers, every page of each.
        Controllers,
        // A share of the products the palettes offer beside the controller
        // palette's first controller.
        BesideTheFirstController,
        // The products that only later controllers bring.
        BesideLaterControllers,
    };
    Kind kind = Controller;
    std::string controller;
    Share share;
};

// A walk's table of tests, each well within a test's time on a busy
// machine. The controllers: with controllerShares 0, each controller a new
// document offers on its own, its pages in pageShares shares; else the
// controllers in that many shares. Then the products beside the first
// controller in besideShares shares, and those later controllers bring.
std::vector<WalkEntry> WalkEntries(int controllerShares, int pageShares, int besideShares);
// "9TV40", "9TV40_1of2", "Controllers_1of8",
// "ProductsBesideTheFirstController_1of6", "ProductsBesideLaterControllers".
std::string WalkEntryName(const ::testing::TestParamInfo<WalkEntry>& info);
// "9TV40, pages 1 of 2", "controllers, 1 of 8", "products beside the first
// controller, 1 of 6", "products only later controllers bring".
std::string Described(const WalkEntry& entry);
void PrintTo(const WalkEntry& entry, std::ostream* out);

class RoadMarkWalk : public RoadSteps {
protected:
    void SetUp() override;

    // The entry's share of the walk, and what it found told.
    void Walk(const WalkEntry& entry);
    // The controller of the code with a front pair where the program offers
    // one: the share of the pages it brings.
    void WalkController(const std::string& code, Share pages);
    // The share of the controllers the palette offers, each as above with
    // every page it brings.
    void WalkControllers(Share controllers);
    // Every row of the source, amplifier and other palettes that the
    // controller palette does not offer, beside the first controller that
    // offers it: every page the product brings. Of the rows the palette's
    // first controller offers the share, or (later) the rows only later
    // controllers bring.
    void WalkProductsBesideTheirController(bool later, Share rows);

    CConfigDoc& Document();
    bool TitleMarked();
    // The title shows the mark as wanted, once the program has had its idle
    // passes; false when it did not within the time.
    bool TitleShows(bool marked);
    // File > Save As into the sandbox; the toolbar's Save; the file's bytes
    // as compared (the page the save records as reached aside).
    void SaveAs(const std::string& name);
    void Save();
    std::string SavedBytes() const;
    // File > Open of the file last saved.
    void OpenAgain();
    // File > Exit after a change: the program asks to save the file and
    // stays on Cancel.
    void ExpectExitAsks(const std::string& when);
    void ShowPropertyPages();

    std::filesystem::path file;
    std::string saved;  // the bytes last saved, as compared

    // A new document with what beside and build make; the pages offered
    // whose owners are among the products build made, of the share of pages
    // the test takes.
    std::vector<CPropertyPageInfo*> MakeSystem(const std::function<void()>& beside,
                                               const std::function<void()>& build);
    // A new document with what beside and build make, saved; the pages whose
    // owners are among the products build made walked, and the file opened
    // again.
    virtual void WalkSystem(const std::string& name, const std::function<void()>& beside,
                            const std::function<void()>& build);
    // What the walk found, told once every system of the test was walked.
    virtual void Report(const std::string& what);
    // The page of the title made current with the toolbar's Next and
    // Previous; null where the program keeps the user before it.
    CPropertyPageInfo* Reach(const std::string& title);
    void NewDocument();
    // Next on the Products page goes on (and Previous comes back).
    bool GoesOnFromTheProductsPage();

private:
    struct Walked {
        std::size_t controls = 0;
        std::size_t pagesEditingAValue = 0;
        std::size_t reachingTheFile = 0;
        std::vector<std::string> undoneBySave;
        std::vector<std::string> notTakenBack;
        std::vector<std::string> notKept;
        std::vector<std::string> withoutPages;
        std::vector<std::string> unreached;
    };
    // What the controls walked in this system show, by whether any change
    // of theirs reached the file.
    std::set<std::string> shownWalked;
    std::set<std::string> shownReaching;

    void WalkPage(const std::string& title);
    // The face without the lines of the controls whose changes never reached
    // the file: the page's own view of things (a display choice), which a
    // page made anew shows as it starts.
    std::vector<std::string> WithoutViewOnly(std::vector<std::string> face) const;
    // One change (or change back) through a control, against a real save,
    // with File > Exit asked after a change that marks; answers whether the
    // file changed.
    bool Check(const std::string& what, const std::function<void()>& act, bool askExit);
    void DropOnTheDiagram(CProductPalette& palette, const CProductType* type, int x, int y);
    // The controller dropped on the diagram, with the first front pair the
    // program lets the user go on from the Products page with, if any.
    void PlaceController(const CProductType* type);
    // A front pair of the loudspeaker types the program offers there, by
    // the number of the choice; false when it offers no more.
    bool InsertOfferedFrontPair(std::size_t choice);
    // The program started on its Products page, the property pages shown:
    // the controllers the palette offers, in its order.
    std::vector<const CProductType*> StartWithTheControllers();

    Walked walked;
    Share pageShare;
};

// A new text typed over the edit's and taken with Enter.
void TypeOver(QLineEdit& edit, const QString& text);
// The row's value typed over in its editor (F2), as a user types it.
void TypeIntoRow(CPropertyList& list, int row, const QString& text);
// The property lists a page shows.
std::vector<CPropertyList*> PropertyListsOf(CPropertyPageInfo& page);
// A row of one of them lets the user edit a value: the walks find something
// to change there.
bool EditsAValue(CPropertyPageInfo& page);

// The controls of the page that edit something, in the order of its widgets.
std::vector<PageControl> ControlsOf(const std::string& title, QWidget& page);
// What the page shows, a line for each control (or list row) by its name.
std::vector<std::string> FaceOf(const std::string& title, QWidget& page);

}  // namespace Road
