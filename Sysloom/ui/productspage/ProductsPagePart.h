/*
 * Forwards the main window's requests, nearly all of them to the diagram shell; palette tabs, the
 * page itself and the insert dialog take other routes. The shell, the view and this class work on
 * one and the same canvas, so a change made through any of them shows in the others.
 */
#pragma once

// The Products page as the main window holds it: the page (resource bar and
// diagram side by side) and the diagram's answers to the model's requests
// about product windows, redraws, view options and window places.

#include "ui/pageinfo/MainWindowParts.h"
#include "ui/productspage/DiagramShell.h"
#include "ui/productspage/ProductCtrl.h"

#include <vector>

class CProductView;

class CProductsPagePart final : public IProductsPagePart {
public:
    // The page and its diagram are windows of the parent, which deletes them.
    explicit CProductsPagePart(QWidget* parent);
    // Deletes neither the canvas nor the view, because their parent owns both.
    ~CProductsPagePart() override;
    // A copy would share the windows of the first part through its raw pointers.
    CProductsPagePart(const CProductsPagePart&) = delete;
    CProductsPagePart& operator=(const CProductsPagePart&) = delete;

    CPropertyPageInfo& GetPage() override;
    // The references from this getter and the next hold only while the parent window lives.
    CProductView& GetView() const { return *view; }
    CProductCtrl& GetCanvas() const { return *canvas; }

    void CreateProductWindow(CProduct& product, int x, int y) override { diagram.CreateProductWindow(product, x, y); }
    bool HasProductWindow(const CProduct& product) const override { return diagram.HasProductWindow(product); }
    void ShowProductWindow(CProduct& product, bool shown) override { diagram.ShowProductWindow(product, shown); }
    void RefreshProductWindow(CProduct& product) override { diagram.RefreshProductWindow(product); }
    void DestroyProductWindow(CProduct& product) override { diagram.DestroyProductWindow(product); }
    // Constant, since the constructor creates the canvas and nothing here replaces it.
    bool HasDiagram() const override { return true; }
    void RedrawDiagram() override { diagram.RedrawDiagram(); }
    void HoldRepaints(bool held) override { diagram.HoldRepaints(held); }
    void InvalidateConnection(CProduct& product, CConnection& connector) override
    {
        diagram.InvalidateConnection(product, connector);
    }
    void RecalcWindowSizes() override { diagram.RecalcWindowSizes(); }
    void PlaceSpeakerWindows() override { diagram.PlaceSpeakerWindows(); }
    bool GetViewOption(ViewOption option) const override { return diagram.GetViewOption(option); }
    void SetViewOption(ViewOption option, bool on) override { diagram.SetViewOption(option, on); }
    bool GetProductWindowPlace(const CProduct& product, double& left, double& top) const override
    {
        return diagram.GetProductWindowPlace(product, left, top);
    }
    void MoveProductWindow(CProduct& product, double left, double top) override
    {
        diagram.MoveProductWindow(product, left, top);
    }
    void HoldWindowPlaces(bool held) override { diagram.HoldWindowPlaces(held); }
    void AutoArrange() override { diagram.AutoArrange(); }
    void UpdatePaletteTabs() override;
    void RunInsertSpeakerDialog(int position) override;

private:
    // Must stay declared before view and diagram: members are initialised in this order, and both
    // of the others are constructed from the canvas it points to.
    CProductCtrl* canvas;
    CProductView* view;
    CDiagramShell diagram;
};
