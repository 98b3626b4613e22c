#pragma once

// What the model asks of the product windows on the diagram: made, shown,
// resized and removed with their product, and placed where a document says.

class CProduct;

class IDiagramWindows {
public:
    virtual ~IDiagramWindows() = default;

    // Creates the product's window at (x, y), or at a free place for (-1, -1).
    virtual void CreateProductWindow(CProduct& product, int x, int y) = 0;
    virtual bool HasProductWindow(const CProduct& product) const = 0;
    virtual void ShowProductWindow(CProduct& product, bool shown) = 0;
    // Recomputes the window's size from its connector labels.
    virtual void RefreshProductWindow(CProduct& product) = 0;
    virtual void DestroyProductWindow(CProduct& product) = 0;
    // A product window's top-left corner as fractions of the diagram's
    // equipment area; false when the product has no window.
    virtual bool GetProductWindowPlace(const CProduct& product, double& left, double& top) const = 0;
    // Moves the window, without resizing it, to the place given as fractions.
    virtual void MoveProductWindow(CProduct& product, double left, double top) = 0;
    // While held (many products made at once, as a document is read), the
    // windows made or moved wait for their places and take them all in one
    // pass once released.
    virtual void HoldWindowPlaces(bool held) = 0;
};

// The registered shell's product windows.
IDiagramWindows& GetDiagramWindows();
