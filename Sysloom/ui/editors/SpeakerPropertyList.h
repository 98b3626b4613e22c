#pragma once

// The list of one loudspeaker's settings: the visible items of its output
// folder in the controller, with "Width" for a subwoofer only, "Size" only
// where the loudspeaker needs a crossover, and the high-resolution choice only
// for a type that offers it.

#include "ui/properties/PropertyList.h"

#include <functional>

class CSpeaker;

class CSpeakerPropertyList : public CPropertyList {
    Q_OBJECT
public:
    CSpeakerPropertyList(CSpeaker& speaker, QWidget* parent = nullptr);

    void Refresh() override;
    void SetCellText(int row, int column, const Util::String& text) override;

    // Runs after every change of a value (the page's treatment line).
    void SetChangeHandler(std::function<void()> handler) { onChanged = std::move(handler); }

private:
    CSpeaker& speaker;
    std::function<void()> onChanged;
};
