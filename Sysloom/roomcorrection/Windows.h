#pragma once

// What room correction asks of its windows: the plot windows open on a
// measurement and the filter editor open on a profile can be closed, and
// whoever shows profiles (plots, lists) hears of every change of them. The
// windows implement these; tests fake them.

namespace Tulme {

// Profile-change codes.
enum ProfileChange : int {
    ProfileAdded = 0,     // a profile was added or copied
    ProfileDeleting = 1,  // a profile is being deleted
    FiltersBuilt = 2,     // a profile's filters were added or rebuilt
    FilterDeleting = 3,   // a filter is being deleted
    FilterEdited = 4,     // a filter's values were changed by hand
};

class IProfileListener {
public:
    virtual ~IProfileListener() = default;
    virtual void OnProfileChange(int code) = 0;
};

// A window that closes (and, being modeless, deletes itself) when asked.
class IClosableWindow {
public:
    virtual ~IClosableWindow() = default;
    virtual void Close() = 0;
};

// The model side of a measurement's plot window.
class CPlotMeasurementForm : public IClosableWindow, public IProfileListener {
public:
    // Tells every registered listener, on the user-interface thread (handed
    // over through the shell when raised on a worker). Never throws: profiles
    // and filters tell it from their destructors. A stopped operation's
    // worker tells nothing (its window thread takes no more from it).
    static void NotifyProfileChange(int code) noexcept;
    // Listeners stay registered until removed; the caller keeps them alive.
    static void AddListener(IProfileListener* listener);
    static void RemoveListener(IProfileListener* listener);
};

// Tells the document, on the user-interface thread, that records a save
// writes changed (a measurement, a profile or a filter), so that it compares
// itself anew. Never throws, as NotifyProfileChange.
void NoteRecordsChanged() noexcept;

}  // namespace Tulme
