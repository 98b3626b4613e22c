/*
 * Builds the page in a host widget around the model fixture and gives the tests short ways to
 * insert, link and read. The model reaches the page through the shell set with SetModelShell, so
 * SetUp makes the page, then its shell, then the document, and TearDown undoes this with the
 * model's contents first.
 */
#include "ProductsPageFixture.h"

#include "DiagramFixture.h"
#include "foundation/Settings.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/SpeakerInsertionRules.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "uiframework/app/Commands.h"
#include "uiframework/core/Responder.h"

#include <QVBoxLayout>

// Logs the command before running it on the page's view, so a test can check both that it was sent
// and what it did.
void PageShell::SendCommand(int command)
{
    commands.push_back(command);
    MFCUtil::CCommands::Instance().Execute(command, &part.GetView());
}

void ProductsPageTest::SetUpTestSuite()
{
    ModelTest::SetUpTestSuite();
    // Qt needs its application object before the first widget is made, so this precedes every
    // SetUp.
    EnsureDiagramApp();
}

void ProductsPageTest::SetUp()
{
    ModelTest::SetUp();
    MFCUtil::CResponder::Instance().Reset();
    MFCUtil::CResponder::Instance().SetUnattended(true);
    GetProductWindowDialogs() = {};
    SetMainWindowServices(&services);
    host = std::make_unique<QWidget>();
    part = std::make_unique<CProductsPagePart>(host.get());
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&part->GetView());
    host->resize(1100, 620);
    // The bar's width and the divider are settings of the whole run: every
    // test starts from the same diagram size.
    Bar().SetDetails(false);
    View().SetSplitPos(220);
    CProductCtrl::SofaOccupantsSetting() = 1;
    WinUtil::_CStatic<int>::Get("Connection", "Divider", 60) = 60;
    host->show();
    pageShell = std::make_unique<PageShell>(*part);
    SetModelShell(pageShell.get());
    for (ViewOption option : {ViewOption::AudioSource, ViewOption::Video, ViewOption::Speaker})
        pageShell->SetViewOption(option, true);
    // The options are set one by one so that no test depends on what was shown before.
    pageShell->SetViewOption(ViewOption::Comms, false);
    doc = std::make_unique<CConfigDoc>();
    ASSERT_TRUE(doc->OnNewDocument());
    UpdateInsertableSpeakerTypes();
    Bar().UpdateTabs();
}

void ProductsPageTest::TearDown()
{
    // The contents go while the page and its shell still exist for anything the model calls on the
    // way.
    doc->DeleteContents();
    doc.reset();
    DestroySystem();
    // The base fixture's shell is put back before pageShell is freed, or the model would keep a
    // pointer to a dead shell. pageShell refers to the part and so goes before it.
    SetModelShell(&shell);
    pageShell.reset();
    part.reset();
    host.reset();
    SetMainWindowServices(nullptr);
    GetProductWindowDialogs() = {};
    MFCUtil::CResponder::Instance().Reset();
    ModelTest::TearDown();
}

std::vector<std::string> ProductsPageTest::Tabs() const
{
    std::vector<std::string> texts;
    for (int index = 0; index < Bar().count(); ++index)
        texts.push_back(Bar().tabText(index).toStdString());
    return texts;
}

std::vector<std::string> ProductsPageTest::Rows(CProductPalette& palette)
{
    std::vector<std::string> rows;
    for (int row = 0; row < palette.GetRowCount(); ++row)
        rows.emplace_back(palette.GetCellText(row, 0).c_str());
    return rows;
}

// The product is returned unchecked, even when null, so callers that need it assert it.
CProduct* ProductsPageTest::Insert(const CProductType* type)
{
    CProduct* product = Make(type, false, true);
    // The main window's idle pass: the comms bus, the loudspeaker lists and
    // the palettes.
    doc->AutoWire();
    Bar().UpdateTabs();
    return product;
}

QPoint ProductsPageTest::ConnectorPoint(const CProduct* product, const CConnection* connector) const
{
    CWndProduct* window = WindowOf(product);
    // The connector's cell is in the window's coordinates; mouse events on the canvas need the
    // canvas's own.
    return window->mapTo(&Canvas(), window->GetConnectorRect(connector).center());
}

CConnection* ProductsPageTest::LinkFirstPair(CProduct* from, CProduct* to)
{
    return LinkFirstFreePair(from, to);
}

// Takes a copy of every link, so that a list from before an action can be compared with one from
// after it.
ProductsPageTest::Links ProductsPageTest::SystemLinks()
{
    Links links;
    const auto add = [&links](const CProduct* product) {
        if (!product)
            return;
        for (const CConnection* connector : product->GetConnections())
            links.emplace_back(connector,
                               std::vector<const CConnection*>(connector->GetConnections().begin(),
                                                               connector->GetConnections().end()),
                               connector->IsMultichannelLink());
    };
    for (const CProduct* product : SystemProducts())
        add(product);
    // Places in the loudspeaker table may be empty, which is why add passes over null.
    for (const auto& place : SpeakerTable())
        for (const CProduct* speaker : place)
            add(speaker);
    return links;
}
