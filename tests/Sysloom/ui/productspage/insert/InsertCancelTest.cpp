// Cancel or Escape in an insert dialog leaves the system exactly as it was:
// no product, card, link or key taken.

#include "InsertFixture.h"

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/CardContainer.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerInsertionRules.h"
#include "model/system/SpeakerType.h"
#include "ui/productspage/insert/InsertDialogs.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"

#include <QTest>

#include <functional>
#include <string>
#include <vector>

using namespace MFCUtil;

namespace {

// Cancels the speaker, card, patch and phantom dialogs, each by button and by Escape, and compares
// a textual picture of the system before and after.
class InsertCancelTest : public InsertDialogTest {
protected:
    // What an insertion could change: the products, their cards and links,
    // and the keys of the system remote.
    static std::vector<std::string> Snapshot()
    {
        // One line of text for each product, then one for each key. Comparing lines rather than a
        // total lets a failure show what changed.
        std::vector<std::string> state;
        for (const CProduct* product : SystemProducts()) {
            const CCardContainer* cards = product->GetCardContainer();
            state.push_back(product->GetDefaultName() + " cards " +
                            std::to_string(cards ? cards->GetCardCount() : 0) + " links " +
                            std::to_string(product->GetConnections().CountConnected(-1)));
        }
        // A free key without a product reads "free", its legend and "-", so a change of use,
        // legend or product alters the line.
        for (const SystemSource& source : SystemSources())
            state.push_back(std::string(source.used ? "used " : "free ") + source.legend.c_str() + " " +
                            (source.product ? source.product->GetDefaultName().c_str() : "-"));
        return state;
    }
};

// One snapshot serves all eight runs, four dialogs left in two ways, so a change made by an early
// run keeps failing in the later ones.
TEST_F(InsertCancelTest, CancelOrEscapeInEveryInsertDialogChangesNothing)
{
    CProduct* controller = Make(ProductRoles::KalvoV3());
    ASSERT_NE(controller, nullptr);
    CCardContainer& cards = *controller->GetCardContainer();
    CProduct* player = Make(CProductType::Find("CDP10"));
    ASSERT_NE(player, nullptr);
    UseKey(1, "CD", player);  // a keyed source to make a phantom of
    ASSERT_EQ(player->GetSourceIndex(), 1);
    // Fills the list of speaker types that the speaker dialog depends on; the next line stops the
    // test if it is still empty.
    UpdateInsertableSpeakerTypes();
    ASSERT_FALSE(CSpeaker::GetSpeakerTypes().empty());

    struct Case {
        const char* dialog;
        std::function<bool()> run;  // true when it did something
    };
    const Case cases[] = {
        {"Insert Speaker", [] { return InsertSpeakerFromDialog(nullptr, CSpeakerType::NoPosition, nullptr) != nullptr; }},
        {"Add Card", [&] { return AddCardFromDialog(nullptr, cards); }},
        {"Speaker Comms Connections",
         [] {
             // This call gives no result to pass on, so for this dialog the snapshot alone
             // decides.
             RunAddPatchDialog(nullptr);
             return false;
         }},
        {"Create Phantom Source",
         [&] {
             int sourceKey = kNoSourceKey;
             int phantomKey = kNoSourceKey;
             return ChoosePhantomKeys(nullptr, *player, sourceKey, phantomKey);
         }},
    };
    const std::vector<std::string> before = Snapshot();
    for (const Case& each : cases) {
        for (const bool escape : {false, true}) {
            SCOPED_TRACE(std::string(each.dialog) + (escape ? " Escape" : " Cancel"));
            bool opened = false;
            // The script is set before run(), because the dialog opens and closes inside that
            // call.
            CResponder::Instance().ScriptDialog(IDOK, [&](QWidget* open) {
                opened = true;
                if (escape)
                    QTest::keyClick(open, Qt::Key_Escape);
                else
                    Click(*open, IDCANCEL);
            });
            EXPECT_FALSE(each.run());
            // A dialog that never opened would also return false and leave the snapshot unchanged,
            // so the two other checks cannot tell.
            EXPECT_TRUE(opened) << "the dialog was not shown";
            EXPECT_EQ(Snapshot(), before);
        }
    }
}

}  // namespace
