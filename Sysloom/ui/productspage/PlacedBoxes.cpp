#include "ui/productspage/PlacedBoxes.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Diagram {

namespace {

// The search's step right when a column is full.
constexpr int kStep = 10;
// The bound only guards against boxes that never stop overlapping; a round
// is a step down or right.
constexpr std::size_t kRounds = 1'000'000;
// Searches remembered for the next search for a window of the same size and
// start (the windows of a large diagram come in a few dozen sizes).
constexpr std::size_t kSearchesKept = 64;

bool IsEmpty(const Box& box)
{
    return box.Width() <= 0 || box.Height() <= 0;
}

// A box beside the candidate's column, as the search down the column sees it.
struct Beside {
    int top, bottom, right;
    std::size_t order;  // among the boxes as given: the last one in the way decides
};

enum class Descent { Free, Full, OutOfRounds };

// Moves the candidate down its column to 2 pixels below the last box in its
// way, again and again while it fits above the bottom; each step takes a
// round. The boxes come by their tops, so that those reaching into the
// candidate join as it moves down; the latest of them leads a heap (order,
// bottom), and one left above the candidate stays above it for good.
Descent Descend(Box& candidate, const std::vector<Beside>& byTop, int bottom, std::size_t& rounds,
                std::vector<std::pair<std::size_t, int>>& reaching)
{
    reaching.clear();
    auto next = byTop.begin();
    for (;; --rounds) {
        if (rounds == 0)
            return Descent::OutOfRounds;
        for (; next != byTop.end() && next->top < candidate.bottom; ++next) {
            reaching.emplace_back(next->order, next->bottom);
            std::push_heap(reaching.begin(), reaching.end());
        }
        while (!reaching.empty() && reaching.front().second <= candidate.top) {
            std::pop_heap(reaching.begin(), reaching.end());
            reaching.pop_back();
        }
        if (reaching.empty())
            return Descent::Free;
        const Box moved = candidate.Offset(0, reaching.front().second + 2 - candidate.top);
        if (moved.bottom > bottom)
            return Descent::Full;
        candidate = moved;
    }
}

}  // namespace

namespace {

template <class Placed>
bool LeftOf(const Placed& a, const Placed& b)
{
    return a.box.left < b.box.left;
}

}  // namespace

PlacedBoxes::PlacedBoxes(const std::vector<Box>& given) : boxes(given)
{
    for (std::size_t index = 0; index < boxes.size(); ++index)
        if (!IsEmpty(boxes[index]))
            piles.try_emplace(CornersOf(boxes[index]), Pile{boxes[index], {}}).first->second.indexes.push_back(index);
    for (const auto& [corners, pile] : piles) {
        byLeft.push_back({pile.box, &pile});
        rights.push_back(pile.box.right);
    }
    std::sort(byLeft.begin(), byLeft.end(), LeftOf<Placed>);
    std::sort(rights.begin(), rights.end());
}

void PlacedBoxes::Changed(const Box& box)
{
    if (IsEmpty(box))
        return;
    for (Search& search : searches) {
        // The first column whose right edge passes the box's left.
        const Box& start = search.start;
        if (box.right > start.left)
            search.unchangedSteps = std::min(
                search.unchangedSteps, box.left < start.right ? 0 : (box.left - start.right) / kStep + 1);
    }
}

void PlacedBoxes::Replace(std::size_t index, const Box& box)
{
    Changed(boxes[index]);
    Changed(box);
    if (const Box& old = boxes[index]; !IsEmpty(old)) {
        const auto pile = piles.find(CornersOf(old));
        std::vector<std::size_t>& indexes = pile->second.indexes;
        indexes.erase(std::find(indexes.begin(), indexes.end(), index));
        if (indexes.empty()) {
            byLeft.erase(std::find_if(byLeft.begin(), byLeft.end(),
                                      [&](const Placed& placed) { return placed.pile == &pile->second; }));
            rights.erase(std::lower_bound(rights.begin(), rights.end(), old.right));
            piles.erase(pile);
        }
    }
    boxes[index] = box;
    if (IsEmpty(box))
        return;
    const auto [pile, made] = piles.try_emplace(CornersOf(box), Pile{box, {}});
    std::vector<std::size_t>& indexes = pile->second.indexes;
    indexes.insert(std::upper_bound(indexes.begin(), indexes.end(), index), index);
    if (!made)
        return;
    const Placed added{box, &pile->second};
    byLeft.insert(std::upper_bound(byLeft.begin(), byLeft.end(), added, LeftOf<Placed>), added);
    rights.insert(std::upper_bound(rights.begin(), rights.end(), box.right), box.right);
}

QPoint PlacedBoxes::FindFreePlace(QSize size, Column column, const Box& equipment)
{
    const int w = size.width();
    const int h = size.height();
    const int left = column == Column::Controller ? (equipment.left + equipment.right) / 2
                     : column == Column::Source   ? equipment.left + 5
                                                  : equipment.right - w - 30;
    const Box start{left, equipment.top + 5, left + w, equipment.top + 5 + h};
    if (IsEmpty(start))
        return {start.left, start.top};  // nothing is ever in its way

    // The column sweeps right: a box joins it once the column's right edge
    // passes the box's left, and leaves once the column's left edge reaches
    // the box's right. Between such changes every column holds the same boxes
    // and fills up the same way, so the search steps over them unsearched.
    const auto joinsAfter = [&](const Placed& placed) { return (placed.box.left - start.right) / kStep + 1; };
    const auto leavesAfter = [&](int right) { return (right - start.left + kStep - 1) / kStep; };
    auto search = std::find_if(searches.begin(), searches.end(), [&](const Search& earlier) {
        return earlier.start == start && earlier.equipment == equipment;
    });
    if (search == searches.end()) {
        if (searches.size() == kSearchesKept)
            searches.pop_back();
        search = searches.insert(searches.begin(), {start, equipment, {{0, kRounds, 0}}, 0});
    }
    std::vector<Run>& runs = search->runs;
    // The columns before the first one a moved box reaches into fill up as
    // they did; the search goes on from there, with the rounds left then.
    const int resumed = std::min(search->unchangedSteps, runs.back().firstStep);
    while (runs.back().firstStep > resumed)
        runs.pop_back();
    const Run& from = runs.back();
    std::size_t rounds = from.rounds - static_cast<std::size_t>(resumed - from.firstStep) * from.perColumn;
    if (from.firstStep < resumed)
        runs.push_back({resumed, rounds, 0});
    else
        runs.back() = {resumed, rounds, 0};
    search->unchangedSteps = std::numeric_limits<int>::max();

    std::vector<Beside> byTop, joining;
    std::vector<std::pair<std::size_t, int>> reaching;
    auto nextJoining = byLeft.begin();
    auto nextLeaving = rights.begin();
    Box candidate = start.Offset(resumed * kStep, 0);
    for (int steps = resumed;;) {
        const auto leaving = nextLeaving;
        while (nextLeaving != rights.end() && *nextLeaving <= candidate.left)
            ++nextLeaving;
        if (nextLeaving != leaving)
            std::erase_if(byTop, [&](const Beside& box) { return box.right <= candidate.left; });
        joining.clear();
        for (; nextJoining != byLeft.end() && nextJoining->box.left < candidate.right; ++nextJoining)
            if (const Box& box = nextJoining->box; box.right > candidate.left)
                joining.push_back({box.top, box.bottom, box.right, nextJoining->pile->indexes.back()});
        if (!joining.empty()) {
            const auto byTheirTops = [](const Beside& a, const Beside& b) { return a.top < b.top; };
            std::sort(joining.begin(), joining.end(), byTheirTops);
            const std::size_t before = byTop.size();
            byTop.insert(byTop.end(), joining.begin(), joining.end());
            std::inplace_merge(byTop.begin(), byTop.begin() + before, byTop.end(), byTheirTops);
        }

        const std::size_t roundsBefore = rounds;
        Box searched = candidate;
        const Descent descent = Descend(searched, byTop, equipment.bottom, rounds, reaching);
        if (descent != Descent::Full || candidate.right > equipment.right)
            return {searched.left, searched.top};
        --rounds;  // the step right
        const int change = std::min(nextJoining == byLeft.end() ? std::numeric_limits<int>::max()
                                                                : joinsAfter(*nextJoining),
                                    nextLeaving == rights.end() ? std::numeric_limits<int>::max()
                                                                 : leavesAfter(*nextLeaving));
        // The columns before the change are full too, each after as many
        // rounds; the search goes on from the first one that may not be.
        const std::size_t perColumn = roundsBefore - rounds;
        runs.back().perColumn = perColumn;
        ++steps;
        while (steps < change && rounds >= perColumn && start.right + steps * kStep <= equipment.right) {
            rounds -= perColumn;
            ++steps;
        }
        runs.push_back({steps, rounds, 0});
        candidate = start.Offset(steps * kStep, 0);
    }
}

std::optional<Fractions> PlacedBoxes::FreeWholePercentsNear(QPoint found, QSize size, const Box& equipment) const
{
    if (equipment.Width() <= 0 || equipment.Height() <= 0)
        return std::nullopt;
    const Box at = Box{0, 0, size.width(), size.height()}.Offset(found.x(), found.y());
    const Box bounds{std::min(equipment.left, at.left), std::min(equipment.top, at.top),
                     std::max(equipment.right, at.right), std::max(equipment.bottom, at.bottom)};
    for (const auto& [onwardX, onwardY] : {std::pair{true, true}, {true, false}, {false, true}, {false, false}}) {
        const Fractions place = WholePercentsNear(found, equipment, onwardX, onwardY);
        const QPoint corner = FromStoredFractions(place, equipment);
        const Box box = Box{0, 0, size.width(), size.height()}.Offset(corner.x(), corner.y());
        const bool inside = box.left >= bounds.left && box.top >= bounds.top && box.right <= bounds.right &&
                            box.bottom <= bounds.bottom;
        if (inside && std::none_of(boxes.begin(), boxes.end(), [&](const Box& other) { return other.Intersects(box); }))
            return place;
    }
    return std::nullopt;
}

}  // namespace Diagram
