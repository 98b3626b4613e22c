#pragma once

// A tree whose entries' names are edited in place: a name editor opens over
// an entry's label and reports its end to the tree, which decides what a new
// name does. A name the tree refuses can send the user back into the edit.

#include "foundation/String.h"
#include "ui/properties/ItemEditors.h"
#include "uiframework/core/WndHelper.h"
#include "uiframework/lists/TreeCtrlBase.h"

#include <QPointer>

#include <functional>

class CItem;
class CItemType;
class QTreeWidgetItem;

class CLabelEditTree : public MFCUtil::CTreeCtrlBase, public MFCUtil::CWndHelper {
    Q_OBJECT
public:
    explicit CLabelEditTree(QWidget* parent = nullptr);
    // A derived tree closes the editor in its own destructor, while its
    // handlers of the edit's end still stand.
    ~CLabelEditTree() override;

    CStringEdit* GetLabelEditor() const { return labelEditor; }

    bool OnWndMsg(unsigned message, MFCUtil::WPARAM wParam, MFCUtil::LPARAM lParam,
                  MFCUtil::LRESULT* result) override;

protected:
    bool event(QEvent* event) override;

    // Ends the open edit, if any, without a new name.
    void CloseLabelEditor();
    // Ends the open edit, then opens the editor for the item's name over the
    // entry's label (past its icon, at least 120 wide), with the name's type;
    // start records the new edit and answers the text to edit, all selected.
    void OpenLabelEditor(QTreeWidgetItem* entry, CItem* item, const CItemType* nameType,
                         const std::function<Util::String()>& start);
    // The name was refused and the user wants to edit it again: the editor
    // goes once the notice about it is answered, restart runs after.
    void RetryLabelEdit(std::function<void()> restart);

    // Whether an edit the tree recorded is under way.
    virtual bool IsLabelEditOpen() const = 0;
    // The editor ended with OK and the text typed.
    virtual void OnLabelEdited(const Util::String& text) = 0;
    // The editor ended without a new name (not when a retry follows).
    virtual void OnLabelEditCancelled() = 0;

private:
    QPointer<CStringEdit> labelEditor;
    bool retryPending = false;
};
