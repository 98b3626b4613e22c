#pragma once

// A history of saved states with a current position and no limit on its
// length. A page pushes a snapshot of some state before it changes it; Undo
// and Redo exchange the current state with the saved one, so that each slot
// always holds the state on the other side of its step. Subclasses say how
// big a snapshot is and how to take and restore one.

#include <cstddef>
#include <vector>

class CUndo {
public:
    CUndo() = default;
    virtual ~CUndo() = default;
    CUndo(const CUndo&) = delete;
    CUndo& operator=(const CUndo&) = delete;

    // Saves the current state at the position and moves on; clears the redo steps.
    void Push();
    // False (and nothing changes) when there is nothing to undo or redo.
    bool Undo();
    bool Redo();

    int GetUndoCount() const { return undoCount; }
    int GetRedoCount() const { return redoCount; }
    int GetPosition() const { return position; }
    // False while a snapshot is being restored: changes it causes are not pushed.
    bool IsEnabled() const { return enabled; }

protected:
    virtual std::size_t GetStateSize() const = 0;
    virtual void RestoreState(const void* state) = 0;
    virtual void SaveState(void* state) = 0;

private:
    // Exchanges the current state with the snapshot at the position.
    void ApplyCurrent();

    std::vector<std::vector<unsigned char>> snapshots;
    int position = 0;
    int redoCount = 0;
    int undoCount = 0;
    bool enabled = true;
};
