#pragma once

// The diagram over the model: a canvas registered as the model's shell, so
// that products inserted by the model get their windows, and small systems to
// draw (a controller with a disc player and an amplifier).

#include "model/ModelTest.h"
#include "ui/productspage/DiagramShell.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/WndProduct.h"

#include <memory>
#include <string>
#include <vector>

class QMenu;

class CConnection;
class CProductType;

class DiagramTest : public ModelTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    CWndProduct* WindowOf(const CProduct* product) const { return canvas->GetProductWindow(product); }
    // Links the first output of from that the rules let feed an input of to;
    // answers the output, null when none could be linked.
    static CConnection* LinkFirstPair(CProduct* from, CProduct* to);
    // A controller, a disc player and an amplifier, with the player linked.
    void MakeSmallSystem();
    // The canvas drawn into an image of its size.
    QImage Render() const;

    std::unique_ptr<CProductCtrl> canvas;
    std::unique_ptr<CDiagramShell> diagramShell;
    CProduct* controller = nullptr;
    CProduct* player = nullptr;
    CProduct* amplifier = nullptr;
    CConnection* playerOutput = nullptr;
};

// The menu's entries as "text" or "text (greyed)", a submenu's as
// "popup: text"; separators as "-".
std::vector<std::string> MenuEntries(const QMenu& menu);

// Links the first free output of from that the rules let feed a free input of
// to; answers the output, null when none could be linked.
CConnection* LinkFirstFreePair(CProduct* from, CProduct* to);

// The application object the diagram tests run under.
void EnsureDiagramApp();
