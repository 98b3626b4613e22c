// The property pages: the reference controller's Setup items as a category
// list, each in-place editor open over its cell, the check box that takes a
// two-choice value's control in a dialog, and the explorer view with the
// settings tree beside the list of a folder, plain and with more columns.

#include "Gallery.h"

#include "foundation/Settings.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/DistanceItemType.h"
#include "model/items/EnumItemType.h"
#include "model/items/Item.h"
#include "model/items/ItemProduct.h"
#include "model/items/ItemType.h"
#include "ui/properties/ExplorerRightList.h"
#include "ui/properties/ItemEditorFactory.h"
#include "ui/properties/ItemEditors.h"
#include "ui/properties/PropertyList.h"
#include "ui/properties/PropertyTree.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/lists/CellEdit.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTreeWidgetItem>

namespace Gallery {

namespace {

// The smallest product a definition file can be loaded into. The loader hands over the root item
// through SetRootItem and ShowPropertyPages reads it back; it stays null if none was handed over.
// The pointer is merely kept, and nothing is deleted here.
class ReferenceProduct : public IItemProduct {
public:
    CItem* GetRootItem() const override { return root; }
    void SetRootItem(CItem* item) override { root = item; }
    CItem* root = nullptr;
};

// Compares whole names and gives the first match. A name that is not in the list gives row 0, the
// same answer as a match on the first row, so callers must pass a name the folder holds.
int RowOf(CPropertyList& list, const char* name)
{
    for (int row = 0; row < list.GetRowCount(); ++row)
        if (list.GetItemObject(row)->GetName() == name)
            return row;
    return 0;
}

// The list of the folder, in a window of the size of a page.
struct ListWindow {
    explicit ListWindow(CItem* folder, const char* title)
    {
        window.setWindowTitle(title);
        auto* layout = new QHBoxLayout(&window);
        list = new CPropertyList(false, false, &window);
        layout->addWidget(list);
        window.resize(440, 420);
        window.show();
        // Qt gives keyboard focus to widgets of the active window, so the window is activated
        // before an editor is opened in it.
        QApplication::setActiveWindow(&window);
        list->SetFolder(folder);
    }
    // Opens the editor of the row's value with a click, as a user does.
    void Edit(const char* name)
    {
        const int row = RowOf(*list, name);
        list->SelectRow(row);
        // Column 1 holds the value; the name is not edited.
        list->EditCell(row, 1);
        QApplication::processEvents();
    }
    QWidget window;
    // A child of the window, which deletes it.
    CPropertyList* list;
};

// Cancels instead of committing, so the item keeps its value for the next picture. A plain
// processEvents call does not carry out deleteLater requests, so those are delivered explicitly;
// otherwise a closed editor could linger over the cell.
void EndEdit()
{
    if (MFCUtil::CCellEdit* editor = MFCUtil::GetCurrentCellEdit())
        editor->CancelEdit();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ShowLists(Pictures& pictures, CItem& root)
{
    {
        ListWindow page(root.Find("Setup"), "Setup");
        pictures.Save(page.window, "properties-list");
        // Each entry pairs a path and item with the picture's name and a test that the expected
        // editor class is really in the window. The picture is saved first, and a failed test is
        // noted in addition.
        struct Editor {
            const char* folder;
            const char* item;
            const char* picture;
            bool (*shows)(QWidget&);
        };
        const Editor editors[] = {{"Setup", "Name", "properties-edit-text", Shows<CStringEdit>},
                                  {"Setup", "Delay time", "properties-edit-integer", Shows<CPeeredItemEdit>},
                                  {"Setup\\Audio", "Max audio rate (main)", "properties-edit-choice", Shows<CComboEdit>}};
        for (const Editor& editor : editors) {
            page.list->SetFolder(root.Find(editor.folder));
            page.Edit(editor.item);
            pictures.Save(page.window, editor.picture);
            if (!editor.shows(page.window))
                pictures.NoteMissing(editor.picture);
            EndEdit();
        }
    }
    {
        // This type is a local lent to the item for one picture. The item's own type is remembered
        // and put back before the block ends, because the item outlives the local one. The text is
        // set while the lent type is in place, so it is read as that type's value.
        CDABFrequencyItemType dab("DAB frequency");
        CItem* frequency = root.Find("Tuner\\1\\Frequency");
        CItemType* fm = frequency->GetType();
        frequency->SetType(&dab);
        frequency->SetText("225648");
        ListWindow page(root.Find("Tuner\\1"), "Tuner preset");
        page.Edit("Frequency");
        pictures.Save(page.window, "properties-edit-dab-frequency");
        EndEdit();
        frequency->SetType(fm);
    }
    {
        // A list type's editor: check boxes over the value cell.
        root.Find("Setup\\Zone 2")->SetText("Yes");
        ListWindow page(root.Find("Setup\\Zone 2"), "Zone 2");
        const int row = RowOf(*page.list, "Zone input");
        // The values 1, 2 and 4 are separate bits, so every set of names has its own sum: Zone 2
        // with Garden gives 1 + 4 = 5, which no other set gives.
        CListItemType zones({{"Zone 2", 1}, {"Zone 3", 2}, {"Garden", 4}}, "Zone outputs");
        const QRect cell = page.list->GetCellRect(row, 1);
        ItemEditorParent parent(*page.list->viewport());
        // QRect's right and bottom are the last pixels inside the cell, while the editor is given
        // the edges just past them. A cell with left 100 and width 50 has right() 149, so 150 is
        // passed.
        IItemEditor* made = CItemEditorFactory().CreateEditor(
            zones.DescribeEditor(false), {cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1}, parent);
        auto* editor = dynamic_cast<CListEdit*>(made);
        // The type made above belongs to no item, so EditCell could not open its editor; it is
        // built by hand and handed to the list for this cell.
        page.list->BeginCellEdit(editor, row, 1, "Zone 2,Garden");
        editor->SetText("Zone 2,Garden");
        QApplication::processEvents();
        pictures.Save(page.window, "properties-edit-check-list");
        EndEdit();
    }
}

// A two-choice value in a dialog: a check box takes the place of its control.
void ShowCheckBoxEditor(Pictures& pictures)
{
    QWidget dialog;
    dialog.setWindowTitle(QStringLiteral("Zone 2"));
    auto* layout = new QFormLayout(&dialog);
    auto* placeholder = new QWidget(&dialog);
    placeholder->setMinimumSize(120, 20);
    // The number ties the placeholder to the call below, which gets the same 1021 to name the
    // control to replace. The two must stay equal.
    MFCUtil::SetControlId(placeholder, 1021);
    layout->addRow(QStringLiteral("Zone 2 output:"), placeholder);
    dialog.resize(260, 60);
    dialog.show();
    QApplication::processEvents();
    ItemEditorParent parent(dialog);
    // The cast fails both for a null result and for an editor of another class, so either one is
    // noted as missing.
    if (dynamic_cast<CCheckBoxEdit*>(CItemType::CreateEditorInDialog(parent, CItemType::Find("Off/On"), 1021, "On")))
        pictures.Save(dialog, QStringLiteral("properties-edit-check-box"));
    else
        pictures.NoteMissing(QStringLiteral("properties-edit-check-box"));
}

void ShowExplorer(Pictures& pictures, CItem& root)
{
    QWidget window;
    window.setWindowTitle("Explorer");
    auto* layout = new QHBoxLayout(&window);
    auto* splitter = new QSplitter(&window);
    layout->addWidget(splitter);
    auto* list = new CExplorerRightList(splitter);
    auto* tree = new CPropertyTree(list, false, splitter);
    // The tree's constructor needs the list, so the list is made first and enters the splitter
    // first. Inserting the tree at index 0 moves it to the left, and the sizes below follow that
    // order: 200 for the tree, 560 for the list.
    splitter->insertWidget(0, tree);
    splitter->setSizes({200, 560});
    window.resize(780, 460);
    window.show();
    tree->SetRoot(&root);
    tree->FindTreeItem(root.Find("Setup"))->setExpanded(true);
    tree->setCurrentItem(tree->FindTreeItem(root.Find("Setup\\Audio")));
    pictures.Save(window, "properties-explorer");

    for (int field : {CExplorerRightList::TYPE, CExplorerRightList::BYTE_ADDRESS, CExplorerRightList::DEFAULT})
        list->SetColumnVisible(field, true);
    tree->setCurrentItem(tree->FindTreeItem(root.Find("Outputs")));
    pictures.Save(window, "properties-explorer-columns");
    // Clears the whole range of fields from DESCRIPTION on, not just the three switched on above.
    for (int field = CExplorerRightList::DESCRIPTION; field < CExplorerRightList::FIELD_COUNT; ++field)
        list->SetColumnVisible(field, false);
}

}  // namespace

void ShowPropertyPages(Pictures& pictures)
{
    CItemType::RegisterBuiltInTypes();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItem::CreateRoot("Products");
    // The editors must be registered before the pages below ask for any.
    RegisterItemEditors();
    {
        ReferenceProduct product;
        Util::Buffer image(2048);
        CItem::LoadDefinitionFile(&product, "ovl\\Reference.ovl", CItem::GetRoot(), &image);
        // With no root item loaded, all the property pictures are skipped.
        if (CItem* root = product.GetRootItem()) {
            // The loaded values become both the default and the revert value of each item visited.
            // This has to come before the change of the volume below, or the new volume would
            // count as the default and its row would not stand out.
            root->Visit([](CItem* item, void*) {
                item->SaveDefault();
                item->SaveRevertValue();
                return true;
            });
            root->Find("Setup\\Volume")->SetText("-12.0 dB");  // one value changed: its row is starred
            // The three calls share one item tree, and ShowLists leaves its change to Zone 2 in
            // place, so their order can affect what the later pictures show.
            ShowLists(pictures, *root);
            ShowCheckBoxEditor(pictures);
            ShowExplorer(pictures, *root);
        }
    }
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
}

}  // namespace Gallery
