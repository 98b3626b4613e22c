#pragma once

// The Sources page as a page of the main window (offered while View > Property
// Pages is on). Entering it builds the grid's input choices again, so that
// connections made meanwhile are offered; printing it prints one grid per key
// in use, flowing over two columns of a portrait page or four of a landscape
// one, each titled with its key's legend.

#include "ui/properties/AnyView.h"
#include "ui/properties/LogicalConnectionsPage.h"
#include "uiframework/printing/Printable.h"

#include <memory>
#include <vector>

namespace MFCUtil {
class CPrintableListCtrls;
}

class CLogicalConnectionsView : public CAnyView<CLogicalConnectionsPage>, public MFCUtil::CPrintable {
    Q_OBJECT

public:
    enum : int { MAX_LIST_HEIGHT = 400, KEY_LIST_WIDTH = 160 };

    explicit CLogicalConnectionsView(CProduct* product);
    ~CLogicalConnectionsView() override;

    Util::String GetInfoText() const override;
    bool IsAvailable() const override;
    bool IsPageApplicable() override { return IsAvailable(); }
    // "<product> sources".
    Util::String GetTitle() const override;
    // The page's rules for the product, built or not.
    static bool IsAvailableFor();
    static Util::String TitleFor(const CProduct* product);
    bool OnEnter(int step) override;

    // Printing every source in use.
    bool PreparePrinting() override;
    void BeginPrinting() override {}
    void PrepareDC() override {}
    bool CanPrint() override;
    int GetPageCount() override;
    void PrintPage() override;
    void EndPrinting() override;

    // The grids of the printing run under way (none between runs).
    const std::vector<std::unique_ptr<CSourcePropertyList>>& GetPrintingLists() const { return printingLists; }
    int GetPrintColumns() const { return printColumns; }

protected:
    bool OnInitDialog() override;
    // The two lists keep their places side by side at the top; their height
    // follows the page's up to the maximum.
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceLists();

    std::vector<std::unique_ptr<CSourcePropertyList>> printingLists;
    std::unique_ptr<MFCUtil::CPrintableListCtrls> flow;
    int printColumns = 0;
};
