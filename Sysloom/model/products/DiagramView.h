#pragma once

// What the model asks of the diagram as a whole: redraws, connection lines,
// window sizes and places, and the remembered view options.

class CConnection;
class CProduct;

// The diagram's remembered view options.
enum class ViewOption { Comms, AudioSource, Video, Speaker };

class IDiagramView {
public:
    virtual ~IDiagramView() = default;

    virtual bool HasDiagram() const = 0;
    virtual void RedrawDiagram() = 0;
    // While held, the diagram is not repainted as the model changes; released,
    // it repaints what looks different from when the hold began.
    virtual void HoldRepaints(bool held) = 0;
    virtual void InvalidateConnection(CProduct& product, CConnection& connector) = 0;
    virtual void RecalcWindowSizes() = 0;
    virtual void PlaceSpeakerWindows() = 0;
    virtual bool GetViewOption(ViewOption option) const = 0;
    virtual void SetViewOption(ViewOption option, bool on) = 0;
    // Arranges the product windows on the diagram.
    virtual void AutoArrange() = 0;
};

// The registered shell's diagram.
IDiagramView& GetDiagramView();
