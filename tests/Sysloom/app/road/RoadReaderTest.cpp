// A screen reader that asks back about every event it hears (each source's
// place among its parent's children, its parent, its children, its name and
// its states, as readers and inspection tools do), on a session and
// accessibility bus of the test's own, while the program runs the README's
// walk under the desktop's accessibility bridge and the controller family
// changes under it: the first controller inserted, File > New, a document of
// another family opened, File > New again. After each step the reader asks
// again about everything it heard of. The program answers every question
// (an object that went may say it is gone) and ends as it should.
//
// The program is this test program again, in a process of its own on a
// display of the test's, as the reader is another process than the one it
// reads; the two take turns at each step through the program's output and
// input.

#include "RoadFixture.h"

#include "ProgramUnderReader.h"

#include "app/ConfigApp.h"
#include "document/ConfigDoc.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "ui/productspage/insert/ConfigurationDialogs.h"
#include "ui/productspage/insert/InsertSpeakerDialog.h"
#include "ui/productspage/insert/TypeChooserDialogs.h"
#include "uicheck/ReaderBus.h"
#include "uiframework/core/WindowUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Road {
namespace {

// The Insert Speaker dialog's front pair.
constexpr int kFrontPairPlace = 2190;

class RoadReader : public RoadTest {};

TEST_F(RoadReader, AReaderThatAsksBackIsAnsweredThroughTheWalkAndTheFamilyChanges)
{
    int turns = 0;
    const ReaderRun run = RunUnderAReader(
        sandbox, "ROAD_READER", QStringLiteral("RoadReaderChild.*"),
        [&](const std::string&, UiCheck::AskingReader& reader) {
            reader.AskAboutAll();
            ++turns;
        },
        [](UiCheck::AskingReader& reader) {
            EXPECT_GT(reader.answered, 500) << "the reader heard little";
            EXPECT_EQ(reader.faults, std::vector<std::string>{});
        });
    if (!run.missing.empty())
        GTEST_SKIP() << run.missing;
    EXPECT_GE(turns, 6) << run.output;
}

// The program's half: each step, then the reader's turn.
class RoadReaderChild : public RoadTest {
protected:
    // The reader asks about everything it heard of once the step has settled.
    void ReadersTurn()
    {
        Idle();
        Road::ReadersTurn();
    }
    // File > New with nothing to keep.
    void NewDocument()
    {
        App().GetDocument()->SetModifiedFlag(false);
        ClickMenu("FileMenu", "&New");
        ASSERT_TRUE(SystemProducts().empty());
    }
};

TEST_F(RoadReaderChild, TheWalkAndTheFamilyChanges)
{
    if (!std::getenv("ROAD_READER"))
        GTEST_SKIP() << "run by the road's reader";
    // Developer mode, the start page; Next.
    Start({"-m"});
    ReadersTurn();
    ClickTool(AppCommand::NextPage);
    ReadersTurn();

    // Insert > Controller..., the 9TV40, OK; the Tavin's cards as proposed;
    // no fetch now: the first controller changes the palettes' tabs.
    const auto insertTheTavin = [this] {
        OnDialog<CInsertControllerDialog>([](CInsertControllerDialog& dialog) {
            QComboBox& types = *dialog.GetTypeCombo();
            types.setCurrentIndex(types.findText(QStringLiteral("9TV40"), Qt::MatchStartsWith));
            ClickId(dialog, MFCUtil::IDOK);
        }, true);
        // The reader's turn comes too while the Tavin's own dialog is up, the
        // controller in place and the palettes' tabs those of its family.
        OnDialog<CInsertTavinDialog>([this](QWidget& dialog) {
            ReadersTurn();
            ClickId(dialog, MFCUtil::IDOK);
        }, true);
        OnMessage("Fetch from Product", MFCUtil::IDNO);
        ClickMenu("InsertMenu", "&Controller...");
        ASSERT_EQ(SystemProducts().size(), 1u) << ::testing::PrintToString(TakeAsked());
        EXPECT_EQ(SystemProducts().front()->GetProductType(), CProductType::Find("9TV40"));
    };
    insertTheTavin();
    ASSERT_FALSE(HasFatalFailure());
    ReadersTurn();
    // Insert > Speaker...: passive loudspeakers at the front pair, with the
    // amplifier offered for them.
    OnDialog<CInsertSpeakerDialog>([](QWidget& dialog) {
        auto* types = qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(&dialog, CInsertSpeakerDialog::IDC_TYPE));
        ASSERT_NE(types, nullptr);
        types->setCurrentIndex(types->findText(QStringLiteral("Analogue [passive]")));
        Click(qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(&dialog, kFrontPairPlace)));
        ClickId(dialog, MFCUtil::IDOK);
    }, true);
    OnDialog<CInsertAmplifierDialog>([](QWidget& dialog) { ClickId(dialog, MFCUtil::IDOK); }, true);
    ClickMenu("InsertMenu", "Spea&ker...");
    EXPECT_GT(SystemProducts().size(), 1u) << ::testing::PrintToString(TakeAsked());
    ReadersTurn();

    // File > New: back to the controllers alone.
    NewDocument();
    ReadersTurn();
    // A document of another family.
    AnswerFileName(DOCUMENT_GOLDEN_FOLDER "/system.ovl");
    ClickMenu("FileMenu", "&Open...");
    ASSERT_FALSE(SystemProducts().empty()) << ::testing::PrintToString(TakeAsked());
    EXPECT_NE(SystemProducts().front()->GetProductType(), CProductType::Find("9TV40"));
    ReadersTurn();
    // File > New, and the Tavin inserted again.
    NewDocument();
    ReadersTurn();
    insertTheTavin();
    ReadersTurn();
    App().GetDocument()->SetModifiedFlag(false);
    Quit();
}

}  // namespace
}  // namespace Road
