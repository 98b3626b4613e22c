/*
 * Joins a bar and a plan as the two panes of one property page. The page keeps no data of its own:
 * entering it makes the plan's cells, leaving it destroys them, and each printing call goes
 * straight to the plan. The title, help text and availability come from static functions that the
 * virtual overrides call, so they can be asked for a controller whose page has not been built.
 */
#include "ui/editors/SpeakerDistanceSplitter.h"

#include "model/products/Product.h"
#include "model/system/InteractiveConnection.h"
#include "ui/editors/SpeakerDistanceBar.h"
#include "ui/editors/SpeakerDistanceCtrl.h"
#include "uiframework/core/WindowUtil.h"

CSpeakerDistanceSplitter::CSpeakerDistanceSplitter(CProduct* controller, QWidget* parent)
    : CSplitterView("SpeakerDistance", nullptr, nullptr, true, false, false, false, parent),
      CPropertyPageInfo(this, controller),
      plan(new CSpeakerDistanceCtrl(controller, this)),
      bar(new CSpeakerDistanceBar(*plan, this))
{
    // The bar is built from the plan, which the header declares first and which is therefore
    // constructed first. The plan can be told of the bar only here, once both exist.
    plan->SetBar(bar);
    MFCUtil::SetControlId(bar, 1);
    MFCUtil::SetControlId(plan, 2);
    plan->setAccessibleName(QStringLiteral("Speaker distances plan"));
    SetLeftPane(bar);
    SetRightPane(plan);
    SetSplitPos(BAR_HEIGHT);
}

CSpeakerDistanceSplitter::~CSpeakerDistanceSplitter() = default;

Util::String CSpeakerDistanceSplitter::GetInfoText() const
{
    return InfoText();
}

Util::String CSpeakerDistanceSplitter::InfoText()
{
    return "This page shows distances chosen for the speakers. Drag, or use the arrow keys, to place the speakers at "
           "the required distance and angle from the listening position. Page Down and Page Up choose the speaker "
           "the arrow keys move; Ctrl with the arrow keys changes its distance and turns it.";
}

Util::String CSpeakerDistanceSplitter::GetTitle() const
{
    return Title();
}

Util::String CSpeakerDistanceSplitter::Title()
{
    return "Speaker distances";
}

bool CSpeakerDistanceSplitter::IsAvailable() const
{
    return IsAvailableFor(GetOwner());
}

bool CSpeakerDistanceSplitter::IsAvailableFor(const CProduct* controller)
{
    return !IsRefusedFalvo(controller);
}

bool CSpeakerDistanceSplitter::OnEnter(int)
{
    SetDone(true);
    // The main window enters a page before it shows it: on the first visit the
    // plan would otherwise be scaled to fit a window that has not yet taken
    // the size of the page area.
    if (QWidget* area = parentWidget(); area && size() != area->contentsRect().size()) {
        resize(area->contentsRect().size());
        // The panes need their new sizes before CreateCells runs below. When there is no parent or
        // the size already matches, the layout stands and this is skipped.
        RecalcLayout();
    }
    plan->CreateCells();
    return true;
}

bool CSpeakerDistanceSplitter::OnLeave(int)
{
    plan->DestroyCells();
    return true;
}

bool CSpeakerDistanceSplitter::PreparePrinting()
{
    return plan->PreparePrinting();
}

void CSpeakerDistanceSplitter::BeginPrinting()
{
    plan->BeginPrinting();
}

void CSpeakerDistanceSplitter::EndPrinting()
{
    plan->EndPrinting();
}

void CSpeakerDistanceSplitter::PrintPage()
{
    plan->PrintPage();
}

bool CSpeakerDistanceSplitter::CanPrint()
{
    return plan->CanPrint();
}

int CSpeakerDistanceSplitter::GetPageCount()
{
    return plan->GetPageCount();
}

void CSpeakerDistanceSplitter::PrepareDC()
{
    plan->PrepareDC();
}

#include "moc_SpeakerDistanceSplitter.cpp"
