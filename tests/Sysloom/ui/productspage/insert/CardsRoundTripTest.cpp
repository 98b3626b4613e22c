// Every product that takes cards, inserted as the Products page inserts it,
// with the cards it brings and with each set its insert dialog offers, is
// saved and opened again: the same cards come back in the same slots, without
// a warning, and each of them is one that the reader and a fetch resolve in
// the product's own card list.

#include "InsertFixture.h"

#include "catalogues/Catalogues.h"
#include "document/ReportCollector.h"
#include "foundation/Stream.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"
#include "ui/productspage/insert/ConfigurationDialogs.h"
#include "uiframework/core/StandardIds.h"

#include <QRadioButton>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace MFCUtil;

namespace {

namespace fs = std::filesystem;

class CardsRoundTripTest : public InsertDialogTest {
protected:
    // "code#instance@slot" of each fitted card, sorted: the container's own
    // order is the order the cards were fitted in, which no one sees.
    static std::vector<std::string> Cards(const CProduct& product)
    {
        std::vector<std::string> cards;
        for (const CCardContainer::CardInfo& info : product.GetCardContainer()->GetCards())
            cards.push_back(Util::String::Format("%s#%d@%d", CCardType::GetCode(info.card->GetType()).c_str(),
                                                 info.card->GetInstance(), info.slot)
                                .c_str());
        std::sort(cards.begin(), cards.end());
        return cards;
    }
    // The fitted cards whose codes the product's own list does not resolve.
    static std::vector<std::string> Unresolved(const CProduct& product)
    {
        const CCardContainer& container = *product.GetCardContainer();
        std::vector<std::string> unresolved;
        for (const CCardContainer::CardInfo& info : container.GetCards()) {
            const Util::String code = CCardType::GetCode(info.card->GetType());
            if (CCardType::FindInList(container.GetAllowedCardTypes(), code.c_str()) != info.card->GetType())
                unresolved.push_back(code.c_str());
        }
        return unresolved;
    }

    // Inserts the product as the Products page does; a set of its insert
    // dialog is then chosen in the dialog (-1: the cards it came with).
    CProduct* Insert(const CProductType* type, int set)
    {
        prompt.allowedInsertDialogs = 1;
        prompt.insertDialogs.clear();
        CProduct* product = Make(type, false, true);
        if (!product)
            return nullptr;
        madeWith.clear();
        if (const CCardContainer* cards = product->GetCardContainer())
            for (const CCardContainer::CardInfo& info : cards->GetCards())
                madeWith.insert(CCardType::GetCode(info.card->GetType()).c_str());
        if (!product->OnInserted(kNoSourceKey, {}))
            return nullptr;
        if (set < 0 || prompt.insertDialogs.empty())
            return product;
        if (prompt.insertDialogs[0] == InsertDialog::Kalvo) {
            CInsertKalvoDialog dialog(*product->GetCardContainer());
            Choose(dialog, set);
        } else if (prompt.insertDialogs[0] == InsertDialog::Tavin) {
            CInsertTavinDialog dialog;
            Choose(dialog, set);
        }
        return product;
    }
    static void Choose(CInsertConfigDialog& dialog, int set)
    {
        EXPECT_EQ(Run(dialog,
                      [&](QWidget& open) {
                          Click(dialog.GetChoiceButton(set));
                          ClickOk(open);
                      }),
                  IDOK);
    }
    // Whether the product's insert dialog offers sets of cards.
    bool OffersSets() const
    {
        return !prompt.insertDialogs.empty() &&
               (prompt.insertDialogs[0] == InsertDialog::Kalvo || prompt.insertDialogs[0] == InsertDialog::Tavin);
    }

    // With leaveOut, the file is opened without the elements of the cards of
    // those codes.
    void SaveAndReopen(const CProduct& inserted, const std::string& what, const std::set<std::string>& leaveOut = {})
    {
        SCOPED_TRACE(what);
        const std::vector<std::string> saved = Cards(inserted);
        EXPECT_EQ(Unresolved(inserted), std::vector<std::string>{}) << "cards the reader and a fetch do not know";
        const CProductType* type = inserted.GetProductType();
        const fs::path path = scratch / "cards.ovl";
        ASSERT_TRUE(configDoc->OnSaveDocument(path.string()));
        if (!leaveOut.empty()) {
            std::string text = TestSupport::ReadFile(path);
            for (const std::string& code : leaveOut)
                text = std::regex_replace(
                    text, std::regex("<card instance=\"[0-9]+\" name=\"" + code + "\"( />|>[\\s\\S]*?</card>)"), "");
            TestSupport::WriteFile(path, text);
        }
        ReportCollector reports;
        {
            Util::PushCurrentStream collecting(reports);
            ASSERT_TRUE(configDoc->OnOpenDocument(path.string()));
        }
        for (const ReportCollector::Entry& entry : reports.entries)
            EXPECT_TRUE(entry.level != Util::Stream::LEVEL_WARNING && entry.level != Util::Stream::LEVEL_ERROR)
                << entry.text;
        const CProduct* reopened = nullptr;
        for (CProduct* product : SystemProducts())
            if (product && product->GetProductType() == type)
                reopened = product;
        ASSERT_NE(reopened, nullptr);
        ASSERT_NE(reopened->GetCardContainer(), nullptr);
        EXPECT_EQ(Cards(*reopened), saved);
    }

    void SetUp() override
    {
        InsertDialogTest::SetUp();
        scratch = TestSupport::MakeScratchFolder("cards-round-trip");
        ASSERT_TRUE(configDoc->OnNewDocument());
    }

    fs::path scratch;
    std::set<std::string> madeWith;  // the codes of the cards the last product inserted was made with
};

}  // namespace

TEST_F(CardsRoundTripTest, WhatIsInsertedComesBackInTheSameSlots)
{
    int withCards = 0;
    int withSets = 0;
    for (const CProductType* type : ProductTypes()) {
        if (!type || type->HasFlag(TypeFlags::Loudspeaker | TypeFlags::SubUnit))
            continue;
        const std::string code = type->GetCode();
        CProduct* product = Insert(type, -1);
        if (!product || !product->GetCardContainer()) {
            configDoc->OnNewDocument();
            continue;
        }
        ++withCards;
        const bool offersSets = OffersSets();
        SaveAndReopen(*product, code + " with the cards it brings");
        for (int set = 0; offersSets && set < 3; ++set) {
            configDoc->OnNewDocument();
            ++withSets;
            CProduct* fitted = Insert(type, set);
            ASSERT_NE(fitted, nullptr) << code;
            SaveAndReopen(*fitted, code + " with set " + std::to_string(set));
        }
        configDoc->OnNewDocument();
    }
    EXPECT_GT(withCards, 10) << "the products that take cards were tried";
    EXPECT_GT(withSets, 3) << "the sets the insert dialogs offer were tried";
}

// A file that leaves out the cards a product is made with (as the golden
// files and files written by hand do) gives those cards, and the others, the
// slots the insertion gives them.
TEST_F(CardsRoundTripTest, CardsAFileLeavesOutTakeTheSlotsTheInsertionGives)
{
    int tried = 0;
    for (const CProductType* type : ProductTypes()) {
        if (!type || type->HasFlag(TypeFlags::Loudspeaker | TypeFlags::SubUnit))
            continue;
        const std::string code = type->GetCode();
        for (int set = -1; set < 3; ++set) {
            configDoc->OnNewDocument();
            CProduct* product = Insert(type, set);
            if (!product || !product->GetCardContainer() || !product->GetCardContainer()->HasNumberedSlots() ||
                (set >= 0 && !OffersSets()))
                break;
            const std::set<std::string> own = madeWith;
            if (own.empty() || own.size() == product->GetCardContainer()->GetCards().size())
                continue;
            ++tried;
            SaveAndReopen(*product, code + " with set " + std::to_string(set) + ", its own cards left out", own);
        }
    }
    configDoc->OnNewDocument();
    EXPECT_GT(tried, 3) << "the products with numbered slots were tried";
}
