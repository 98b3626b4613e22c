#include "ui/productspage/ProductCtrl.h"

#include "foundation/Settings.h"
#include "model/products/SystemState.h"
#include "ui/productspage/WndProduct.h"
#include "uiframework/printing/PrintView.h"

#include <QPainter>
#include <QPrinter>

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
    PlaceSpeakerWindows();
}

void CProductCtrl::PrepareDC()
{
    if (WinUtil::_CStatic<bool>::Get("Options", "Use landscape as necessary", true))
        if (MFCUtil::CPrintView* view = MFCUtil::CPrintView::GetCurrent())
            view->SetLandscape(true);
}

void CProductCtrl::PrintPage()
{
    MFCUtil::CPrintInfo& info = MFCUtil::GetPrintContext();
    if (!info.painter)
        return;
    PrintHeader("System Layout");
    QPainter& painter = *info.painter;
    QRect frame = info.drawRect;
    frame.setTop(frame.top() + MFCUtil::PRINT_HEADER_HEIGHT);
    frame.adjust(50, 50, -50, -50);
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    painter.restore();

    // Map the canvas onto the frame's inside, keeping its proportions.
    const QRect page = info.drawRect;
    info.drawRect = frame.adjusted(50, 50, -50, -50);
    painter.save();
    SetupPrintMapping();
    info.drawRect = page;
    DrawDiagram(painter, rect());
    for (CWndProduct* window : GetProductWindows())
        if (!window->isHidden())
            window->Draw(painter, window->geometry());
    painter.restore();
}
