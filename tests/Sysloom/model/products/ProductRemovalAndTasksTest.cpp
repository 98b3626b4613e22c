/*
 * Checks what a user is asked before a product is deleted and what the document is told
 * afterwards, then which tasks and pages a new product receives. The removal tests queue an answer
 * with prompt.Expect, call ConfirmDelete and compare the system before and after. The task tests
 * pass true as the last argument of Make and read the pages from the recorded shell. Whether a
 * product was made first, and so is the controller, decides many of the results.
 */
#include "ProductTestSupport.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/items/Item.h"
#include "model/system/SpeakerType.h"

#include <algorithm>

namespace {

class ProductRemovalTest : public ModelTest {};
class ProductTasksTest : public ModelTest {};

// Gives the names in task order, so comparing the whole vector catches a missing, an extra and a
// misplaced task alike.
std::vector<std::string> TaskNames(const CProduct& product)
{
    std::vector<std::string> names;
    for (const CTask& task : product.GetTasks())
        names.push_back(task.GetName());
    return names;
}

}  // namespace

TEST_F(ProductRemovalTest, DeletingTheOnlyProductAsksNothing)
{
    CProduct* controller = Make(ProductRoles::Kemro());
    // No answer is queued here, because a controller that stands alone takes nothing else with it
    // and is deleted without a question.
    controller->ConfirmDelete();
    EXPECT_TRUE(SystemProducts().empty());
    EXPECT_EQ(document.CountCalls("ResetRoomCorrection"), 1);
    EXPECT_TRUE(document.modified);
}

TEST_F(ProductRemovalTest, ControllerWithOtherProductsIsConfirmed)
{
    CProduct* controller = Make(ProductRoles::Kemro());
    // This second product is what makes the deletion need a confirmation.
    Make(ProductRoles::Mirta());
    prompt.Expect("Confirm Delete Controller", WinUtil::IDNO);
    controller->ConfirmDelete();
    EXPECT_EQ(SystemProducts().size(), 2u) << "No leaves the system as it was";
    // The room correction is reset only after a deletion that really happens, so a No must leave
    // the call count at zero.
    EXPECT_EQ(document.CountCalls("ResetRoomCorrection"), 0);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_TRUE(prompt.asked[0].remembered);
    // The second button is the default, which in a Yes/No box is No, so pressing Enter by accident
    // deletes nothing.
    EXPECT_EQ(prompt.asked[0].style, WinUtil::MB_YESNO | WinUtil::MB_ICONEXCLAMATION | WinUtil::MB_DEFBUTTON2);
    // The mask holds one bit at the position of IDNO: a Yes may be remembered, a No may not. That
    // is why the second attempt below asks again and needs its own queued answer.
    EXPECT_EQ(prompt.asked[0].neverRemember, 1u << WinUtil::IDNO);

    prompt.Expect("Confirm Delete Controller", WinUtil::IDYES);
    controller->ConfirmDelete();
    EXPECT_TRUE(SystemProducts().empty());
    EXPECT_EQ(document.CountCalls("ResetRoomCorrection"), 1);
}

TEST_F(ProductRemovalTest, ControllerWithOnlyALoudspeakerIsConfirmed)
{
    CProduct* controller = Make(ProductRoles::Kemro());
    // The loudspeaker is in the speaker table and not in the product list, so the list alone would
    // make the controller look like the only product. The question must take the table into
    // account too.
    SpeakerTable()[0][0] = Make(SpeakerTypes()[0]);
    prompt.Expect("Confirm Delete Controller", WinUtil::IDYES);
    controller->ConfirmDelete();
    EXPECT_EQ(SpeakerTable()[0][0], nullptr);
}

TEST_F(ProductRemovalTest, SourceGivesUpItsKeyAndTheDocumentIsTold)
{
    Make(ProductRoles::Kemro());
    CProduct* source = Make(ProductRoles::Mirta());
    UseKey(4, "Tape", source);
    CProduct* amplifier = Make(GenericAmplifierTypes()[0]);
    amplifier->ConfirmDelete();  // no loudspeaker is connected: nothing to ask
    source->ConfirmDelete();
    // Three products were listed, and the amplifier and the source are gone, which leaves the
    // controller.
    EXPECT_EQ(SystemProducts().size(), 1u);
    EXPECT_FALSE(SystemSources()[4].used);
    // The whole list is compared: the source reports its key 4 once, and the amplifier, which had
    // no key, adds nothing.
    EXPECT_EQ(document.appliedKeys, std::vector<int>{4});
}

TEST_F(ProductTasksTest, HovanControllerPagesAndTasks)
{
    struct Case {
        const char* name;
        bool roomCorrection;
    };
    for (const Case& test : {Case{"with room correction", true}, Case{"without", false}}) {
        // The row is chosen by its traits and not by name. Both rounds need a Hovan with 0x1000
        // set, and they differ in 0x2000000, which decides whether the "Room correction" task is
        // expected.
        const CProductType* type = FindRow([&](const CProductType& t) {
            return t.IsHovanFamily() && t.HasFlag(0x2000000) == test.roomCorrection && t.HasFlag(0x1000);
        });
        ASSERT_NE(type, nullptr) << test.name;
        CProduct* controller = Make(type, false, true);
        ASSERT_NE(controller, nullptr);
        // The order matters: "Room correction", when present, stands between "Speaker setup" and
        // "Presets".
        std::vector<std::string> expected = {"Review", "Speaker setup"};
        if (test.roomCorrection)
            expected.push_back("Room correction");
        expected.push_back("Presets");
        EXPECT_EQ(TaskNames(*controller), expected) << test.name;
        const CTask& review = controller->GetTasks()[0];
        ASSERT_EQ(review.GetPages().size(), 2u);
        EXPECT_EQ(shell.pages[0].product, controller);
        const std::vector<PageKind> kinds = shell.PageKindsOf(controller);
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), PageKind::Store), kinds.end());
        // The presets page must appear exactly once for a type with a tuner and not at all for one
        // without.
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), PageKind::TunerPresets), type->HasTuner() ? 1 : 0);
        EXPECT_EQ(shell.CountCalls("FillSourceConnections"), 1);
        EXPECT_EQ(shell.CountCalls("SortPages"), 1);
        // With the system emptied, the next round's product is the first again and becomes the
        // controller. Clearing the recorded calls keeps the expected count of one valid for each
        // round.
        DestroySystem();
        shell.calls.clear();
    }
}

TEST_F(ProductTasksTest, CategoryPagesNeedACommunicatingTypeAndAVisibleChild)
{
    // Both models get the same single item under "Setup" and nothing under "System", so a
    // difference in their category pages comes from the type and not from the file.
    const char* const items =
        R"(<item name="Volume" type="Byte"><address byte="1" bit="0" length="8"/>3</item>)";
    DefinitionFolder folder({{"Mirta.ovl", DefinitionText("Mirta", items, "")},
                             {"Kemro.ovl", DefinitionText("Kemro", items, "")}});
    CProduct* kemro = Make(ProductRoles::Kemro(), false, true);  // no 0x1000
    CProduct* mirta = Make(ProductRoles::Mirta(), false, true);
    ASSERT_TRUE(kemro && mirta);
    // Collects the categories of the property list pages that belong to one product, in the
    // shell's page order.
    auto categories = [&](const CProduct* product) {
        std::vector<std::string> names;
        for (const FakeShell::Page& page : shell.pages)
            if (page.product == product && page.kind == PageKind::ListProperties)
                names.push_back(page.category);
        return names;
    };
    EXPECT_TRUE(categories(kemro).empty());
    EXPECT_EQ(categories(mirta), (std::vector<std::string>{"Setup"})) << "System holds no item";
    const std::vector<PageKind> kemroPages = shell.PageKindsOf(kemro);
    EXPECT_EQ(std::count(kemroPages.begin(), kemroPages.end(), PageKind::Store), 0);
}

TEST_F(ProductTasksTest, FalvoThatIsNotTheControllerHasOnlyTheReview)
{
    // With the Kemro as controller, the Falvo is only a source and gets no speaker setup.
    Make(ProductRoles::Kemro());
    CProduct* falvo = Make(ProductRoles::Falvo(), false, true);
    ASSERT_NE(falvo, nullptr);
    EXPECT_EQ(TaskNames(*falvo), std::vector<std::string>{"Review"});
    CProduct::Destroy(falvo);
    // The Kemro has to go as well, so that the Falvo made next is the first product and gets the
    // controller's tasks.
    DestroySystem();
    CProduct* falvoController = Make(ProductRoles::Falvo(), false, true);
    ASSERT_NE(falvoController, nullptr);
    EXPECT_EQ(TaskNames(*falvoController), (std::vector<std::string>{"Review", "Speaker setup"}));
}

TEST_F(ProductTasksTest, SecondCallRebuildsThePagesInsteadOfAddingThem)
{
    CProduct* controller = Make(ProductRoles::Hovan(), false, true);
    ASSERT_NE(controller, nullptr);
    // Pages, task count and change count are noted before the second call; afterwards the first
    // two must be equal and the last exactly one higher, so a rebuild counts as a single change.
    const std::vector<PageKind> first = shell.PageKindsOf(controller);
    const std::size_t tasks = controller->GetTasks().size();
    const int changes = document.systemChanges;
    controller->AddTasks();
    EXPECT_EQ(shell.PageKindsOf(controller), first);
    EXPECT_EQ(controller->GetTasks().size(), tasks);
    EXPECT_EQ(document.systemChanges, changes + 1);
    // Every page a task names is a live page.
    for (const CTask& task : controller->GetTasks())
        for (PageId page : task.GetPages())
            EXPECT_EQ(std::count_if(shell.pages.begin(), shell.pages.end(),
                                    [&](const FakeShell::Page& p) { return p.id == page; }),
                      1);
}
