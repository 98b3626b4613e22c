// Lists and trees: a list of 30 loudspeakers with check boxes, sorted, with
// right-aligned number columns; the same list editing a name in place; a tree
// of products; a list of cues editing a length, a sample count and a source
// with the ready-made cell editors.

#include "Gallery.h"

#include "SpeakerList.h"
#include "uiframework/lists/CellEditors.h"
#include "uiframework/lists/TreeCtrlBase.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <string>
#include <vector>

namespace Gallery {

namespace {

// Builds three windows with fixed content and saves pictures of them, some with a cell in edit.
// ShowLists runs CellEditors first, then the sorted loudspeaker list, then the product tree; each
// window is a local of its own scope, so it and its Qt children are gone before the next is built.
// CueList gives its base pointers into its own vector, and its overrides answer by row and column.
// Edits are started in code, captured once pending events have run, and finally ended while their
// window still exists.
struct Cue {
    std::string name, length, samples, source;
};

class CueList : public MFCUtil::CTListCtrlBase<Cue> {
public:
    explicit CueList(QWidget* parent) : MFCUtil::CTListCtrlBase<Cue>(parent)
    {
        InsertColumn(0, "Cue", LVCFMT_LEFT, 110);
        InsertColumn(1, "Length", LVCFMT_LEFT, 90);
        InsertColumn(2, "Samples", LVCFMT_RIGHT, 110);
        InsertColumn(3, "Source", LVCFMT_LEFT, 110);
        // The rows keep to addresses of elements in cues, so that vector must not grow or be
        // reordered while the list is in use.
        for (Cue& cue : cues)
            AddItem(&cue);
    }

    Util::String GetCellText(int row, int column) override
    {
        const Cue* cue = GetItemObject(row);
        // The order must match the columns inserted in the constructor, so column 2 gives samples;
        // an index outside 0 to 3 would read past this array.
        const std::string* texts[] = {&cue->name, &cue->length, &cue->samples, &cue->source};
        return *texts[column];
    }
    bool CanEditCell(int, int column) override { return column > 0; }

private:
    // Lengths and sample counts agree at 44,100 samples a second: 90 seconds give 3,969,000 and
    // 252.5 seconds give 11,135,250.
    std::vector<Cue> cues{{"Opening", "0:01:30.000", "3,969,000", "Tuner"},
                          {"Interval", "0:15:00.000", "39,690,000", "Disc"},
                          {"Finale", "0:04:12.500", "11,135,250", "Tuner"}};
};

void CellEditors(Pictures& pictures)
{
    QWidget window;
    window.setWindowTitle("Cues");
    auto* layout = new QVBoxLayout(&window);
    auto* list = new CueList(&window);
    layout->addWidget(list);
    window.resize(460, 200);
    window.show();
    list->SelectRow(0);
    list->EditCellAsTime(0, 1);
    QApplication::processEvents();
    pictures.Save(window, "list-editing-time");
    list->SelectRow(1);
    list->EditCellAsInteger(1, 2);
    QApplication::processEvents();
    pictures.Save(window, "list-editing-integer");
    MFCUtil::NameValueArray sources;
    sources.Add("Tuner", 1);
    sources.Add("Disc", 2);
    sources.Add("Network", 3);
    list->SelectRow(2);
    list->EditCellAsChoice(2, 3, sources);
    QApplication::processEvents();
    pictures.Save(window, "list-editing-choice");
    // Must come before the return, which destroys the window and the list being edited.
    MFCUtil::EndActiveCellEdit();
}

}  // namespace

void ShowLists(Pictures& pictures)
{
    CellEditors(pictures);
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
            // A full row has no null to stop on, so the bound ends Living room after three
            // children; Kitchen stops at its null after two.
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
