/*
 * Makes products from test rows, links their connectors and runs dialogs modally with a scripted
 * user. Set-up runs the model fixture first and then resets the responder, a single shared
 * instance, and makes it unattended; tear-down resets it again before the model fixture finishes.
 */
#include "ConnectionsFixture.h"

#include "../DiagramFixture.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/DialogBase.h"

void ConnectionsTest::SetUpTestSuite()
{
    ModelTest::SetUpTestSuite();
    EnsureDiagramApp();
}

void ConnectionsTest::SetUp()
{
    ModelTest::SetUp();
    MFCUtil::CResponder::Instance().Reset();
    MFCUtil::CResponder::Instance().SetUnattended(true);
}

void ConnectionsTest::TearDown()
{
    // Comes before the base tear-down and while the rows still exist, since the products were made
    // from pointers to them.
    DestroySystem();
    MFCUtil::CResponder::Instance().Reset();
    ModelTest::TearDown();
}

CProduct* ConnectionsTest::MakeProduct(std::uint32_t typeFlags, const std::vector<CConnectionType>& connectors,
                                       const char* code)
{
    // Each row is held by its own pointer, so its address stays valid when a later call makes the
    // vector grow.
    rows.push_back(std::make_unique<CProductType>(code, nullptr, typeFlags, 0, connectors.data(),
                                                  static_cast<int>(connectors.size()), 12, "Test product",
                                                  WinUtil::CFileName(), 0));
    // Only a system without products gets the default one first; later calls in the same test skip
    // this.
    if (!GetFirstProduct())
        Make(CProductType::GetDefault());
    CProduct* product = MakeHeld(rows.back().get());
    EXPECT_NE(product, nullptr);
    // What the dialogs change is what the test looks at.
    document.modified = false;
    return product;
}

void ConnectionsTest::Link(CConnection* from, CConnection* to)
{
    from->Connect(to, false);
    EXPECT_TRUE(from->IsConnectedTo(to)) << from->GetName() << " to " << to->GetName();
}

int ConnectionsTest::RunModal(MFCUtil::CDialogBase& dialog, const std::function<void(QWidget&)>& act)
{
    // The user closes the dialog; a dialog left open is cancelled.
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [act](QWidget* shown) { act(*shown); });
    return dialog.DoModal();
}
