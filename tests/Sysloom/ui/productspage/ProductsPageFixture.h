#pragma once

// The Products page over the model and a real document: the page (resource
// bar and diagram) in a window of its own, the diagram registered as the
// model's shell, and a main window's services that record what the page asks
// of them (the page toolbar, drags begun, commands sent back).

#include "document/ConfigDoc.h"
#include "model/ModelTest.h"
#include "ui/pageinfo/MainWindowServices.h"
#include "ui/productspage/DiagramShell.h"
#include "ui/productspage/ProductView.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/productspage/WndProduct.h"

#include <QWidget>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class CProductPalette;

// Records the page's requests; a drag stays open until the test ends it.
class RecordingServices : public IMainWindowServices {
public:
    void SetPageToolbar(int set) override { toolbars.push_back(set); }
    bool ShowPage(CPropertyPageInfo*, bool) override { return true; }
    void BeginDrag(QWidget* source, QWidget* target, const CDropObject* object) override
    {
        dragSource = source;
        dragTarget = target;
        dragObject = object;
    }
    void EndDrag() override { dragSource = nullptr; }
    bool IsDragging() const override { return dragSource != nullptr; }

    std::vector<int> toolbars;
    QWidget* dragSource = nullptr;
    QWidget* dragTarget = nullptr;
    const CDropObject* dragObject = nullptr;
};

// The diagram's shell with the page's palette updates; commands go to the
// page as the main window would route them.
class PageShell : public CDiagramShell {
public:
    explicit PageShell(CProductsPagePart& part) : CDiagramShell(part.GetCanvas()), part(part) {}
    void UpdatePaletteTabs() override { part.UpdatePaletteTabs(); }
    void SendCommand(int command) override;
    bool HasMainWindow() const override { return true; }

    std::vector<int> commands;

private:
    CProductsPagePart& part;
};

class ProductsPageTest : public ModelTest {
public:
    // A product the factory makes as the user's insertion does, without
    // dialogs; the palettes follow.
    CProduct* Insert(const CProductType* type);

protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    CProductView& View() const { return part->GetView(); }
    CProductCtrl& Canvas() const { return part->GetCanvas(); }
    CResourceBar& Bar() const { return part->GetView().GetResourceBar(); }
    CWndProduct* WindowOf(const CProduct* product) const { return Canvas().GetProductWindow(product); }
    // The tabs' texts in order.
    std::vector<std::string> Tabs() const;
    // The palette's first-column texts in row order.
    static std::vector<std::string> Rows(CProductPalette& palette);
    // The middle of a connector's label cell, in canvas coordinates.
    QPoint ConnectorPoint(const CProduct* product, const CConnection* connector) const;
    // Links the first output of from that may feed an input of to.
    static CConnection* LinkFirstPair(CProduct* from, CProduct* to);

    // Every link of the system, in peer-list order, with the connectors'
    // multichannel marks: equal before and after means nothing changed.
    using Links = std::vector<std::tuple<const CConnection*, std::vector<const CConnection*>, bool>>;
    static Links SystemLinks();

    std::unique_ptr<QWidget> host;
    std::unique_ptr<CProductsPagePart> part;
    std::unique_ptr<PageShell> pageShell;
    std::unique_ptr<CConfigDoc> doc;
    RecordingServices services;
};
