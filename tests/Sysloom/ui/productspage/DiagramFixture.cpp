/*
 * Sets up a bare diagram canvas of fixed size with its own shell, and gives tests helpers to build
 * a small linked system, draw it into an image and read a menu as text. SetUp builds on the model
 * fixture and points the model at the diagram's shell; TearDown undoes this in reverse. The
 * responder and the view options outlive a single test, so they are reset for each one.
 */
#include "DiagramFixture.h"

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "uicheck/TestApplication.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/core/Responder.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>

void EnsureDiagramApp()
{
    // Qt needs an application object before the first widget is created.
    UiCheck::TestApplication("test_productspage");
}

void DiagramTest::SetUpTestSuite()
{
    ModelTest::SetUpTestSuite();
    EnsureDiagramApp();
}

void DiagramTest::SetUp()
{
    ModelTest::SetUp();
    MFCUtil::CResponder::Instance().Reset();
    MFCUtil::CResponder::Instance().SetUnattended(true);
    canvas = std::make_unique<CProductCtrl>();
    canvas->resize(900, 560);
    // The shell refers to the canvas, so it is made after it and destroyed before it.
    diagramShell = std::make_unique<CDiagramShell>(*canvas);
    SetModelShell(diagramShell.get());
    // The view options are settings of the whole run: every test starts from
    // their defaults.
    diagramShell->SetViewOption(ViewOption::Comms, false);
    for (ViewOption option : {ViewOption::AudioSource, ViewOption::Video, ViewOption::Speaker})
        diagramShell->SetViewOption(option, true);
}

void DiagramTest::TearDown()
{
    // The products go while canvas and shell still exist, and the model gets its former shell back
    // before this one is freed.
    DestroySystem();
    SetModelShell(&shell);
    diagramShell.reset();
    canvas.reset();
    MFCUtil::CResponder::Instance().Reset();
    ModelTest::TearDown();
}

CConnection* DiagramTest::LinkFirstPair(CProduct* from, CProduct* to)
{
    return LinkFirstFreePair(from, to);
}

CConnection* LinkFirstFreePair(CProduct* from, CProduct* to)
{
    for (CConnection* output : from->GetConnections()) {
        if (!output->IsOutput() || output->IsComms() || output->IsConnected())
            continue;
        for (CConnection* input : to->GetConnections()) {
            if (!input->IsInput() || input->IsOutput() || input->IsConnected() || !output->IsCompatibleWith(input))
                continue;
            output->Connect(input, false);
            // Connect is not taken at its word: if the link did not come about, the next input is
            // tried.
            if (output->IsConnectedTo(input))
                return output;
        }
    }
    return nullptr;
}

void DiagramTest::MakeSmallSystem()
{
    controller = Make(ProductRoles::KalvoV4());
    player = Make(CProductType::Find("CDP10"));
    amplifier = Make(ProductRoles::Velmar());
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(amplifier, nullptr);
    playerOutput = LinkFirstPair(player, controller);
    ASSERT_NE(playerOutput, nullptr);
}

QImage DiagramTest::Render() const
{
    QImage image(canvas->size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it needs a known background.
    image.fill(Qt::white);
    canvas->render(&image);
    return image;
}

// A submenu gives no line of its own; its entries carry its title. A menu "View" with "Zoom" and a
// disabled "Grid" yields "View: Zoom" and "View: Grid (greyed)", and deeper levels add further
// prefixes.
std::vector<std::string> MenuEntries(const QMenu& menu)
{
    std::vector<std::string> entries;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            entries.push_back("-");
        } else if (action->menu()) {
            for (const std::string& inner : MenuEntries(*action->menu()))
                entries.push_back(action->text().toStdString() + ": " + inner);
        } else {
            entries.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " (greyed)"));
        }
    }
    return entries;
}
