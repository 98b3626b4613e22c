#pragma once

// Ready-made in-place editors of list cells, one per kind of value; the list
// base's EditCellAs... operations make them. Each is its own editor window and
// goes away with it once the list has been told that the edit ended.
//
// Free text: CEditCellEdit (the plain CTextCellEdit). One of a list of named
// choices: CComboCellEdit (ComboBoxBase.h). The composite editors (integer,
// time) hold edits of their own: keys and focus changes of those inner edits
// count as the editor's.

#include "foundation/String.h"
#include "uiframework/controls/ComboBoxBase.h"
#include "uiframework/controls/HMSEdit.h"
#include "uiframework/controls/IntEdit.h"
#include "uiframework/controls/SMPTEEdit.h"
#include "uiframework/lists/CellEdit.h"
#include "uiframework/lists/TextCellEdit.h"

#include <QEvent>
#include <QLineEdit>

namespace MFCUtil {

using CEditCellEdit = CTextCellEdit;

template <class Composite>
class CCompositeCellEdit : public Composite, public CCellEdit {
public:
    CCompositeCellEdit(QWidget* parent, const QRect& rectangle) : Composite(parent), CCellEdit(this, true)
    {
        this->setGeometry(rectangle);
        for (QLineEdit* edit : this->template findChildren<QLineEdit*>())
            edit->installEventFilter(this);
    }

    // The inner edits' input reaches here too (the application hands input to
    // the helpers of the receiver's parents); once the edit has ended it no
    // longer counts as the editor's.
    bool PreTranslateMessage(QEvent* event) override
    {
        return (!IsEnding() && CCellEdit::PreTranslateMessage(event)) || Composite::PreTranslateMessage(event);
    }
    // The cell's text as the composite reads it (WM_SETTEXT).
    void SetText(const Util::String& text) override { Composite::SetText(text); }
    using CWndHelper::OnWndMsg;
    using CCellEdit::OnWndMsg;

protected:
    // The focus leaving an inner edit is the editor's focus loss.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && watched != this)
            CCellEdit::OnWndMsg(event);
        return Composite::eventFilter(watched, event);
    }
};

class CIntCellEdit : public CCompositeCellEdit<CIntEdit> {
public:
    using CCompositeCellEdit::CCompositeCellEdit;
};

class CTimeCellEdit : public CCompositeCellEdit<CHMSEdit> {
public:
    using CCompositeCellEdit::CCompositeCellEdit;
};

// A timecode editor, always linked: a unit chosen in one cell carries over to
// the next cell edited.
class CSMPTECellEdit : public CSMPTEEdit, public CCellEdit {
public:
    CSMPTECellEdit(QWidget* parent, const QRect& rectangle) : CSMPTEEdit(true, parent), CCellEdit(this, true)
    {
        setGeometry(rectangle);
    }

    bool PreTranslateMessage(QEvent* event) override
    {
        return (!IsEnding() && CCellEdit::PreTranslateMessage(event)) || CSMPTEEdit::PreTranslateMessage(event);
    }
    // The cell's text read in the current unit.
    void SetText(const Util::String& text) override { CSMPTEEdit::SetText(text); }
    using CWndHelper::OnWndMsg;
    using CCellEdit::OnWndMsg;
};

}  // namespace MFCUtil
