#pragma once

// The six in-place item editors, one per kind of value: text, integer with a
// spin button, DAB frequency with a station chooser button, drop-down list of
// an enumeration, check box of a two-choice value in a dialog, and a list of
// check boxes of a list type. ItemEditorFactory.h makes them.

#include "ui/properties/ItemEdit.h"
#include "uiframework/controls/ComboBoxBase.h"
#include "uiframework/controls/MaskedEdit.h"
#include "uiframework/controls/PeerNotify.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPointer>

#include <cstdint>

class CEnumItemType;
class CIntegerItemType;

// Text: each change that the type refuses is undone with a beep (a refused
// text holding "0" has its zeros turned into the letter "O" instead).
class CStringEdit : public CItemEditWindow<MFCUtil::CMaskedEdit> {
public:
    CStringEdit(QWidget* parent, const CItemType* type);
    bool IsValidText(const Util::String& text) override;

protected:
    // A type that takes only some characters names the refused ones and the
    // ones it takes, whether or not they are Latin-1.
    bool ExplainRefusal(const QString& refused) override;
};

// A line edit with a companion control in a strip at its right; the strip is
// as wide as a scroll-bar arrow and follows the edit wherever it is placed.
class CPeeredItemEdit : public CItemEditWindow<MFCUtil::CMaskedEdit> {
public:
    CPeeredItemEdit(QWidget* parent, const CItemType* type);
    ~CPeeredItemEdit() override;
    // Any keystroke is taken; the text is checked when the edit ends.
    bool IsValidText(const Util::String& text) override;
    // The edit's rectangle for a cell: the cell less the strip.
    static QRect EditPart(const QRect& cell, const QWidget& parent);

protected:
    void AttachPeer(QWidget* peer);
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void PlacePeer();
};

// An integer with a spin button; the spin steps the text, never the item.
class CIntegerEdit : public CPeeredItemEdit {
public:
    CIntegerEdit(QWidget* parent, const CItemType* type);

    // The text becomes the type's text of the value.
    virtual void SetValue(int32_t value);
    // One click of the spin: up for a positive delta.
    void Spin(int delta);
    MFCUtil::CSpinButtonCtrl* GetSpin() const { return spin; }

    bool OnWndMsg(unsigned message, MFCUtil::WPARAM wParam, MFCUtil::LPARAM lParam,
                  MFCUtil::LRESULT* result) override;
    using CPeeredItemEdit::OnWndMsg;

private:
    const CIntegerItemType* IntegerType() const;

    QPointer<MFCUtil::CPeerNotify<MFCUtil::CSpinButtonCtrl, MFCUtil::UDN_DELTAPOS>> spin;
};

// A DAB frequency with a "..." button that opens the DAB station chooser.
class CDABFrequencyEdit : public CPeeredItemEdit {
public:
    CDABFrequencyEdit(QWidget* parent, const CItemType* type);

    QPushButton* GetButton() const { return button; }
    // The button's work: the chooser, then the chosen frequency ends the edit.
    void ChooseStation();

    bool OnWndMsg(unsigned message, MFCUtil::WPARAM wParam, MFCUtil::LPARAM lParam,
                  MFCUtil::LRESULT* result) override;
    using CPeeredItemEdit::OnWndMsg;

private:
    QPointer<MFCUtil::CPeerNotify<QPushButton, MFCUtil::BN_CLICKED>> button;
};

// A drop-down list of an enumeration's current choices, each with its value.
class CComboEdit : public CItemEditWindow<MFCUtil::CComboBoxBase> {
public:
    CComboEdit(QWidget* parent, const CItemType* type);
    // Selects the choice of exactly that name; none when none has it.
    void SetText(const Util::String& text) override;
    // The selected choice's value; -1 when none is selected.
    intptr_t GetComboSelectionData() const;

protected:
    // The open list closes on the Enter key's shortcut check, before the key
    // itself arrives: that key only closed the list.
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool TakeListClosingKey() override;

private:
    bool listClosedByEnter = false;
};

// A check box of a two-choice value: unchecked is the first choice, checked
// the second.
class CCheckBoxEdit : public CItemEditWindow<MFCUtil::CWndMixin<QCheckBox>> {
public:
    CCheckBoxEdit(QWidget* parent, const CItemType* type);
    void SetText(const Util::String& text) override;
    // The name of the choice of the check state.
    virtual Util::String GetText() const override;

    bool OnWndMsg(unsigned message, MFCUtil::WPARAM wParam, MFCUtil::LPARAM lParam,
                  MFCUtil::LRESULT* result) override;
    using CItemEdit::OnWndMsg;
};

// A list of check boxes, one per choice. It reads a value as the names it
// holds, each followed by "," or the end of the text, and gives back the
// checked names joined by "," in choice order.
class CListEdit : public CItemEditWindow<MFCUtil::CWndMixin<QListWidget>> {
public:
    CListEdit(QWidget* parent, const CItemType* type);
    void SetText(const Util::String& text) override;
    Util::String GetText() const override;
    QSize sizeHint() const override;

    bool OnWndMsg(unsigned message, MFCUtil::WPARAM wParam, MFCUtil::LPARAM lParam,
                  MFCUtil::LRESULT* result) override;
    using CItemEdit::OnWndMsg;
};

// Answers WM_GETTEXTLENGTH and WM_GETTEXT with the text, as an edit does.
bool AnswerTextMessage(const Util::String& text, unsigned message, MFCUtil::WPARAM wParam,
                       MFCUtil::LPARAM lParam, MFCUtil::LRESULT* result);
