/*
 * Builds what the window tests run under: one unattended application object per process, and an
 * operation dialog holding just a status pane and a Start button, whose worker runs the test's
 * function.
 */
#include "AppTestSupport.h"

#include "uicheck/TestApplication.h"
#include "uiframework/core/Responder.h"

#include "uiframework/core/WindowUtil.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace AppTest {

MFCUtil::CAppBase& App()
{
    // The lambda initialises a static, so creation and the unattended switch happen once, on the
    // first call.
    static MFCUtil::CAppBase& app = [] () -> MFCUtil::CAppBase& {
        MFCUtil::CAppBase& created = UiCheck::TestApplication("test_app", true);
        MFCUtil::CResponder::Instance().SetUnattended(true);
        return created;
    }();
    return app;
}

TestOperation::TestOperation(std::function<void()> body, QWidget* parent)
    : CAsyncOpDialog(0, parent, "Test operation"), body(std::move(body))
{
    auto* layout = new QVBoxLayout(this);
    auto* pane = new QWidget;
    MFCUtil::SetControlId(pane, IDC_STATUS_PANE);
    pane->setMinimumSize(200, 100);
    layout->addWidget(pane);
    auto* start = new QPushButton(QStringLiteral("&Start"));
    MFCUtil::SetControlId(start, IDC_START);
    layout->addWidget(start);
}

}  // namespace AppTest
