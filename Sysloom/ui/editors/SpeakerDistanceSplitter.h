#pragma once

// The "Speaker distances" page of a Tavin or Hovan-family controller: the
// tool bar over the plan of the loudspeakers around the listening position.
// Entering the page makes the plan's cells from the loudspeakers placed at
// that moment; leaving it removes them and writes the rear separation and the
// room's aspect. Printing is the plan's.

#include "ui/pageinfo/PropertyPageInfo.h"
#include "uiframework/controls/SplitterView.h"
#include "uiframework/printing/Printable.h"

class CProduct;
class CSpeakerDistanceBar;
class CSpeakerDistanceCtrl;

class CSpeakerDistanceSplitter : public MFCUtil::CSplitterView, public MFCUtil::CPrintable, public CPropertyPageInfo {
    Q_OBJECT
public:
    enum : int { BAR_HEIGHT = 30 };

    explicit CSpeakerDistanceSplitter(CProduct* controller, QWidget* parent = nullptr);
    ~CSpeakerDistanceSplitter() override;

    Util::String GetInfoText() const override;
    Util::String GetTitle() const override;
    bool IsAvailable() const override;
    // The page's rules for the controller, built or not.
    static Util::String InfoText();
    static Util::String Title();
    static bool IsAvailableFor(const CProduct* controller);
    bool OnEnter(int step) override;
    bool OnLeave(int step) override;

    bool PreparePrinting() override;
    void BeginPrinting() override;
    void EndPrinting() override;
    void PrintPage() override;
    bool CanPrint() override;
    int GetPageCount() override;
    void PrepareDC() override;

    CSpeakerDistanceBar& GetBar() const { return *bar; }
    CSpeakerDistanceCtrl& GetPlan() const { return *plan; }

private:
    CSpeakerDistanceCtrl* plan;
    CSpeakerDistanceBar* bar;
};
