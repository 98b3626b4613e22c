/*
 * Prints the product diagram by laying the live canvas out for paper and drawing its windows
 * through the painter in the shared print context. BeginPrinting stores window positions and view
 * toggles in members, then switches all toggles on; PrintPage draws; EndPrinting puts both back,
 * so the two must be paired around the pages.
 */
#include "ui/productspage/ProductCtrl.h"

#include "model/products/SystemState.h"
#include "ui/productspage/WndProduct.h"
#include "uiframework/printing/PrintView.h"
#include "model/products/ProgramSettings.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

bool CProductCtrl::IsPrintPreview()
{
    const MFCUtil::CPrintInfo& info = MFCUtil::GetPrintContext();
    return info.painter && info.preview;
}

bool CProductCtrl::IsMonochromePrinter()
{
    const MFCUtil::CPrintInfo& info = MFCUtil::GetPrintContext();
    return info.painter && info.printer && info.printer->colorMode() == QPrinter::GrayScale;
}

bool CProductCtrl::CanPrint()
{
    return !SystemProducts().empty();
}

void CProductCtrl::BeginPrinting()
{
    // Positions are taken before the layout calls below, which can move the windows.
    printPlaces.clear();
    for (CWndProduct* window : GetProductWindows())
        printPlaces.emplace_back(window, window->pos());
    for (int i = 0; i < kToggleCount; ++i) {
        savedToggles[i] = ViewToggle(i);
        ViewToggle(i) = true;
    }
    RecalcWindowSizes();
    PlaceSpeakerWindows();
}

void CProductCtrl::EndPrinting()
{
    for (int i = 0; i < kToggleCount; ++i)
        ViewToggle(i) = savedToggles[i];
    RecalcWindowSizes();
    const std::vector<CWndProduct*> windows = GetProductWindows();
    // A stored pointer is only compared until it is found among the current windows, so one
    // removed since BeginPrinting is not dereferenced.
    for (const auto& [window, place] : printPlaces)
        if (std::find(windows.begin(), windows.end(), window) != windows.end())
            window->move(place);
    printPlaces.clear();
}

void CProductCtrl::PrepareDC()
{
    if (ProgramSettings::UseLandscape())
        if (MFCUtil::CPrintView* view = MFCUtil::CPrintView::GetCurrent())
            view->SetLandscape(true);
}

void CProductCtrl::PrintPage()
{
    MFCUtil::CPrintInfo& info = MFCUtil::GetPrintContext();
    if (!info.painter)
        return;
    const QRect inside = PrintFramedHeader("System Layout");
    QPainter& painter = *info.painter;

    // Map the canvas onto the frame's inside, keeping its proportions; a
    // canvas not laid out (its page never shown) still covers every product.
    QRect diagram = rect();
    for (CWndProduct* window : GetProductWindows())
        if (!window->isHidden())
            diagram |= window->geometry();
    const QRect page = info.drawRect;
    // SetupPrintMapping runs while drawRect holds the area inside the frame; the page's own
    // rectangle goes back straight after, so the change doesn't outlast the mapping.
    info.drawRect = inside;
    painter.save();
    SetupPrintMapping(diagram);
    info.drawRect = page;
    DrawDiagram(painter, diagram);
    for (CWndProduct* window : GetProductWindows())
        if (!window->isHidden())
            window->Draw(painter, window->geometry());
    painter.restore();
}
