#pragma once

// A scope in which the loudspeaker wiring runs unseen: the windows and the
// document hear nothing of the links made and broken on the thread that opens
// it (their questions are still answered by the registered shell and
// document); other threads keep the program's own. When the outermost
// scope ends and the links of the system differ from what they were at its
// start, the diagram is asked once to redraw and the document is marked
// modified.

#include <memory>
#include <utility>
#include <vector>

class CConnection;

class CTrialWiringScope {
public:
    CTrialWiringScope();
    ~CTrialWiringScope();
    CTrialWiringScope(const CTrialWiringScope&) = delete;
    CTrialWiringScope& operator=(const CTrialWiringScope&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved;
};

// The links between products other than loudspeakers, taken when made. The
// loudspeaker wiring breaks such a link when it takes the output for a
// loudspeaker; after a trial the links that were there are made again.
class CProductLinksKept {
public:
    CProductLinksKept();
    void RestoreMissing() const;

private:
    std::vector<std::pair<CConnection*, CConnection*>> links;
};
