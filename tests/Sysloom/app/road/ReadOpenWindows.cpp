#include "RoadSteps.h"

#include "uicheck/AccessibleActions.h"
#include "uiframework/dialogs/PropertySheet.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <vector>

namespace Road {

namespace {

// What a reader that kept the part finds there now, and what the screen shows.
std::size_t PaintAndRead(QWidget& part)
{
    part.grab();
    return UiCheck::TreeReading({QAccessible::queryAccessibleInterface(&part)}).size();
}

}  // namespace

std::size_t ReadEveryOpenWindow()
{
    std::size_t parts = 0;
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            windows.emplace_back(window);
    for (const QPointer<QWidget>& window : windows) {
        if (!window || !window->isVisible())
            continue;
        parts += PaintAndRead(*window);
        std::vector<MFCUtil::CPropertySheetBase*> sheets;
        if (auto* own = qobject_cast<MFCUtil::CPropertySheetBase*>(window.data()))
            sheets.push_back(own);
        for (MFCUtil::CPropertySheetBase* sheet : sheets) {
            // Each tab as a reader that kept it reads it, where it stands; then
            // each turned to and shown, as a user turns to it.
            for (int index = 0; index < sheet->GetPageCount(); ++index)
                parts += PaintAndRead(*sheet->GetPage(index));
            const int shown = sheet->GetActiveIndex();
            for (int index = 0; index < sheet->GetPageCount(); ++index)
                if (sheet->SetActivePage(index))
                    parts += PaintAndRead(*sheet->GetPage(index));
            if (shown >= 0)
                sheet->SetActivePage(shown);
        }
    }
    return parts;
}

}  // namespace Road
