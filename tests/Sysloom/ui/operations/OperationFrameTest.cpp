/*
 * Runs whole operations against the fixture's simulated link and checks the frame around an
 * operation's own work: the order of its phases, the dialog's result, the status lines, the count
 * of completed runs and the closing of the link. Two small dialog subclasses take a callback from
 * the test, so a test decides what is reported or thrown inside a phase. A dialog that is not run
 * modally has to be shown before its run and is destroyed by the test afterwards.
 */
#include "OperationFixture.h"

#include "catalogues/Roles.h"
#include "ui/operations/ChooseSerialPort.h"
#include "ui/operations/FetchStoreDialog.h"
#include "ui/operations/OrletDialog.h"
#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/products/Product.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace MFCUtil;

// An operation whose phases record themselves and run what the test gives.
class PhaseOperation : public COrletDialog {
public:
    PhaseOperation(CProduct* product, int templateId = IDD_OPERATION)
        : COrletDialog(product, templateId, nullptr, "Test")
    {
    }

    // Grows over all runs of the same object, as nothing here clears it.
    std::vector<std::string> phases;
    // The three worker phases all pass 0 and the interface phases pass 1 to 3, so a callback can
    // single out an interface phase but not a worker phase.
    std::function<void(int phase)> inPhase;

protected:
    void Record(int phase, const char* name)
    {
        // The name goes in before the callback, so a phase that throws is still listed.
        phases.push_back(name);
        if (inPhase)
            inPhase(phase);
    }
    void IdentifyProduct() override { Record(0, "worker 1"); }
    void UiPhase1() override { Record(1, "ui 1"); }
    void WorkerPhase2() override { Record(0, "worker 2"); }
    void UiPhase2() override { Record(2, "ui 2"); }
    void WorkerPhase3() override { Record(0, "worker 3"); }
    void UiPhase3() override { Record(3, "ui 3"); }
};

class OperationFrameTest : public OperationTest {};

TEST_F(OperationFrameTest, ACleanModalRunClosesTheDialogAWarningOrAnErrorKeepsItOpen)
{
    Connect(ProductRoles::Mirta());
    CProduct* controller = Make(ProductRoles::Mirta());
    const struct {
        const char* name;
        std::function<void(int)> report;
        int result;
        int displayMode;
    } cases[] = {
        {"information", [](int) { Util::Info("All read"); }, IDOK, -1},
        {"warning", [](int phase) { if (phase == 2) Util::Warning("Check the cable"); }, IDCANCEL, -1},
        {"error", [](int phase) { if (phase == 3) throw Util::Exception("The product went away."); }, IDCANCEL, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        operationShell.displayMode = -1;
        auto operation = std::make_unique<PhaseOperation>(controller);
        operation->inPhase = test.report;
        // The scripted answer is IDCANCEL, so IDOK can only come from the dialog closing itself
        // after the run.
        CResponder::Instance().ScriptDialog(IDCANCEL, [&](QWidget*) { RunToEnd(*operation); });
        EXPECT_EQ(operation->DoModal(), test.result);
        // Holds for the error too: it is thrown in the last phase, after that phase has recorded
        // itself.
        EXPECT_EQ(operation->phases.size(), 6u);
        EXPECT_EQ(operationShell.displayMode, test.displayMode);
        // The display mode column doubles as the mark of the error case. The warning keeps the
        // dialog open, yet its run counts as completed.
        EXPECT_EQ(operation->GetCompletedRuns(), test.displayMode == 0 ? 0 : 1);
    }
    // The link is closed on every way out of the worker.
    EXPECT_EQ(operationLink.closes, 3);
}

TEST_F(OperationFrameTest, AFailedUserInterfacePhaseEndsTheRun)
{
    Connect(ProductRoles::Mirta());
    CProduct* controller = Make(ProductRoles::Mirta());
    const struct {
        int failing;
        std::vector<std::string> phases;
    } cases[] = {
        {1, {"worker 1", "ui 1"}},
        {2, {"worker 1", "ui 1", "worker 2", "ui 2"}},
    };
    for (const auto& test : cases) {
        auto operation = std::make_unique<PhaseOperation>(controller);
        Show(*operation);
        operation->inPhase = [&](int phase) {
            if (phase == test.failing)
                throw Util::Exception("Refused.");
        };
        RunToEnd(*operation);
        EXPECT_EQ(operation->phases, test.phases);
        const std::vector<std::string> lines = StatusLines(*operation);
        // Guards the index below, since size() - 2 would wrap round with fewer than two lines.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "Refused.");
        // Built from the title "Test" given to the constructor, and added after the exception's
        // own message.
        EXPECT_EQ(lines.back(), "Test failed.");
        operation->DestroyWindow();
    }
}

TEST_F(OperationFrameTest, ConnectsWithoutIdentificationOnlyWhenTheCatalogueSaysSo)
{
    Connect(ProductRoles::Mirta());
    CProduct* controller = Make(ProductRoles::Mirta());
    auto operation = std::make_unique<PhaseOperation>(controller);
    Show(*operation);
    RunToEnd(*operation);
    CProduct* bralo = Make(ProductRoles::Bralo());
    // Without this flag on the second product, its run would say nothing about connecting without
    // identification.
    ASSERT_TRUE(bralo->HasTypeFlag(0x80000));
    auto looking = std::make_unique<PhaseOperation>(bralo);
    Show(*looking);
    RunToEnd(*looking);
    // One entry for each connection, in order: true for the first product, false for the flagged
    // one.
    EXPECT_EQ(doc->identified, (std::vector<bool>{true, false}));

    doc->connectError = "No product was detected.";
    RunToEnd(*operation);
    // The six are left from this dialog's first run; the failed second run added none, not even
    // "worker 1".
    EXPECT_EQ(operation->phases.size(), 6u) << "no phase runs without a connection";
    EXPECT_EQ(StatusLines(*operation).back(), "Test failed.");
    // Two good runs and the failed connection: the link is closed after that one too.
    EXPECT_EQ(operationLink.closes, 3);
    operation->DestroyWindow();
    looking->DestroyWindow();
}


// A fetch-or-store operation whose only phase reports what the test gives.
class ReportingOperation : public CFetchStoreDialog {
public:
    explicit ReportingOperation(CProduct* product) : CFetchStoreDialog(product, IDD_OPERATION, nullptr, "Test", true) {}
    // While it is empty the phase reports nothing, which makes the run a clean one.
    std::function<void()> report;

protected:
    void IdentifyProduct() override
    {
        if (report)
            report();
    }
};

TEST_F(OperationFrameTest, TheUseTypesBoxGoesAfterACleanRunAndComesBackAfterAWarning)
{
    Connect(ProductRoles::Mirta());
    auto operation = std::make_unique<ReportingOperation>(Make(ProductRoles::Mirta()));
    Show(*operation);
    QWidget* box = GetDlgItem(operation.get(), COrletDialog::IDC_USE_TYPES);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    // The same dialog runs twice, so the box has to follow the outcome of the latest run.
    RunToEnd(*operation);
    EXPECT_FALSE(box->isVisible());
    operation->report = [] { Util::Warning("Check the cable"); };
    RunToEnd(*operation);
    EXPECT_TRUE(box->isVisible());

    // Options: the serial-port page, then the port as the application has it now.
    doc->port = "COM7";
    // The port changed after the dialog was built, so "COM7" shows that the command reads it
    // again.
    operation->OnCommand(COrletDialog::IDC_OPTIONS);
    EXPECT_EQ(operationShell.optionSheets, 1);
    EXPECT_EQ(operation->GetPort(), "COM7");
    operation->DestroyWindow();
}

TEST_F(OperationFrameTest, TheSerialPortChooserTakesTheCurrentPortWithoutShowingItself)
{
    doc->port = "USB1";
    CChooseSerialPort chooser(nullptr);
    EXPECT_EQ(chooser.GetPortName(), "");
    EXPECT_EQ(chooser.DoModal(), IDOK);
    EXPECT_EQ(chooser.GetPortName(), "USB1");
    EXPECT_FALSE(chooser.isVisible());
    // No question reached the responder, so IDOK came from the chooser itself.
    EXPECT_TRUE(CResponder::Instance().Asked().empty());
}

}  // namespace
