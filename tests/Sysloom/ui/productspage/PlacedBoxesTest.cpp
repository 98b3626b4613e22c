#include "PlainFreePlace.h"

#include "ui/productspage/PlacedBoxes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using Diagram::Box;
using Diagram::Column;

namespace {

// A product window as the diagram settles the places of many at once: either
// its place is given (read from a file) or it waits far off the area and
// then looks for a free one, in the products' order. A window standing at
// a given place may look for another one too (the windows arranged again).
struct Window {
    QSize size;
    Column column = Column::Source;
    std::optional<Box> given;
    bool searchesAgain = false;
};

struct Layout {
    std::string name;
    Box equipment;
    std::vector<Window> windows;
};

Box At(int left, int top, QSize size)
{
    return {left, top, left + size.width(), top + size.height()};
}

// Window sizes as the program makes them, in a repeating order of columns.
std::vector<Window> Windows(int count, int firstSize = 0)
{
    const QSize sizes[] = {{50, 56}, {50, 92}, {62, 32}, {75, 104}, {118, 44}, {50, 20}};
    const Column columns[] = {Column::Source, Column::Source, Column::Other, Column::Source, Column::Controller};
    std::vector<Window> windows;
    for (int i = 0; i < count; ++i)
        windows.push_back({sizes[(firstSize + i) % 6], columns[i % 5], std::nullopt});
    return windows;
}

std::vector<Layout> Layouts()
{
    std::vector<Layout> layouts;
    layouts.push_back({"an empty diagram", {1, 1, 599, 399}, Windows(3)});

    Layout crowded{"crowded columns", {1, 1, 799, 499}, {}};
    for (int i = 0; i < 60; ++i)
        crowded.windows.push_back({QSize(50 + i % 3 * 12, 30 + i % 4 * 25), i % 7 ? Column::Source : Column::Other,
                                   std::nullopt});
    layouts.push_back(crowded);

    // Given places of windows wider than a column, some reaching past the
    // area, between those that search.
    Layout wide{"boxes wider than a column", {1, 1, 899, 599}, Windows(40, 2)};
    for (int i = 0; i < 40; i += 4)
        wide.windows[i].given = At(i * 20 - 30, i * 13 % 500, {300 - i * 3, 40 + i});
    layouts.push_back(wide);

    // Room for four windows: the rest stand past the right edge, piled on one
    // another, and smaller ones still find the gaps.
    Layout nowhere{"windows that fit nowhere near their wish", {1, 1, 300, 200}, {}};
    for (int i = 0; i < 30; ++i)
        nowhere.windows.push_back(
            {i % 5 == 4 ? QSize(30, 20) : QSize(120, 90), i % 3 ? Column::Source : Column::Controller, std::nullopt});
    layouts.push_back(nowhere);

    // The benchmarks' largest system 4 and 16 times over in the program's
    // window: its controller, then its other products' windows over and over,
    // in their sizes and columns; as built (every window searched, most of
    // them finding no room) and as opened, with a few places given.
    const Window controller{{50, 168}, Column::Controller, std::nullopt};
    const std::pair<QSize, Column> others[] = {
        {{50, 68}, Column::Source},  {{50, 68}, Column::Other},   {{50, 104}, Column::Other},
        {{55, 92}, Column::Source},  {{50, 80}, Column::Source},  {{50, 104}, Column::Source},
        {{50, 32}, Column::Source},  {{50, 92}, Column::Source},  {{56, 120}, Column::Source},
        {{56, 72}, Column::Source},  {{50, 60}, Column::Source},  {{50, 56}, Column::Source},
        {{54, 44}, Column::Source},  {{50, 44}, Column::Source},  {{50, 32}, Column::Source},
        {{62, 80}, Column::Source},  {{50, 44}, Column::Source},  {{50, 92}, Column::Source},
        {{75, 60}, Column::Other},   {{50, 116}, Column::Source}, {{50, 92}, Column::Source},
        {{50, 92}, Column::Source},  {{50, 128}, Column::Source}, {{50, 56}, Column::Source},
        {{50, 56}, Column::Source},  {{66, 104}, Column::Source}, {{57, 72}, Column::Source},
        {{53, 56}, Column::Source},  {{50, 80}, Column::Source},  {{50, 56}, Column::Source},
        {{50, 56}, Column::Source},  {{50, 144}, Column::Source}, {{50, 32}, Column::Source},
        {{50, 68}, Column::Source},  {{50, 80}, Column::Source},  {{50, 32}, Column::Source},
        {{50, 92}, Column::Source},
    };
    for (const int times : {4, 16})
        for (const bool opened : {false, true}) {
            Layout large{"the largest system " + std::to_string(times) + " times over" + (opened ? ", opened" : ""),
                         {1, 1, 669, 717}, {controller}};
            for (int i = 1; i < 30 * times; ++i) {
                const auto& [size, column] = others[(i - 1) % std::size(others)];
                large.windows.push_back({size, column, std::nullopt});
            }
            for (int i = 0; opened && i < 30 * times; i += 11)
                large.windows[i].given = At(i * 7 % 640, i * 11 % 700, large.windows[i].size);
            layouts.push_back(large);
        }

    // A box covers every column of a very wide area: each search ends after
    // a million rounds, earlier where the windows before it stand.
    Layout endless{"a search that never finds room", {1, 1, 20'000'000, 399}, {}};
    endless.windows.push_back({{20'000'001, 400}, Column::Source, Box{0, 0, 20'000'001, 400}});
    for (const int width : {100, 100, 120, 100})
        endless.windows.push_back({{width, 50}, Column::Source, std::nullopt});
    layouts.push_back(endless);

    // A full column whose last obstacle moves away by its right edge: the
    // next window of the same size stands there. The first column, then the
    // second one while a box to the left keeps the first one full.
    for (const int edge : {50, 60}) {
        Layout freed{"a window moving away from the edge at " + std::to_string(edge), {1, 1, 400, 100}, {}};
        if (edge > 56)
            freed.windows.push_back({{16, 100}, Column::Source, Box{0, 0, 16, 100}});
        freed.windows.push_back({{50, 40}, Column::Source, std::nullopt});
        freed.windows.push_back({{90, 100}, Column::Other, Box{edge, 0, 150, 100}, true});
        freed.windows.push_back({{50, 40}, Column::Source, std::nullopt});
        layouts.push_back(freed);
    }

    // Windows standing in a crowded area look for their places again one
    // after another, each leaving its own place free as it looks.
    Layout again{"windows arranged again where they stand", {1, 1, 500, 400}, Windows(50, 1)};
    for (int i = 0; i < 50; ++i) {
        again.windows[i].given = At(i * 37 % 480, i * 53 % 380, again.windows[i].size);
        again.windows[i].searchesAgain = true;
    }
    layouts.push_back(again);
    return layouts;
}

}  // namespace

TEST(PlacedBoxesTest, WindowsTakingTheirPlacesOneAfterAnotherStandWhereThePlainSearchPutsThem)
{
    for (const Layout& layout : Layouts()) {
        SCOPED_TRACE(layout.name);
        std::vector<Box> placed;
        for (const Window& window : layout.windows)
            placed.push_back(window.given.value_or(At(-1000, -1000, window.size)));
        Diagram::PlacedBoxes boxes(placed);
        for (std::size_t i = 0; i < layout.windows.size(); ++i) {
            const Window& window = layout.windows[i];
            if (window.given && !window.searchesAgain)
                continue;
            placed[i] = {};
            boxes.Replace(i, {});
            const QPoint expected = PlainFreePlace(window.size, window.column, layout.equipment, placed);
            // Asked again with nothing moved, the search answers the same.
            for (int asked = 0; asked < 2; ++asked) {
                const QPoint found = boxes.FindFreePlace(window.size, window.column, layout.equipment);
                ASSERT_EQ(found, expected) << "window " << i << " at " << found.x() << "," << found.y()
                                           << " instead of " << expected.x() << "," << expected.y();
            }
            placed[i] = At(expected.x(), expected.y(), window.size);
            boxes.Replace(i, placed[i]);
        }
    }
}

// A place found beside the windows moves onto whole percentages of the area
// (down and right first), around the boxes that the nearest ones would meet,
// and no further out of the area than it was found.
TEST(PlacedBoxesTest, AFreePlaceOnWholePercentsStepsAroundTheBoxesInTheWay)
{
    const Box equipment{0, 0, 550, 650};  // a percent: 5.5 by 6.5 pixels
    const QSize size(100, 60);
    struct Case {
        const char* name;
        QPoint found;
        std::vector<Box> boxes;
        std::optional<QPoint> expected;
    };
    const QPoint found(103, 203);  // first pixels of 18 % and 19 %, and of 31 % and 32 %: 99, 105 and 202, 208
    const Box below{0, 263, 550, 300};
    const Box right{200, 0, 300, 650};
    const Box above{0, 150, 550, 203};
    const Box left{0, 0, 100, 650};
    const std::vector<Case> cases{
        {"nothing in the way", found, {}, QPoint(105, 208)},
        {"a box below", found, {below}, QPoint(105, 202)},
        {"boxes below and right", found, {below, right}, QPoint(99, 202)},
        {"boxes below, right and above", found, {below, right, above}, std::nullopt},
        {"boxes right and left", found, {right, left}, std::nullopt},
        {"a box where it was found", found, {At(103, 203, size)}, std::nullopt},
        {"at the bottom right corner", {448, 589}, {}, QPoint(446, 585)},
    };
    for (const Case& c : cases) {
        const Diagram::PlacedBoxes boxes(c.boxes);
        const std::optional<Diagram::Fractions> place = boxes.FreeWholePercentsNear(c.found, size, equipment);
        ASSERT_EQ(place.has_value(), c.expected.has_value()) << c.name;
        if (place) {
            EXPECT_EQ(Diagram::FromStoredFractions(*place, equipment), *c.expected) << c.name;
        }
    }
    EXPECT_FALSE(Diagram::PlacedBoxes({}).FreeWholePercentsNear(found, size, {0, 0, 0, 650}).has_value())
        << "an area of no size";
}
