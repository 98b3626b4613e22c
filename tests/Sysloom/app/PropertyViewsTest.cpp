// A product's property views as pages of the main window, made as the model's
// shell makes them: a settings category, the Sources page and the source
// connections, each entered and left in turn.

#include "AppTestSupport.h"

#include "app/MainFrame.h"
#include "app/MainWindowParts.h"
#include "catalogues/Roles.h"
#include "foundation/Settings.h"
#include "model/ModelTest.h"
#include "model/items/Item.h"
#include "model/products/SystemState.h"
#include "ui/properties/ItemEditorFactory.h"
#include "ui/properties/ListPropertiesView.h"
#include "ui/properties/LogicalConnectionsView.h"
#include "ui/properties/PexilList.h"
#include "ui/properties/SourcePropertyList.h"
#include "ui/properties/SourceConnectionsView.h"
#include "uiframework/core/Responder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PropertyViewsTest : public ModelTest {
protected:
    void SetUp() override
    {
        AppTest::App();
        ModelTest::SetUp();
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(true);
        RegisterItemEditors();
        WinUtil::_CStatic<bool>::Get("View", "PropertyPages", false) = true;
        frame = std::make_unique<CMainFrame>(AppTest::App(), [] { return nullptr; });
    }
    void TearDown() override
    {
        frame.reset();
        WinUtil::_CStatic<bool>::Get("View", "PropertyPages", false) = false;
        MFCUtil::CResponder::Instance().Reset();
        ModelTest::TearDown();
    }

    CPropertyPageInfo* Add(PageKind kind, CProduct* product, const Util::String& category = {})
    {
        CPropertyPageInfo* page = MakeProductPage(kind, product, category, frame.get());
        frame->AddPage(page);
        return page;
    }

    std::unique_ptr<CMainFrame> frame;
};

TEST_F(PropertyViewsTest, TheViewsArePagesOfTheMainWindow)
{
    CProduct* hovan = Make(ProductRoles::Hovan());
    ASSERT_NE(hovan, nullptr);
    UseKey(3, "TV");
    CProduct::UpdateSourceItems(3, true);
    const Util::String category = hovan->GetRootItem()->GetFirstChild()->GetName();
    auto* categoryPage = dynamic_cast<CListPropertiesView*>(Add(PageKind::ListProperties, hovan, category));
    auto* sources = dynamic_cast<CLogicalConnectionsView*>(Add(PageKind::LogicalConnections, hovan));
    auto* connections = dynamic_cast<CSourceConnectionsView*>(Add(PageKind::SourceConnections, hovan));
    ASSERT_TRUE(categoryPage && sources && connections);
    EXPECT_EQ(sources->GetTitle(), hovan->GetDefaultName() + " sources");

    // Into the sources, a key chosen, out to the category and back: the key
    // left is shown again.
    ASSERT_TRUE(frame->ShowPage(sources));
    EXPECT_EQ(frame->GetCurrentPage(), sources);
    EXPECT_TRUE(sources->IsDone());
    CPexilList& keys = *sources->GetKeyList();
    keys.SelectRow(keys.FindRow(3));
    ASSERT_TRUE(frame->ShowPage(categoryPage));
    EXPECT_EQ(frame->GetCurrentPage(), categoryPage);
    EXPECT_EQ(CLogicalConnectionsPage::RememberedSelection(), keys.FindRow(3));
    ASSERT_TRUE(frame->ShowPage(connections));
    ASSERT_TRUE(frame->ShowPage(sources));
    EXPECT_EQ(sources->GetGrid()->GetKey(), 3);

    // Gone with the product's pages.
    frame->RemovePagesOf(hovan);
    for (const CPropertyPageInfo* page : frame->GetPages())
        EXPECT_NE(page->GetOwner(), hovan);
}

}  // namespace
