#include "uiframework/asyncop/OperationGate.h"

#include "uiframework/app/AppBase.h"
#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/core/Beep.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QApplication>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace MFCUtil {

namespace {

struct CountedOperation {
    QPointer<QObject> owner;
    const char* name;
    std::function<bool()> holds;
    std::function<bool()> giveWay;
};

std::vector<CountedOperation>& Counted()
{
    static std::vector<CountedOperation> counted;
    return counted;
}

}  // namespace

void CountAsOperation(QObject* owner, const char* name, std::function<bool()> holds,
                      std::function<bool()> giveWay)
{
    Counted().push_back({owner, name, std::move(holds), std::move(giveWay)});
}

namespace {

std::vector<CountedOperation> LiveCounted()
{
    std::erase_if(Counted(), [](const CountedOperation& counted) { return !counted.owner; });
    // Copied: a giveWay may end something that takes its entry away.
    return Counted();
}

void Tell(QWidget* owner, const Util::String& text)
{
    ShowMessageBox(ShownText(text), ToQString(CAppBase::GetAppName()), MB_OK | MB_ICONEXCLAMATION, owner);
}

bool TellInProgress(QWidget* owner, Util::String name)
{
    if (name.empty())
        return false;
    name.MakeLower();
    Tell(owner, Util::String::Format("The %s is in progress.\nWait until it has ended, or stop it, and try again.",
                                     name.c_str()));
    return true;
}

}  // namespace

Util::String OperationInProgress(const CAsyncOpDialog* besides)
{
    for (const CAsyncOpDialog* dialog : CAsyncOpDialog::OperationsInProgress())
        if (dialog != besides)
            return dialog->GetOperationName();
    for (const CountedOperation& operation : LiveCounted())
        if (operation.owner && operation.holds())
            return operation.name;
    return {};
}

bool TellWhileOperationRuns(QWidget* owner, const CAsyncOpDialog* besides)
{
    return TellInProgress(owner, OperationInProgress(besides));
}

bool RefuseWhileOperationRuns(QWidget* owner, const CAsyncOpDialog* besides)
{
    if (TellWhileOperationRuns(owner, besides))
        return true;
    for (const CountedOperation& operation : LiveCounted())
        if (operation.owner && operation.giveWay && !operation.giveWay())
            return TellInProgress(owner, operation.name);
    return false;
}

bool IsBehindModalWindow(const QWidget* widget)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !widget)
        return false;
    // Inside the modal window, or in a window standing on it.
    for (const QWidget* window = widget->window(); window; window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
        if (window == modal)
            return false;
    if (modal->windowModality() != Qt::WindowModal)
        return true;
    // A window-modal one holds back only the windows it stands on.
    for (const QWidget* under = modal->parentWidget(); under; under = under->parentWidget())
        if (under->window() == widget->window())
            return true;
    return false;
}

bool RefuseBehindModalWindow(const QWidget* widget)
{
    // While the word of a refusal is up, it is the modal window: a further
    // press behind it (a screen reader's again, or one on the window that
    // waits) is refused with the beep alone. Told again, each box would stand
    // on the last and name it rather than the window that waits.
    static bool telling = false;
    if (!IsBehindModalWindow(widget))
        return false;
    if (telling) {
        MessageBeep();
        return true;
    }
    const QScopedValueRollback tellingNow(telling, true);
    QWidget* modal = QApplication::activeModalWidget();
    if (TellWhileOperationRuns(modal))
        return true;
    const QString title = modal->windowTitle();
    Tell(modal, title.isEmpty()
                    ? Util::String("Another window is open and waits for you.\nFinish with it first, and try again.")
                    : Util::String::Format("The \"%s\" window is open and waits for you.\nFinish with it first, "
                                           "and try again.",
                                           title.toUtf8().constData()));
    return true;
}

}  // namespace MFCUtil
