// Lists and trees: a list of 30 loudspeakers with check boxes, sorted, with
// right-aligned number columns; the same list editing a name in place; a tree
// of products.

#include "Gallery.h"

#include "SpeakerList.h"
#include "uiframework/lists/TreeCtrlBase.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <string>
#include <vector>

namespace Gallery {

void ShowLists(Pictures& pictures)
{
    {
        QWidget window;
        window.setWindowTitle("Loudspeakers");
        auto* layout = new QVBoxLayout(&window);
        auto* list = new SpeakerList(&window);
        layout->addWidget(list);
        window.resize(560, 420);
        window.show();
        list->SortByColumn(0, MFCUtil::CListCtrlBase::SORT_TEXT);
        list->AutoSizeColumns(true);
        pictures.Save(window, "list");

        list->SelectRow(2);
        list->EditCell(2, 0);
        QApplication::processEvents();
        pictures.Save(window, "list-editing");
        MFCUtil::EndActiveCellEdit();
    }
    {
        QWidget window;
        window.setWindowTitle("Products");
        auto* layout = new QVBoxLayout(&window);
        auto* tree = new MFCUtil::CTreeCtrlBase(&window);
        tree->setHeaderHidden(true);
        layout->addWidget(tree);
        const char* const products[][4] = {
            {"Living room", "Amplifier AV-700", "Tuner T-20", "Subwoofer SW-12"},
            {"Kitchen", "Keypad K-4", "In-wall speakers", nullptr},
            {"Bedroom", "Amplifier A-200", nullptr, nullptr},
        };
        for (const auto& room : products) {
            QTreeWidgetItem* parent = tree->InsertItem(room[0], nullptr, 0, nullptr, nullptr);
            for (int child = 1; child < 4 && room[child]; ++child)
                tree->InsertItem(room[child], nullptr, 0, parent, nullptr);
            parent->setExpanded(true);
        }
        window.resize(300, 260);
        window.show();
        pictures.Save(window, "tree");
    }
}

}  // namespace Gallery
