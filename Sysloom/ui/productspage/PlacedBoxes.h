#pragma once

// The boxes of the windows standing on the diagram, kept in order of their
// left and of their right edges for the free-place search: as the search
// steps its column right it takes in each box that comes beside the column
// and lets go of each that falls behind, instead of looking at every box for
// every column. A window that moves replaces its box, keeping its place in
// the order the boxes were given (the search lets the last box in the way
// decide). Boxes that lie exactly on one another (windows that found no room
// pile up in one place) come beside the column and leave it together, and
// only the last of them can decide: the search takes each pile as one box.
// A search for a window of the same size and start as an earlier one goes on
// from the first column a box that moved since then reaches into: the
// columns before it fill up as they did (windows that find no room cross the
// whole area, and each of them ends where the one before it did).

#include "ui/productspage/DiagramGeometry.h"

#include <cstddef>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace Diagram {

class PlacedBoxes {
public:
    explicit PlacedBoxes(const std::vector<Box>& boxes);

    // An empty box is never in the way: a window's own box is emptied while
    // it looks for its place.
    void Replace(std::size_t index, const Box& box);
    // The top-left corner for a window of the size among the boxes, searched
    // as FindFreePlace does.
    QPoint FindFreePlace(QSize size, Column column, const Box& equipment);
    // A place beside the one found, on whole percentages of the equipment
    // area (a place a file keeps to the pixel), where a window of the size
    // meets no box and reaches no further out of the area than at the place
    // found: down and right first. None where each such place is taken, or
    // for an area of no size.
    std::optional<Fractions> FreeWholePercentsNear(QPoint found, QSize size, const Box& equipment) const;

private:
    struct Pile {
        Box box;
        std::vector<std::size_t> indexes;  // ascending
    };
    using Corners = std::tuple<int, int, int, int>;
    static Corners CornersOf(const Box& box) { return {box.left, box.top, box.right, box.bottom}; }
    // A stretch of columns that each filled up after as many rounds; the
    // rounds left as its first column was searched.
    struct Run {
        int firstStep;
        std::size_t rounds, perColumn;
    };
    // A search's full columns, up to the one it ended in, and how many of
    // them the boxes moved since still leave as they were.
    struct Search {
        Box start, equipment;
        std::vector<Run> runs;
        int unchangedSteps;
    };
    // Tells each remembered search that a box came or went there.
    void Changed(const Box& box);

    std::vector<Box> boxes;
    // The boxes that are not empty, in piles; the piles by their left edges,
    // and their right edges in order.
    std::map<Corners, Pile> piles;
    struct Placed {
        Box box;
        const Pile* pile;
    };
    std::vector<Placed> byLeft;
    std::vector<int> rights;
    std::vector<Search> searches;  // the newest first
};

}  // namespace Diagram
