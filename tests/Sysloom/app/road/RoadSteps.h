#pragma once

// The road's middle: the loudspeakers calibrated with the controller's keys,
// and settings changed on the property pages as a user changes them. Each
// change is followed into the document's settings image, so that the store's
// item-by-item comparison and the saved file both carry it.

#include "RoadFixture.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class CPropertyPageInfo;
namespace MFCUtil {
class CAsyncOpDialog;
}

namespace Road {

class RoadSteps : public RoadTest {
protected:
    void TearDown() override;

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
    // leaves the page. The items of the settings image it changed are kept
    // with their new values; a change that reaches no item fails.
    void Change(const std::string& what, const std::function<void()>& action);
    // The changed items that no longer hold the value they were given.
    std::vector<std::string> LostChanges();
    std::map<std::string, std::string> changed;  // item path -> bits

    // The calibration and the changes on the pages.
    void AlongThePages();
    // Step 4: a setting changed on each kind of page.
    void ChangeSettingsOnThePages();
    // Step 5: the loudspeakers calibrated with the controller's keys.
    void Calibrate();
    // Step 6: the room measured, a profile built, looked at, edited and
    // stored into the controller.
    void CorrectTheRoom();
    // The store after it wrote the profiles into the controller again.
    void ExpectTheProfilesStored();
    std::size_t roomStoredAt = 0;  // the controller's commands up to the room's last store
};

// The lines of an operation's status pane; whether one of them is the text.
std::vector<std::string> StatusLines(MFCUtil::CAsyncOpDialog& dialog);
bool Has(const std::vector<std::string>& lines, const std::string& wanted);

// The entry of the popup menu that a right click at the point opens, clicked
// with the mouse once the menu shows.
void ChooseFromMenu(QWidget& viewport, QPoint at, const QString& entry);

}  // namespace Road
