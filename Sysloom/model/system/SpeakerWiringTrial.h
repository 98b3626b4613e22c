#pragma once

// A scope in which the loudspeaker wiring runs unseen: the windows and the
// document hear nothing of the links made and broken (their questions are
// still answered by the registered shell and document). When the outermost
// scope ends and the links of the system differ from what they were at its
// start, the diagram is asked once to redraw and the document is marked
// modified.

#include <memory>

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
