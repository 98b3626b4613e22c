#pragma once

// The road's middle: the loudspeakers calibrated with the controller's keys,
// and settings changed on the property pages as a user changes them. Each
// change is followed into the document's settings image, so that the store's
// item-by-item comparison and the saved file both carry it.

#include "RoadFixture.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class CProduct;
class CProductPropertiesSheet;
class CPropertyPageInfo;
namespace MFCUtil {
class CAsyncOpDialog;
}
namespace Tulme {
class CDialogPreferences;
}

namespace Road {

class RoadSteps : public RoadTest {
protected:
    void TearDown() override;

    // The toolbar's command, its window run; the run's outcome.
    template <class Dialog>
    Operation RunFromTheToolbar(int command)
    {
        OnDialog<Dialog>([this](Dialog& dialog) { RunOperation(dialog); }, true);
        const std::size_t before = operations.size();
        ClickTool(command);
        EXPECT_EQ(operations.size(), before + 1);
        return operations.size() > before ? operations.back() : Operation{};
    }

    // The page of the main window that the test picks, reached with the
    // toolbar's Next and Previous buttons as a user steps to it.
    template <class Page>
    Page& GoTo(const std::function<bool(Page&)>& which = {})
    {
        Page* found = nullptr;
        GoToPage([&](CPropertyPageInfo& page) {
            auto* candidate = dynamic_cast<Page*>(&page);
            if (candidate && (!which || which(*candidate)))
                found = candidate;
            return found != nullptr;
        });
        if (!found)
            throw std::runtime_error("no such page");
        return *found;
    }
    bool GoToPage(const std::function<bool(CPropertyPageInfo&)>& which);

    // A change made on the page shown: the action, then Next as the user
    // leaves the page (or, with saveOnThePage, Ctrl+S on the page). The items
    // of the settings image it changed are kept with their new values; a
    // change that reaches no item fails.
    void Change(const std::string& what, const std::function<void()>& action);
    bool saveOnThePage = false;
    // The changed items that no longer hold the value they were given.
    std::vector<std::string> LostChanges();
    std::map<std::string, std::string> changed;  // item path -> bits

    // A controller whose Sources page shows no source ticked refuses the
    // store ("No Sources Enabled"): the user ticks the page's first source,
    // as its message asks.
    void TickASourceWhereNoneIs();
    // The calibration and the changes on the pages.
    void AlongThePages();
    // Step 4: a setting changed on each kind of page.
    void ChangeSettingsOnThePages();
    // The first command function the product's Soft keys page offers,
    // dragged onto its first empty key.
    void PlaceACommandKey(CProduct& product);
    // Step 5: the loudspeakers calibrated with the controller's keys.
    void Calibrate();
    // Step 6: the room measured, a profile built, looked at, edited and
    // stored into the controller.
    void CorrectTheRoom();
    // The store after it wrote the profiles into the controller again.
    void ExpectTheProfilesStored();
    std::size_t roomStoredAt = 0;  // the controller's commands up to the room's last store

    // The other products on the control bus (RoadBusSteps.cpp). A tuner
    // preamplifier dragged from the source palette and connected by the
    // wizard; its simulated product stands at the end of a line of its own.
    void AddTunerOnTheBus();
    // Step 4's tuner preset: one enabled and set on the tuner's page.
    void ChangeATunerPreset();
    // Step 7: the store into the controller, chosen in the store dialog, and
    // into every other product of the control bus as the program's follow-up
    // questions offer, each with the cable moved as its dialog asks; then
    // each product's memory against its settings image, item by item.
    void StoreToEveryProduct();
    // Moves the port's cable to the simulated product.
    void ConnectCable(ControllerOnLine& product);
    // Moves it where the operation's prompt asks: to its product, or to the
    // controller for a fetch that looks for one.
    void CableAsAsked(COrletDialog& dialog);
    void BeforeStart(COrletDialog& dialog) override { CableAsAsked(dialog); }
    // The simulated product that stands for one of the document's.
    ControllerOnLine& OnLine(const CProduct& product);
    // The product's Properties window, opened from its window's menu on the
    // diagram; the fill acts in it and closes it (or leaves it to close).
    void InPropertiesWindow(const CProduct& product, const std::function<void(CProductPropertiesSheet&)>& fill);
    // The bits of every item of the product's settings image against the
    // bytes its last store wrote into the simulated product's memory.
    void CompareMemory(CProduct& product, ControllerOnLine& memory);

    std::map<std::string, std::unique_ptr<ControllerOnLine>> onTheBus;  // by catalogue code
};

// On the options' room-correction page: the microphone on the first card
// that can take it, chosen with the keys.
void ChooseTheFirstMicrophoneCard(Tulme::CDialogPreferences& preferences);

// Every window still open as the screen and a reader take it: each painted
// and every part of it read, and each tab of a properties sheet painted and
// read where it stands (as a reader that kept it) and once turned to. How
// many parts were read.
std::size_t ReadEveryOpenWindow();

// The lines of an operation's status pane; whether one of them is the text.
std::vector<std::string> StatusLines(MFCUtil::CAsyncOpDialog& dialog);
bool Has(const std::vector<std::string>& lines, const std::string& wanted);

// The entry of the popup menu that a right click at the point opens, clicked
// with the mouse once the menu shows.
void ChooseFromMenu(QWidget& viewport, QPoint at, const QString& entry);

// A left-button drag with real mouse input, from a point of one widget to a
// point of another, by way of the pointer's moves.
void DragBetween(QWidget& source, QPoint from, QWidget& target, QPoint to);

// The enabled presets of every tuner page, a line for each, as the page
// shows them.
std::string TunerPresetsShown(const std::vector<CPropertyPageInfo*>& pages);
// Where a road keeps them for its second start.
std::filesystem::path TunerPresetsFile(const std::filesystem::path& sandbox);

}  // namespace Road
