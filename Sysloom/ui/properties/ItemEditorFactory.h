#pragma once

// The program's builder of in-place item editors: it turns an item type's
// editor description into one of the controls of ItemEditors.h. The
// application registers it at start-up with RegisterItemEditors (tests call it
// themselves); from then on CItemType::CreateEditor makes real editors.

#include "model/items/ItemEditor.h"

class CItemEditorFactory : public IItemEditorFactory {
public:
    IItemEditor* CreateEditor(const ItemEditorDescription& description, const ItemEditorRect& rect,
                              ItemEditorParent& parent) override;
    IItemEditor* CreateEditorInDialog(const ItemEditorDescription& description, ItemEditorParent& dialog,
                                      int controlId, const char* initialText) override;
    void Beep() override;
};

// Registers the one factory of the program with the item model, and the
// pictures of the item kinds that lists and trees show.
void RegisterItemEditors();
