/*
 * Sets up the surroundings that editor windows expect and offers helpers for dragging and
 * printing. SetUp creates the application object before the model, then registers the item editors
 * and type rules; TearDown closes a leftover cell editor before the model goes. A drag runs
 * through messages: BeginDrag tells the target and watches the application's events, and the next
 * mouse release asks the target for its answer, ends the drag and perhaps delivers a drop.
 * Printing swaps in a PDF printer for the length of one command.
 */
#include "EditorsFixture.h"

#include "model/items/DefinitionFiles.h"
#include "support/Sandbox.h"
#include "model/items/ItemType.h"
#include "model/products/DynamicTypes.h"
#include "ui/properties/ItemEditorFactory.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/core/Messages.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/lists/CellEdit.h"
#include "uiframework/printing/PrintView.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPrinter>
#include <QTest>

#include <memory>

void EnsureApplication()
{
    // Qt keeps referring to argc and argv for as long as the application object lives, so they
    // must not be locals that end with this call.
    static int argc = 1;
    static char name[] = "test_ui_editors";
    static char* argv[] = {name, nullptr};
    static auto* app = [] {
        auto* created = new MFCUtil::CAppBase(argc, argv, MFCUtil::CAppBase::ROW_SYSLOOM);
        created->InitResources();
        QApplication::setStyle(QStringLiteral("Fusion"));
        return created;
    }();
    (void)app;
}

FakeMainWindow::FakeMainWindow()
{
    SetMainWindowServices(this);
}

FakeMainWindow::~FakeMainWindow()
{
    SetMainWindowServices(nullptr);
}

void FakeMainWindow::BeginDrag(QWidget* source, QWidget* target, const CDropObject*)
{
    dragSource = source;
    dragTarget = target;
    // Installed on the application rather than on one widget, because the release may arrive at
    // any widget.
    qApp->installEventFilter(this);
    MFCUtil::SendMessage(target, WM_DRAG_BEGIN, 0, 0);
}

void FakeMainWindow::EndDrag()
{
    qApp->removeEventFilter(this);
    // Both pointers are copied and cleared before the messages go out, so handlers already see
    // IsDragging() as false. The QPointer copies also notice if the first handler deletes the
    // other widget.
    QPointer<QWidget> source = dragSource;
    QPointer<QWidget> target = dragTarget;
    dragSource = nullptr;
    dragTarget = nullptr;
    if (source)
        MFCUtil::SendMessage(source, WM_DRAG_END, 1, 0);
    if (target)
        MFCUtil::SendMessage(target, WM_DRAG_END, 0, 0);
}

bool FakeMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (!dragSource || !watched->isWidgetType() || event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto source = reinterpret_cast<MFCUtil::WPARAM>(dragSource.data());
    // EndDrag clears the members, so source and target are kept here for the drop that follows it.
    QPointer<QWidget> target = dragTarget;
    const long answer = static_cast<long>(MFCUtil::SendMessage(target, WM_DRAG_OVER, source, 0));
    cursorAnswers.push_back(answer);
    const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    EndDrag();
    // The drop comes after both sides have heard that the drag ended, and only if the target
    // answered with non-zero and the release lies inside it.
    if (answer != 0 && target && target->rect().contains(target->mapFromGlobal(global)))
        MFCUtil::SendMessage(target, WM_DRAG_DROP, source, 0);
    return true;
}

void EditorsTest::SetUp()
{
    EnsureApplication();
    ModelTest::SetUp();
    MFCUtil::CResponder::Instance().Reset();
    MFCUtil::CResponder::Instance().SetUnattended(true);
    RegisterItemEditors();
    InstallDynamicTypeRules();
}

void EditorsTest::TearDown()
{
    if (MFCUtil::CCellEdit* editor = MFCUtil::GetCurrentCellEdit())
        editor->CancelEdit();
    // Deferred deletions normally wait for an event loop; forcing them here destroys such widgets
    // while the model still exists.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MFCUtil::CResponder::Instance().Reset();
    ModelTest::TearDown();
    SetDynamicTypeResolver(nullptr);
}

void DragTo(QWidget& source, QWidget& target, QPoint point, bool control)
{
    QTest::mousePress(&source, Qt::LeftButton, Qt::NoModifier, source.rect().center());
    QTest::mouseRelease(&target, Qt::LeftButton, control ? Qt::ControlModifier : Qt::NoModifier, point);
}

void DragTo(QWidget& source, QWidget& target, bool control)
{
    DragTo(source, target, target.rect().center(), control);
}

QString PrintToPdf(MFCUtil::CPrintable& printable, const char* name)
{
    const QString pdf = QString::fromStdString((TestSupport::MakeScratchFolder(name) / "printed.pdf").string());
    MFCUtil::CPrintView::SetPrinterSource([pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    });
    // The answer to the print dialog must be queued before the command that opens it.
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDOK);
    printable.OnPrintCommand(MFCUtil::ID_FILE_PRINT, MFCUtil::CN_COMMAND, nullptr, nullptr);
    MFCUtil::CPrintView::SetPrinterSource(nullptr);
    return pdf;
}

int PrintedPdfPages(MFCUtil::CPrintable& printable, const char* name)
{
    QFile file(PrintToPdf(printable, name));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The line break in the pattern keeps the page tree's "/Type /Pages" entry from being counted
    // as a page.
    return static_cast<int>(file.readAll().count("/Type /Page\n"));
}
