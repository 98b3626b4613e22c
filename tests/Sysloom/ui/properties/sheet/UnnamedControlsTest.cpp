// What a screen reader says of each control the keys reach: every control of
// the product sheets' pages and of the print preview that takes the focus has
// a name, shown or not (the pages show some controls only for some products,
// a list only in one view).

#include "OperationFixture.h"

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/Typeable.h"
#include "model/system/CardInsertable.h"
#include "model/system/CardType.h"
#include "ui/properties/CardPage.h"
#include "ui/properties/ProductPropertiesSheet.h"
#include "ui/properties/PropertyPagesRegistration.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/printing/PrintPreview.h"
#include "uicheck/AccessibleWalk.h"

#include <QPageLayout>
#include <QPageSize>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace MFCUtil;

class UnnamedControlsTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        RegisterPropertyPages();
    }

    // The unnamed focusable controls of every page of the product's sheet.
    static std::vector<std::string> OfEveryPage(CProduct& product)
    {
        std::vector<std::string> unnamed;
        CProductPropertiesSheet sheet(product, nullptr, {});
        CResponder::Instance().ScriptDialog(IDCANCEL, [&](QWidget*) {
            unnamed = UiCheck::UnnamedFocusableOnEveryPage(sheet, [](QWidget& page) {
                if (auto* cards = dynamic_cast<CCardPage*>(&page))
                    cards->ShowGraphic(false);
            });
        });
        sheet.DoModal();
        return unnamed;
    }
};

TEST_F(UnnamedControlsTest, EveryControlTheKeysReachHasAName)
{
    CProduct* tavin = Make(ProductRoles::TavinV6());
    ASSERT_NE(tavin, nullptr);
    Connect(ProductRoles::Mirta(), {"Film"}, 6);
    auto* mirta = dynamic_cast<CTypeable*>(Make(ProductRoles::Mirta()));
    ASSERT_NE(mirta, nullptr);
    mirta->ReadTypeDirectory(nullptr, nullptr);
    auto* cards = dynamic_cast<CCardInsertable*>(tavin->GetCardContainer());
    ASSERT_NE(cards, nullptr);
    for (const CCardType* const* type = cards->GetAllowedCardTypes(); type && *type; ++type)
        if (cards->AddCard(*type, 0))
            break;
    ASSERT_GT(cards->GetCardCount(), 0);

    const struct {
        const char* window;
        std::function<std::vector<std::string>()> unnamed;
    } windows[] = {
        {"a product with user types (Identification, Types)", [&] { return OfEveryPage(*mirta->GetProduct()); }},
        {"a controller with a card (Cards in Details)", [&] { return OfEveryPage(*tavin); }},
        {"Print Preview",
         [] {
             std::vector<std::unique_ptr<CPreviewPage>> pages;
             pages.push_back(std::make_unique<CPreviewPage>(
                 QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()), 96));
             CPrintPreviewDialog preview(std::move(pages));
             return UiCheck::UnnamedFocusable(preview);
         }},
    };
    for (const auto& entry : windows)
        EXPECT_EQ(entry.unnamed(), std::vector<std::string>{}) << entry.window;
}

}  // namespace
