#pragma once

// A system set up by hand as a user sets it up: the controller dragged from
// its palette onto the diagram, loudspeakers of the kind wanted from
// Insert > Speaker and the Loudspeakers palette, a source ticked where the
// controller's Sources page shows none; then a store into the controller on
// its line (the one product there) and a fetch into a new document.

#include "RoadSteps.h"

#include <string>
#include <vector>

class CProductType;
class CSpeakerType;

namespace Road {

class RoadByHand : public RoadSteps {
protected:
    // The controller is the one product on the line: no cable to move.
    void BeforeStart(COrletDialog&) override {}

    // The program started with the controller of the code on its line (at
    // the product's own pace in real time, or on the test's clock), the
    // questions a system built by hand meets answered, on the Products page.
    enum class Pace { TestClock, RealTime };
    void StartOnTheProductsPage(const std::string& code, Pace pace = Pace::TestClock);
    // The controller's row dragged from the controller palette onto the diagram.
    void PlaceController(const CProductType& row);

    // The Insert Speaker dialog's radio buttons of the places.
    static constexpr int kFrontPairRadio = 2190, kCentreRadio = 2192;
    // Insert > Speaker, the type chosen with the keys: the preferred one
    // where it fits and is offered, else the first that fits the first kind
    // wanted (digital or not), else the next; the place's radio clicked.
    // Cancel, and false, when the dialog offers none.
    bool InsertByMenu(int radio, bool subwoofer, const std::vector<bool>& digitalWanted,
                      const std::string& preferred = {});
    // The Loudspeakers palette's row of the preferred type where it fits and
    // is offered there, else its first row that fits, dragged onto the
    // place's zone; false when the palette offers none there.
    bool DropFromPalette(int position, bool digital, const std::string& preferred = {});
    // File > Save As (to the sandbox's file of the name), File > New, and the
    // toolbar's Fetch from the controller on the line: every run completes.
    void SaveNewAndFetch(const std::string& savedName);
    // A source ticked where none is, the store from the Products page into
    // every product on the line, then SaveNewAndFetch: the products and links
    // the store kept come back.
    void StoreAndFetchBack();

    // The places a loudspeaker stands at, main ones and subwoofers, with types.
    static std::vector<std::string> Placed();
    // A loudspeaker type of the catalogue by the name the windows show.
    static const CSpeakerType* SpeakerTypeNamed(const std::string& name);
    // What a place takes: a subwoofer or a main loudspeaker, active (not
    // driven through an amplifier), digital or analogue as wanted (a type
    // that is both is neither).
    static bool Fits(const CSpeakerType& type, bool subwoofer, bool digital);
};

}  // namespace Road
