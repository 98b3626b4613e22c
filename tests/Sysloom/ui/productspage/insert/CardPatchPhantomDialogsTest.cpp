/*
 * Drives the card, patch and phantom insert dialogs with scripted answers and checks both what
 * each one offers and what the system holds afterwards. The card tests share one controller and
 * its card container, made in SetUp; the patch and phantom tests make their own products. Expected
 * card and jumper lists are worked out from the model, so they follow the catalogue. A dialog that
 * has nothing to offer is expected to end with IDCANCEL without its script being called.
 */
#include "InsertFixture.h"

#include "catalogues/Roles.h"
#include "model/CardProducts.h"
#include "model/products/ModelPrompt.h"
#include "model/products/Product.h"
#include "model/products/ProductClass.h"
#include "model/products/SourceKeys.h"
#include "model/products/SourceTable.h"
#include "model/products/SystemState.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "ui/productspage/WndJumpers.h"
#include "ui/productspage/insert/InsertCardDialogs.h"
#include "ui/productspage/insert/InsertDialogs.h"
#include "ui/productspage/insert/PatchPhantomDialogs.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QTest>

using namespace MFCUtil;

namespace {

// The text of a card type in the type combo: code "AB" with description "Input" gives "AB
// [Input]". It serves both to build expected lists and to pick an entry, so it has to match the
// dialog's wording exactly.
QString CardEntry(const CCardType* type)
{
    return QString::fromLatin1(
        Util::String::Format("%s [%s]", type->GetCode().c_str(), type->GetDescription().c_str()).c_str());
}

// A card holder that takes no card at all.
class NoRoomProduct : public CardProduct {
public:
    using CardProduct::CardProduct;
    const CCardType* const* GetAllowedCardTypes() const override
    {
        // Card type lists end with a null entry, so this one is empty. It is static because the
        // caller gets a pointer to it.
        static const CCardType* const none[] = {nullptr};
        return none;
    }
};

class InsertCardTest : public InsertDialogTest {
protected:
    void SetUp() override
    {
        InsertDialogTest::SetUp();
        kalvo = Make(ProductRoles::KalvoV3());
        // A fatal failure here keeps the next line from using a null product, and GoogleTest then
        // skips the test body.
        ASSERT_NE(kalvo, nullptr);
        cards = kalvo->GetCardContainer();
    }
    CProduct* kalvo = nullptr;
    CCardContainer* cards = nullptr;
};

// First compares the offered types with those that fit, then swaps in a holder without room and
// expects no dialog at all.
TEST_F(InsertCardTest, OnlyCardsThatFitAreOfferedAndNoneMeansCancel)
{
    CInsertCardDialog dialog(*cards);
    QStringList shown;
    Run(dialog, [&](QWidget& open) { shown = Entries(Combo(open, CInsertCardDialog::IDC_CARD_TYPE)); });
    QStringList expected;
    // The lists are compared in order, so the dialog must keep the order of the container's own
    // list.
    for (const CCardType* const* type = cards->GetAllowedCardTypes(); *type; ++type)
        if (cards->CanAddCard(*type, nullptr))
            expected << CardEntry(*type);
    EXPECT_EQ(shown, expected);
    // Two empty lists would be equal too; this makes sure that something was compared.
    EXPECT_FALSE(shown.isEmpty());

    DestroySystem();
    SetProductMaker(ProductClass::Kalvo4, [](const CProductType* type) { return new NoRoomProduct(type); });
    CProduct* full = Make(ProductRoles::KalvoV4());
    // The special maker is taken away before the assertion below, since a failed assertion leaves
    // the test at once and would skip this line.
    SetProductMaker(ProductClass::Kalvo4, {});
    ASSERT_NE(full, nullptr);
    bool opened = false;
    CInsertCardDialog none(*full->GetCardContainer());
    EXPECT_EQ(Run(none, [&](QWidget&) { opened = true; }), IDCANCEL);
    EXPECT_FALSE(opened);
    EXPECT_EQ(full->GetCardContainer()->GetCardCount(), 0);
}

// Instances count from 0 and the combo shows them from 1. With instances 0 and 1 fitted, the new
// card is instance 2, shown as "3".
TEST_F(InsertCardTest, ACardNumberedByCountTakesTheNextNumber)
{
    const CCardType* counted = CardRoles::Analogue4();
    ASSERT_TRUE(counted->GetFlags() & 0x10000);
    cards->AddCard(counted, 0);
    cards->AddCard(counted, 1);
    ASSERT_EQ(cards->CountCards(counted), 2);
    CInsertCardDialog dialog(*cards);
    ASSERT_EQ(Run(dialog,
                  [&](QWidget& open) {
                      Pick(Combo(open, CInsertCardDialog::IDC_CARD_TYPE), CardEntry(counted));
                      QComboBox* jumper = Combo(open, CInsertCardDialog::IDC_JUMPER);
                      EXPECT_EQ(Entries(jumper), QStringList{"3"});
                      // The number follows from the cards already fitted, so it is shown but
                      // cannot be changed.
                      EXPECT_FALSE(jumper->isEnabled());
                      EXPECT_TRUE(dialog.GetPicture()->isVisible());
                      EXPECT_EQ(dialog.GetPicture()->GetCardType(), counted);
                      EXPECT_EQ(dialog.GetPicture()->GetJumpers(), 2);
                      ClickOk(open);
                  }),
              IDOK);
    EXPECT_EQ(cards->CountCards(counted), 3);
    EXPECT_NE(cards->FindCard(counted, 2), nullptr);
    EXPECT_TRUE(document.modified);
}

TEST_F(InsertCardTest, JumperChoicesFollowThePictureAndAPlainCardHidesIt)
{
    const CCardType* plain = CardRoles::TwoSlotDigitalOut();
    // These checks pin down the two kinds of card compared here: one with neither flag, one with
    // 0x2000 but not 0x10000. Another choice of cards in the catalogue stops the test here instead
    // of giving misleading failures below.
    ASSERT_FALSE(plain->GetFlags() & (0x10000 | 0x2000));
    const CCardType* several = CardRoles::Jumper26();
    ASSERT_TRUE((several->GetFlags() & 0x2000) && !(several->GetFlags() & 0x10000));
    CInsertCardDialog dialog(*cards);
    ASSERT_EQ(Run(dialog,
                  [&](QWidget& open) {
                      QComboBox* jumper = Combo(open, CInsertCardDialog::IDC_JUMPER);
                      Pick(Combo(open, CInsertCardDialog::IDC_CARD_TYPE), CardEntry(several));
                      // The layout is brought up to date at once, so that the width read next
                      // already includes the picture; the same is done before the narrower width
                      // is read.
                      open.layout()->activate();
                      const int wide = open.width();
                      QStringList expected;
                      // Instances without a description are not offered, so a position in the
                      // combo need not equal an instance: if instance 1 had none, position 1 would
                      // hold a later one. That is why the picture is compared with the item's data
                      // and not with its index.
                      for (int instance = 0; instance < 8; ++instance)
                          if (!several->DescribeJumper(instance).empty())
                              expected << QString::fromLatin1(several->DescribeJumper(instance).c_str());
                      EXPECT_EQ(Entries(jumper), expected);
                      // A single entry leaves nothing else to pick.
                      if (jumper->count() > 1) {
                          Pick(jumper, jumper->itemText(1));
                          EXPECT_EQ(dialog.GetPicture()->GetJumpers(),
                                    static_cast<int>(jumper->currentData().value<std::uintptr_t>()));
                      }
                      Pick(Combo(open, CInsertCardDialog::IDC_CARD_TYPE), CardEntry(plain));
                      open.layout()->activate();
                      EXPECT_EQ(jumper->count(), 0);
                      EXPECT_FALSE(dialog.GetPicture()->isVisible());
                      EXPECT_LT(open.width(), wide) << "the dialog narrows without the picture";
                      ClickOk(open);
                  }),
              IDOK);
    // With no jumper to choose, the dialog reports -1 as the instance.
    EXPECT_EQ(dialog.GetChosenInstance(), -1);
    EXPECT_NE(cards->FindCard(plain), nullptr);
}

TEST_F(InsertCardTest, InsertCardAndConnectOffersOnlyCardsThatMakeTheLink)
{
    CProduct* player = Make(CProductType::Find("CDP10"));
    ASSERT_NE(player, nullptr);
    CConnection* output = nullptr;
    // Takes the first free output, comms links aside, for which the container could take a card.
    // Without that last condition the dialog might have nothing to offer.
    for (CConnection* connector : player->GetConnections())
        if (connector->IsOutput() && !connector->IsComms() && !connector->IsConnected() &&
            cards->CanAddCardFor(connector)) {
            output = connector;
            break;
        }
    ASSERT_NE(output, nullptr);
    QStringList expected;
    // A type has to pass both tests: there is room for it, and one of its connectors can link to
    // the output.
    for (const CCardType* const* type = cards->GetAllowedCardTypes(); *type; ++type)
        if (cards->CanAddCard(*type, nullptr) && (*type)->GetConnectors().AnyCanConnect(output))
            expected << CardEntry(*type);
    QStringList shown;
    CInsertCardAndConnectDialog dialog(*cards, *output, {});
    ASSERT_EQ(Run(dialog,
                  [&](QWidget& open) {
                      shown = Entries(Combo(open, CInsertCardAndConnectDialog::IDC_CARD_TYPE));
                      // Null means that the control does not exist in this dialog, not that it is
                      // hidden or disabled.
                      EXPECT_EQ(GetDlgItem(&open, CInsertCardAndConnectDialog::IDC_JUMPER), nullptr)
                          << "an output takes no jumper";
                      QComboBox* connectors = Combo(open, CInsertCardAndConnectDialog::IDC_CONNECTION);
                      for (int index = 0; index < connectors->count(); ++index) {
                          // Each entry carries its connector as a pointer stored in an integer, so
                          // it is cast back before use.
                          const auto* connector = reinterpret_cast<const CConnection*>(
                              connectors->itemData(index).value<std::uintptr_t>());
                          EXPECT_TRUE(connector->IsCompatibleWith(output));
                      }
                      ClickOk(open);
                  }),
              IDOK);
    EXPECT_EQ(shown, expected);
    ASSERT_NE(dialog.GetChosenType(), nullptr);
    // The script picked nothing, so OK takes the first entry. value(0) gives an empty string for
    // an empty list, which fails the comparison instead of reading out of range.
    EXPECT_EQ(CardEntry(dialog.GetChosenType()), shown.value(0)) << "the first card offered";
    ASSERT_NE(dialog.GetChosenConnector(), nullptr);
    EXPECT_TRUE(dialog.GetChosenConnector()->IsCompatibleWith(output));
}

// Makes no product in advance, so the product counts below start from what each test makes itself.
class PatchAndPhantomTest : public InsertDialogTest {};

// The four dialogs run one after another on the same system, so each check builds on what the
// earlier answers left.
TEST_F(PatchAndPhantomTest, EachPatchAnswerDoesWhatItSays)
{
    CProduct* controller = Make(ProductRoles::KalvoV3());
    ASSERT_NE(controller, nullptr);
    CCardContainer& cards = *controller->GetCardContainer();
    const std::size_t products = SystemProducts().size();
    const int fitted = cards.GetCardCount();

    CAddPatchDialog neither;
    Run(neither, [](QWidget& open) {
        // The patch card is the answer checked at opening, which is why the next dialog gets it by
        // pressing OK alone.
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(GetDlgItem(&open, CAddPatchDialog::IDC_PATCH_CARD))->isChecked());
        Click(open, CAddPatchDialog::IDC_NEITHER);
        ClickOk(open);
    });
    EXPECT_EQ(SystemProducts().size(), products);
    EXPECT_EQ(cards.GetCardCount(), fitted);

    CAddPatchDialog card;
    Run(card, [](QWidget& open) { ClickOk(open); });
    EXPECT_NE(cards.FindCard(CardRoles::SlavePatch()), nullptr);
    EXPECT_EQ(SystemProducts().size(), products);

    CAddPatchDialog box;
    Run(box, [](QWidget& open) {
        Click(open, CAddPatchDialog::IDC_PATCH_BOX);
        ClickOk(open);
    });
    EXPECT_NE(FindProductByType(ProductRoles::SlavePatchBox()), nullptr);

    // Cancel does nothing.
    const std::size_t now = SystemProducts().size();
    // The box is chosen before Cancel, so a dialog that applied its choice anyway would show up in
    // the product count.
    CAddPatchDialog cancelled;
    Run(cancelled, [](QWidget& open) {
        Click(open, CAddPatchDialog::IDC_PATCH_BOX);
        Click(open, IDCANCEL);
    });
    EXPECT_EQ(SystemProducts().size(), now);
}

// Covers three states: no keyed source, some keys free, and no key free. A source is offered only
// if its key has a product; a phantom key only if nothing uses it.
TEST_F(PatchAndPhantomTest, PhantomOffersKeyedSourcesAndFreeKeys)
{
    CProduct* controller = Make(ProductRoles::KalvoV4());
    // No keyed source: nothing to offer.
    bool opened = false;
    CCreatePhantom empty(kNoSourceKey);
    EXPECT_EQ(Run(empty, [&](QWidget&) { opened = true; }), IDCANCEL);
    EXPECT_FALSE(opened);

    for (int key = 0; key < kSourceKeyCount; ++key)
        SystemSources()[static_cast<std::size_t>(key)].legend = DefaultSourceLegends[key];
    UseKey(0, "CD", controller);
    UseKey(3, "TV", controller);
    UseKey(5, "Sat", nullptr);  // a phantom already: in use, no product
    // Opened for key 3, so "TV" has to be the current source without a pick.
    CCreatePhantom dialog(3);
    QStringList sources;
    QStringList phantoms;
    ASSERT_EQ(Run(dialog,
                  [&](QWidget& open) {
                      sources = Entries(Combo(open, CCreatePhantom::IDC_SOURCE));
                      EXPECT_EQ(Combo(open, CCreatePhantom::IDC_SOURCE)->currentText(), "TV");
                      phantoms = Entries(Combo(open, CCreatePhantom::IDC_PHANTOM_KEY));
                      Pick(Combo(open, CCreatePhantom::IDC_PHANTOM_KEY), QString::fromLatin1(GetPexilKeyLegend(7).c_str()));
                      ClickOk(open);
                  }),
              IDOK);
    EXPECT_EQ(sources, (QStringList{"CD", "TV"}));
    // Keys 0, 3 and 5 are in use. Key 5 has no product, so it is missing from the sources but
    // still takes a key away from the phantoms.
    EXPECT_EQ(phantoms.size(), kSourceKeyCount - 3);
    EXPECT_EQ(dialog.GetSourceKey(), 3);
    // The answer is a key, not a position in the combo: with 0, 3 and 5 taken, four free keys (1,
    // 2, 4 and 6) lie below 7.
    EXPECT_EQ(dialog.GetPhantomKey(), 7);

    // Every key in use: no phantom can be assigned.
    for (int key = 0; key < kSourceKeyCount; ++key)
        if (!IsSourceInUse(key))
            UseKey(key, "X", nullptr);
    // Key 0 still has its product, so a source exists; the lack of a free key alone must keep the
    // dialog shut.
    CCreatePhantom full(0);
    opened = false;
    EXPECT_EQ(Run(full, [&](QWidget&) { opened = true; }), IDCANCEL);
    EXPECT_FALSE(opened);
}

}  // namespace
