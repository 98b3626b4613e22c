/*
 * Drives an operation's dialog against in-memory fakes, from installing them to reading what a run
 * left behind. Set-up puts the fake link, shell and prompt in place and makes a new document; a
 * test then fills the link's memory areas, which the run reads as the product's. Runs are either
 * waited for on the user-interface thread, or stopped from the worker or by a timer that plays the
 * user inside the modal loop. The responder is shared by them all, so it is reset before and after
 * each test.
 */
#include "OperationFixture.h"
#include "foundation/CancelToken.h"

#include "foundation/Exception.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/Typeable.h"
#include "support/Sandbox.h"
#include "uicheck/TestApplication.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/status/StatusListBox.h"
#include "uicheck/WaitUntil.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

MFCUtil::CAppBase& OperationApp()
{
    return UiCheck::TestApplication("test_ui_operations");
}

}  // namespace

void OperationDocument::ConnectToProduct(CProduct* product, const Util::String&, bool identify)
{
    // Both records are made before anything can throw, so a refused connection is counted too.
    ++connections;
    identified.push_back(identify);
    if (!connectError.empty())
        throw Util::Exception(connectError.c_str());
    // Types are compared by pointer: the identity the link answers must look up the same type
    // object the product holds. Without a product, or with identify false, any identity is
    // accepted.
    if (product && identify &&
        FindProductTypeByIdentity(GetProductLink().GetProductID()) != product->GetProductType())
        throw Util::Exception("The product connected is not the product selected.");
}

void OperationTest::SetUp()
{
    ModelTest::SetUp();
    OperationApp();
    MFCUtil::CResponder::Instance().Reset();
    MFCUtil::CResponder::Instance().SetUnattended(true);
    SetProductLink(&operationLink);
    SetModelShell(&operationShell);
    SetModelPrompt(&operationPrompt);
    doc = std::make_unique<OperationDocument>();
    ASSERT_TRUE(doc->OnNewDocument());
    // Back to the shell's initial value after the new document is made, so a mode seen later was
    // set during the test itself.
    operationShell.displayMode = -1;
}

void OperationTest::TearDown()
{
    // The document is emptied and released while the fakes are still installed; the base class is
    // torn down last.
    MFCUtil::CResponder::Instance().Reset();
    operationPrompt.ExpectScriptDone();
    doc->DeleteContents();
    doc.reset();
    ModelTest::TearDown();
}

void OperationTest::Connect(const CProductType* type, const std::vector<const char*>& typeNames, int typeInUse)
{
    ASSERT_NE(type, nullptr);
    operationLink.identity = Util::ProductID(type->GetCode());
    operationLink.areas[0] = Util::Buffer(0x100000);
    // Whatever is not written below reads as 0xFF.
    std::memset(operationLink.areas[0].data(), 0xFF, operationLink.areas[0].size());
    // Serves only to lay out the directory: the names are set on it and its bytes copied into the
    // link's memory.
    CTypeable layout(nullptr);
    for (std::size_t index = 0; index < typeNames.size(); ++index)
        layout.SetTypeName(static_cast<int>(index), typeNames[index]);
    std::memcpy(operationLink.areas[0].data() + CTypeable::GetDirectoryAddress(), layout.GetDirectory().data(),
                CTypeable::directorySize);
    // Written after the copy, which could otherwise overwrite it. With two names the byte is 2,
    // and with none it is 0.
    operationLink.areas[0][CTypeable::GetDirectoryAddress() + 8] = static_cast<unsigned char>(typeNames.size());
    operationLink.areas[2] = Util::Buffer(0x10000);
    operationLink.areas[2][CTypeable::typeInUseOffset] = static_cast<unsigned char>(typeInUse);
}

void OperationTest::Show(MFCUtil::CAsyncOpDialog& dialog)
{
    dialog.CreateModeless<MFCUtil::CAsyncOpDialog>(nullptr);
}

void OperationTest::RunToEnd(MFCUtil::CAsyncOpDialog& dialog)
{
    // A failed assertion returns from this function only; the calling test carries on.
    ASSERT_TRUE(dialog.Start(0));
    ASSERT_TRUE(UiCheck::WaitUntil([&] { return !dialog.IsRunning() && !dialog.HasWorker(); }, 60000));
}

void OperationTest::StopFromTheLink(MFCUtil::CAsyncOpDialog& dialog)
{
    StopAfterTheLink(dialog);
    Util::ThrowCancel();
}

void OperationTest::StopAfterTheLink(MFCUtil::CAsyncOpDialog& dialog)
{
    const auto token = Util::GetCurrentCancelToken();
    // Queued, so that Cancel runs on the dialog's thread while the worker waits below for its
    // token to show it.
    QMetaObject::invokeMethod(&dialog, [&dialog] { dialog.Cancel(); }, Qt::QueuedConnection);
    // A Stop that never reaches the run fails the test's wait for the run's
    // end rather than holding the worker until ctest's limit.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!token->IsCancelled() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::vector<std::string> OperationTest::StatusLines(MFCUtil::CAsyncOpDialog& dialog)
{
    std::vector<std::string> lines;
    if (!dialog.GetStatusPane())
        return lines;
    const MFCUtil::CStatusListBox& list = dialog.GetStatusPane()->GetStatusList();
    for (int index = 0; index < list.GetLineCount(); ++index)
        lines.push_back(list.GetLine(index).text);
    return lines;
}

OperationTest::StoppedDuringQuestion OperationTest::StopDuringQuestion(MFCUtil::CAsyncOpDialog& dialog,
                                                                      const QString& caption)
{
    StoppedDuringQuestion met;
    bool pressed = false;
    QAbstractButton* startStop = nullptr;  // the dialog's, once it is up
    // Unattended mode is off for the length of the modal run, so that the worker's question really
    // opens as a window.
    MFCUtil::CResponder::Instance().SetUnattended(false);
    bool started = false;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        if (!started && top == &dialog) {
            started = true;
            startStop = dialog.GetStartButton();
            // After the dialog's own handling of the press.
            QObject::connect(startStop, &QAbstractButton::clicked, &dialog, [&] {
                // The click that starts the run arrives before the question was met and is passed
                // over; only the first click after it is recorded.
                if (!met.asked || pressed)
                    return;
                pressed = true;
                met.stillRunning = dialog.IsRunning();
            });
            startStop->click();
        } else if (!met.asked && top && top->windowTitle() == caption) {
            met.asked = true;
            // Scripted before the press, so the answer is ready when the cancel question is put.
            MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDYES);  // "Are you sure you wish to cancel ...?"
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(startStop);
            if (accessible && accessible->actionInterface())
                accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else if (pressed && top && top != &dialog) {
            // Noted as a failure, but closed all the same, so that the dialog can become active
            // again and the modal loop can end.
            met.leftOpen = true;
            QTest::keyClick(top, Qt::Key_Escape);
        } else if (pressed && !met.closed && top == &dialog && !dialog.IsInProgress()) {
            met.closed = true;
            if (auto* close = qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(&dialog, MFCUtil::IDOK)))
                close->click();
        }
    });
    // Started first because DoModal blocks; the ticks are delivered by its event loop.
    user.start();
    dialog.DoModal();
    user.stop();
    MFCUtil::CResponder::Instance().SetUnattended(true);
    return met;
}

void OperationTest::ExpectTheStopWaitedForTheQuestion(const StoppedDuringQuestion& met)
{
    // If the question never came, stillRunning and closed stay false as well, so the first failure
    // reported is the one to look at.
    EXPECT_TRUE(met.asked);
    EXPECT_TRUE(met.stillRunning) << "the run ended under the question's call";
    EXPECT_FALSE(met.leftOpen) << "the question outlived the Stop";
    EXPECT_TRUE(met.closed);
}

std::string OperationTest::SavedBytes(const char* name)
{
    const std::filesystem::path path = TestSupport::MakeScratchFolder("operations") / name;
    EXPECT_TRUE(doc->OnSaveDocument(path.string()));
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
