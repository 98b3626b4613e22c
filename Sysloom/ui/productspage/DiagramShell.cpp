/*
 * Answers the model's calls about the diagram by passing them to one canvas, which is held by
 * reference and must outlive the shell. The calls that show, refresh, move or locate a product's
 * window look the window up each time, so no window pointer is kept here that could go stale. A
 * product without a window is left alone by them, or answered with false.
 */
#include "ui/productspage/DiagramShell.h"

#include "model/products/Product.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/WndProduct.h"

void CDiagramShell::CreateProductWindow(CProduct& product, int x, int y)
{
    canvas.CreateProductWindow(product, {x, y});
}

bool CDiagramShell::HasProductWindow(const CProduct& product) const
{
    return canvas.GetProductWindow(&product) != nullptr;
}

void CDiagramShell::ShowProductWindow(CProduct& product, bool shown)
{
    if (CWndProduct* window = canvas.GetProductWindow(&product))
        canvas.ShowProductWindow(*window, shown);
}

void CDiagramShell::RefreshProductWindow(CProduct& product)
{
    if (CWndProduct* window = canvas.GetProductWindow(&product))
        canvas.RecalcWindowSize(*window);
}

void CDiagramShell::DestroyProductWindow(CProduct& product)
{
    canvas.DestroyProductWindow(product);
}

void CDiagramShell::HoldWindowPlaces(bool held)
{
    canvas.HoldWindowPlaces(held);
}

void CDiagramShell::RedrawDiagram()
{
    // The canvas repaints its windows with itself.
    canvas.RepaintWhole();
}

void CDiagramShell::HoldRepaints(bool held)
{
    canvas.HoldRepaints(held);
}

void CDiagramShell::InvalidateConnection(CProduct& product, CConnection& connector)
{
    // A hidden canvas draws all of itself when it is shown.
    if (canvas.isVisible())
        canvas.InvalidateConnection(canvas.GetProductWindow(&product), connector);
}

void CDiagramShell::RecalcWindowSizes()
{
    canvas.RecalcWindowSizes();
}

void CDiagramShell::PlaceSpeakerWindows()
{
    canvas.PlaceSpeakerWindows();
}

bool CDiagramShell::GetViewOption(ViewOption option) const
{
    // There is no default case, so that a compiler can warn of an option left out; the false below
    // answers a value outside the four.
    switch (option) {
    case ViewOption::Comms: return canvas.IsShowingCommsConnections();
    case ViewOption::AudioSource: return canvas.IsShowingAudioSourceConnections();
    case ViewOption::Video: return canvas.IsShowingVideoConnections();
    case ViewOption::Speaker: return canvas.IsShowingSpeakerConnections();
    }
    return false;
}

void CDiagramShell::SetViewOption(ViewOption option, bool on)
{
    // An option already in the wanted state does not reach the canvas, so setting it again has no
    // effect there.
    if (GetViewOption(option) == on)
        return;
    // A new option needs a case in both switches: GetViewOption would answer false for it, and a
    // call to turn it off would then return above.
    switch (option) {
    case ViewOption::Comms: canvas.SetViewToggle(CProductCtrl::ID_VIEW_COMMS, on); break;
    case ViewOption::AudioSource: canvas.SetViewToggle(CProductCtrl::ID_VIEW_AUDIO_SOURCE, on); break;
    case ViewOption::Video: canvas.SetViewToggle(CProductCtrl::ID_VIEW_VIDEO, on); break;
    case ViewOption::Speaker: canvas.SetViewToggle(CProductCtrl::ID_VIEW_SPEAKER, on); break;
    }
}

void CDiagramShell::AutoArrange()
{
    canvas.AutoArrange();
}

bool CDiagramShell::GetProductWindowPlace(const CProduct& product, double& left, double& top) const
{
    CWndProduct* window = canvas.GetProductWindow(&product);
    Diagram::Fractions fractions;
    // On false, left and top keep the caller's values, so they may be read only after true.
    if (!window || !canvas.GetProductWindowPlace(*window, fractions))
        return false;
    left = fractions.left;
    top = fractions.top;
    return true;
}

void CDiagramShell::MoveProductWindow(CProduct& product, double left, double top)
{
    if (CWndProduct* window = canvas.GetProductWindow(&product))
        canvas.PlaceProductWindow(*window, {left, top});
}
