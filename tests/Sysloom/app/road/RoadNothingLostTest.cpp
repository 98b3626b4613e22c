// What the user placed comes back: a system built on the Products page and
// saved, then the file opened again from the command line, with File > Open
// and after "-auto". Every product keeps its place on the diagram.

#include "RoadFixture.h"

#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "support/Regex.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/WndProduct.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace Road {
namespace {

namespace fs = std::filesystem;

// Each product element's name with its place as the file holds it.
std::map<std::string, std::string> PlacesIn(const fs::path& file)
{
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, std::string> places;
    const auto attribute = [](const std::string& tag, const std::string& name) {
        const auto found = TestSupport::RegexFindAll(tag, "\\b" + name + "=\"([^\"]*)\"");
        return found.empty() ? std::string("-") : found.front()[1];
    };
    for (const auto& match : TestSupport::RegexFindAll(text, "<(?:source|controller)\\b[^>]*>")) {
        const std::string& tag = match[0];
        places[attribute(tag, "name")] = attribute(tag, "x") + "," + attribute(tag, "y");
    }
    return places;
}

class RoadNothingLost : public RoadTest {};

TEST_F(RoadNothingLost, PlacesComeBackFromTheCommandLineFileOpenAndAuto)
{
    const fs::path saved = sandbox / "kept.ovl";
    Start();
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    PlaceControllerAndPlayer();
    if (HasFatalFailure())
        return;

    // The program switches the comms lines on for the amplifier it connects:
    // the windows the user placed stay where they are.
    std::map<const CProduct*, QPoint> placed;
    for (CProduct* product : SystemProducts())
        placed[product] = Canvas().GetProductWindow(product)->pos();
    ASSERT_FALSE(Canvas().IsShowingCommsConnections());
    InsertFrontPair();
    EXPECT_TRUE(Canvas().IsShowingCommsConnections());
    for (const auto& [product, place] : placed)
        EXPECT_EQ(Canvas().GetProductWindow(product)->pos(), place) << product->GetDisplayName().c_str();
    AnswerFileName(saved);
    ClickMenu("FileMenu", "Save &As...");
    ASSERT_TRUE(fs::exists(saved));

    Quit();
    const std::map<std::string, std::string> places = PlacesIn(saved);
    ASSERT_EQ(places.size(), 3u);
    for (const auto& [name, place] : places)
        EXPECT_NE(place, "-,-") << name;

    // Opened from the command line (a double-click on the file), saved again.
    const fs::path fromCommandLine = sandbox / "command-line.ovl";
    Start({saved.string()});
    AnswerFileName(fromCommandLine);
    ClickMenu("FileMenu", "Save &As...");
    Quit();
    EXPECT_EQ(PlacesIn(fromCommandLine), places);

    // File > Open in a program started without a document.
    const fs::path fromOpen = sandbox / "file-open.ovl";
    Start();
    AnswerFileName(saved);
    ClickMenu("FileMenu", "&Open...");
    AnswerFileName(fromOpen);
    ClickMenu("FileMenu", "Save &As...");
    Quit();
    EXPECT_EQ(PlacesIn(fromOpen), places);

    // "-auto" writes the file again and changes no place.
    Start({"-auto", saved.string()});
    Idle();
    EXPECT_EQ(PlacesIn(saved), places);
}

}  // namespace
}  // namespace Road
