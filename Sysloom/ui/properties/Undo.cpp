/*
 * Swaps the current state with saved slots so that one slot serves both directions of a step;
 * position and undoCount rise and fall together, and a disabled history ignores every call.
 */
#include "ui/properties/Undo.h"

void CUndo::Push()
{
    if (!enabled)
        return;
    const auto at = static_cast<std::size_t>(position);
    if (at == snapshots.size())
        snapshots.emplace_back(GetStateSize());
    SaveState(snapshots[at].data());
    ++position;
    ++undoCount;
    redoCount = 0;
}

bool CUndo::Undo()
{
    if (!enabled || undoCount <= 0)
        return false;
    --position;
    ApplyCurrent();
    --undoCount;
    ++redoCount;
    return true;
}

bool CUndo::Redo()
{
    if (!enabled || redoCount <= 0)
        return false;
    ++undoCount;
    --redoCount;
    ApplyCurrent();
    ++position;
    return true;
}

void CUndo::ApplyCurrent()
{
    if (!enabled)
        return;
    // Disabled first, so that a Push caused by RestoreState does nothing and cannot grow snapshots
    // while slot refers into it.
    enabled = false;
    std::vector<unsigned char> leaving(GetStateSize());
    SaveState(leaving.data());
    std::vector<unsigned char>& slot = snapshots[static_cast<std::size_t>(position)];
    RestoreState(slot.data());
    slot = std::move(leaving);
    enabled = true;
}
