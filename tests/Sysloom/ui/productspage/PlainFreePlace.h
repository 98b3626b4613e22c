#pragma once

// The free-place search in its plainest form, for the faster search's tests
// to compare with: from the column's start, below the last box in the way
// (2 pixels apart) while the window fits above the bottom, else at the top of
// the column 10 pixels right, until nothing is in the way or a full column
// stands past the right edge; a million rounds at most.

#include "ui/productspage/DiagramGeometry.h"

#include <vector>

inline QPoint PlainFreePlace(QSize size, Diagram::Column column, const Diagram::Box& equipment,
                             const std::vector<Diagram::Box>& placed)
{
    const int w = size.width();
    const int h = size.height();
    const int left = column == Diagram::Column::Controller ? (equipment.left + equipment.right) / 2
                     : column == Diagram::Column::Source   ? equipment.left + 5
                                                           : equipment.right - w - 30;
    Diagram::Box candidate{left, equipment.top + 5, left + w, equipment.top + 5 + h};
    for (int rounds = 0; rounds < 1'000'000; ++rounds) {
        const Diagram::Box* hit = nullptr;
        for (const Diagram::Box& box : placed)
            if (box.Intersects(candidate))
                hit = &box;
        if (!hit)
            break;
        const Diagram::Box moved = candidate.Offset(0, hit->bottom + 2 - candidate.top);
        if (moved.bottom <= equipment.bottom)
            candidate = moved;
        else if (candidate.right > equipment.right)
            break;
        else
            candidate = candidate.Offset(10, equipment.top + 5 - candidate.top);
    }
    return {candidate.left, candidate.top};
}
