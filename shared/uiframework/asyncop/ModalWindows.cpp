#include "uiframework/asyncop/ModalWindows.h"

#include <QApplication>
#include <QDialog>

namespace MFCUtil {

CModalWindowsSince::CModalWindowsSince()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isModal())
            open.emplace_back(window);
}

bool CModalWindowsSince::WasOpen(const QWidget* window) const
{
    for (const QPointer<QWidget>& known : open)
        if (known == window)
            return true;
    return false;
}

void CModalWindowsSince::CloseOpened() const
{
    // The active modal window is the newest; each one closed hands the place
    // to the one beneath it. One that refuses to close ends the walk.
    while (QWidget* top = QApplication::activeModalWidget()) {
        if (WasOpen(top))
            return;
        if (auto* dialog = qobject_cast<QDialog*>(top))
            dialog->reject();
        else
            top->close();
        if (QApplication::activeModalWidget() == top)
            return;
    }
}

}  // namespace MFCUtil
