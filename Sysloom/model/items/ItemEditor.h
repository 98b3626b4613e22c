#pragma once

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <cstdint>
#include <utility>

class CItemType;

// The window that an in-place item editor is made in. Only the user interface
// knows what it is; the model passes it through.
class ItemEditorParent;

// A rectangle in the parent window's client coordinates.
struct ItemEditorRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The widget the user interface builds for an item type.
enum class ItemEditorKind {
    None,          // the type has no in-place editor
    Text,          // an edit line limited to maxLength characters
    Integer,       // an edit line with a spin button over spinMinimum..spinMaximum
    Combo,         // a drop-down list of the choices
    CheckBox,      // a check box: the first choice clear, the second checked
    List,          // a list of check boxes, one per choice
    DABFrequency,  // an edit line with a button captioned buttonCaption
};

// Everything the model decides about an item type's in-place editor; the user
// interface only turns it into a widget. The editor keeps a Clone of the type.
struct ItemEditorDescription {
    ItemEditorKind kind = ItemEditorKind::None;
    const CItemType* type = nullptr;
    bool clientEdge = false;
    bool checkBox = false;
    int32_t maxLength = 0;
    int32_t spinMinimum = 0;
    int32_t spinMaximum = 0;
    Util::Vector<std::pair<Util::String, int32_t>> choices;
    Util::String buttonCaption;
};

// The model's view of an in-place editor: its text.
class IItemEditor {
public:
    virtual ~IItemEditor() = default;
    virtual Util::String GetText() const = 0;
    virtual void SetText(const Util::String& text) = 0;
};

// Builds in-place editors; the property pages register one at start-up.
class IItemEditorFactory {
public:
    virtual ~IItemEditorFactory() = default;

    // A new editor over the rectangle of the parent, with the input focus.
    virtual IItemEditor* CreateEditor(const ItemEditorDescription& description,
                                      const ItemEditorRect& rect, ItemEditorParent& parent) = 0;

    // A new editor in the place of the dialog's control with that id; the
    // control is destroyed and the editor takes its id. A non-empty initial
    // text is given to the editor.
    virtual IItemEditor* CreateEditorInDialog(const ItemEditorDescription& description,
                                              ItemEditorParent& dialog, int controlId,
                                              const char* initialText) = 0;

    // The standard beep of a refused edit.
    virtual void Beep() = 0;
};

// Registers the user interface's editor factory (null removes it). The caller
// keeps the object alive while it is registered.
void SetItemEditorFactory(IItemEditorFactory* factory);
IItemEditorFactory* GetItemEditorFactory();

// The registered factory; throws Util::Exception when there is none.
IItemEditorFactory& RequireItemEditorFactory();
