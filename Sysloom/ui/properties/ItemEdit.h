#pragma once

// The in-place editors of settings items. An item type describes its editor
// (model/items/ItemEditor.h) and the factory (ItemEditorFactory.h) builds one
// of the controls below over a list cell or in place of a dialog control. Each
// keeps its own copy of the type, checks its text with it, and takes part in
// the framework's cell-edit protocol (uiframework/lists/CellEdit.h): Enter
// ends the edit, Escape cancels it, Tab moves to the next editable cell and
// losing the focus ends it. A text the type refuses is never written: Enter
// and focus loss then beep and leave the editor open.

#include "foundation/String.h"
#include "model/items/ItemEditor.h"
#include "uiframework/lists/CellEdit.h"

#include <QPoint>
#include <QWidget>

#include <memory>
#include <utility>

class CItem;
class CItemType;

// The window an editor is made in: a list's viewport or a dialog.
class ItemEditorParent {
public:
    explicit ItemEditorParent(QWidget& window) : window(window) {}
    QWidget& GetWindow() const { return window; }

private:
    QWidget& window;
};

// What every item editor adds to its control: the type copy, the item (only
// the property tree's label editor has one), and the checks of the text.
class CItemEdit : public MFCUtil::CCellEdit, public IItemEditor {
public:
    // window is the editor's own control; type is copied (none when null).
    CItemEdit(QWidget& window, const CItemType* type);
    ~CItemEdit() override;

    // Replaces the type copy by a copy of type.
    void SetType(const CItemType* type);
    CItemType* GetType() const { return type.get(); }
    void SetItem(CItem* edited) { editedItem = edited; }
    CItem* GetItem() const { return editedItem; }
    // While busy (a modal chooser is up) losing the focus does not end the edit.
    void SetBusy(bool on) { busy = on; }
    bool IsBusy() const { return busy; }

    // The type's check of a text.
    bool Validate(const Util::String& text) override;
    // Enter with a text the type refuses beeps and keeps the edit open.
    bool PreTranslateMessage(QEvent* event) override;
    // Losing the focus with a refused text beeps and keeps the edit open.
    bool OnWndMsg(QEvent* event) override;

    Util::String GetText() const override { return CCellEdit::GetText(); }
    void SetText(const Util::String& text) override { CCellEdit::SetText(text); }

    // The item's tooltip, with the item as its identity; 0 without an item.
    int HelpText(Util::String& text) const;

protected:
    // True once for the Enter that closed a drop list's open list.
    virtual bool TakeListClosingKey() { return false; }

private:
    bool IsTextRefused() const;

    std::unique_ptr<CItemType> type;
    CItem* editedItem = nullptr;
    bool busy = false;
};

// An item editor over a framework control: the control's own message hook
// and input filter come after the cell-edit part's.
template <class Control>
class CItemEditWindow : public Control, public CItemEdit {
public:
    template <class... Arguments>
    explicit CItemEditWindow(const CItemType* type, Arguments&&... arguments)
        : Control(std::forward<Arguments>(arguments)...), CItemEdit(*this, type)
    {
    }

    bool PreTranslateMessage(QEvent* event) override
    {
        return (!IsEnding() && CItemEdit::PreTranslateMessage(event)) || Control::PreTranslateMessage(event);
    }
    int GetHelpText(const QPoint&, Util::String& text) override { return HelpText(text); }
    using Control::OnWndMsg;
    using CItemEdit::OnWndMsg;
    using CItemEdit::GetText;
    using CItemEdit::SetText;
};
