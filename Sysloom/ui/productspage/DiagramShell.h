#pragma once

// The diagram's part of the model's shell: product windows, redraws, window
// sizes, loudspeaker places, view options and window places, all answered by
// one canvas. The main window's shell hands these calls to it; tests register
// it as the shell to run the model against a real diagram.

#include "model/products/ModelShell.h"

class CProductCtrl;

class CDiagramShell : public CHeadlessShell {
public:
    explicit CDiagramShell(CProductCtrl& canvas) : canvas(canvas) {}

    void CreateProductWindow(CProduct& product, int x, int y) override;
    bool HasProductWindow(const CProduct& product) const override;
    void ShowProductWindow(CProduct& product, bool shown) override;
    void RefreshProductWindow(CProduct& product) override;
    void DestroyProductWindow(CProduct& product) override;
    void HoldWindowPlaces(bool held) override;
    bool HasDiagram() const override { return true; }
    void RedrawDiagram() override;
    void HoldRepaints(bool held) override;
    void InvalidateConnection(CProduct& product, CConnection& connector) override;
    void RecalcWindowSizes() override;
    void PlaceSpeakerWindows() override;
    bool GetViewOption(ViewOption option) const override;
    void SetViewOption(ViewOption option, bool on) override;
    void AutoArrange() override;
    bool GetProductWindowPlace(const CProduct& product, double& left, double& top) const override;
    void MoveProductWindow(CProduct& product, double left, double top) override;

    CProductCtrl& GetCanvas() const { return canvas; }

private:
    CProductCtrl& canvas;
};
