#pragma once

// The soft keys as the product's display draws them: pale pixel-font captions
// on black keys, the two halves of an adjustment pair joined into one wide
// key. CWndSoftButtons shows one function of the soft-key table (or none);
// CAvailableButton is a function offered in the soft-keys page's left pane,
// CButtonCell one cell of its key grid. Pressing a key starts a drag through
// the main window; the windows never touch the product's items.

#include "catalogues/ButtonInfo.h"
#include "uiframework/core/WndHelper.h"

#include <QColor>

#include <functional>

class CButtonCtrl;

// What a function of the soft-key table is, by its kind bits; false for none.
inline bool IsLeftPairHalf(const CButtonInfo* function)
{
    return function && (function->GetKind() & 0x10);
}
inline bool IsRightPairHalf(const CButtonInfo* function)
{
    return function && (function->GetKind() & 0x20);
}
inline bool IsPairHalf(const CButtonInfo* function)
{
    return IsLeftPairHalf(function) || IsRightPairHalf(function);
}
inline bool IsDraggableFunction(const CButtonInfo* function)
{
    return function && (function->GetKind() & 0x80);
}
inline bool IsSourceFunction(const CButtonInfo* function)
{
    return function && function->GetSource() < 12;
}

class CWndSoftButtons : public MFCUtil::CWndBase {
    Q_OBJECT
public:
    // The colours of every soft key: pale cyan ink on black.
    static constexpr QRgb kTextColour = 0xCCFFFF;
    static constexpr QRgb kBackgroundColour = 0x000000;
    // The disabled key's fill and ink.
    static constexpr QRgb kDisabledFill = 0x808080;
    static constexpr QRgb kDisabledText = 0xC0C0C0;

    CWndSoftButtons(QRgb textColour, QRgb backgroundColour, QWidget* parent = nullptr);

    // Shows another function; a pair half takes its partner into the partner
    // window, and replacing a pair half empties the old other half.
    void SetKey(const CButtonInfo* key);
    const CButtonInfo* GetKey() const { return key; }
    // The window of the other half of a pair (the sibling with the control id
    // one higher for a left half, one lower for a right half); null otherwise.
    virtual CWndSoftButtons* GetPartnerWindow() const;
    CWndSoftButtons* GetPartnerWindowFor(const CButtonInfo* function) const;

    int GetHelpText(const QPoint& point, Util::String& text) override;
    // What a reader hears of the key: its caption (a pair half's with its
    // partner's, and which half), "blank" when it shows none.
    virtual QString GetSpokenName() const;
    // The key's function shown anew: its cursor, its picture and, for a
    // reader, its name.
    void KeyShown();

    // Draws the key into the painter over the rectangle, as painting does.
    static void DrawKey(QPainter& painter, const QRect& rectangle, const CButtonInfo* key, bool enabled,
                        QRgb textColour, QRgb backgroundColour);
    // The scale of the glyphs of a font in a caption rectangle: the smaller of
    // height / 8 and width / the caption area's width, at most 4.
    static int GetScale(const QSize& caption, int glyphWidth);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The cursor over the key: the hand over an enabled draggable key.
    virtual bool WantsHandCursor() const;
    void UpdateCursor();
    // Starts the main window's drag of the key: this window as the source,
    // the parent as the owner.
    virtual void BeginDrag();

    QRgb textColour;
    QRgb backgroundColour;
    const CButtonInfo* key = nullptr;
};

// A function offered in the available-keys pane; its drags go to the grid.
class CAvailableButton : public CWndSoftButtons {
    Q_OBJECT
public:
    CAvailableButton(CButtonCtrl* grid, QWidget* parent);

    int GetHelpText(const QPoint& point, Util::String& text) override;
    // The window a drag or a choice by keys takes the function from: a pair
    // always travels as its left half.
    CWndSoftButtons* GetSourceWindow();
    // Whether the grid's cells take this function from the keys.
    bool IsChosen();

protected:
    void BeginDrag() override;
    bool WantsHandCursor() const override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Space or Enter chooses the function for the grid's cells.
    void keyPressEvent(QKeyEvent* event) override;

private:
    CButtonCtrl* grid;
};

// One cell of the key grid; its control id is 2074 + 5 * row + column.
class CButtonCell : public CWndSoftButtons {
    Q_OBJECT
public:
    enum : int { FIRST_ID = 2074, ID_REMOVE = 1, ID_RENAME = 2, IDB_REMOVE = 20053 };

    CButtonCell(CButtonCtrl* grid, QWidget* parent, int row, int column);

    int GetRow() const;
    int GetColumn() const;
    int GetHelpText(const QPoint& point, Util::String& text) override;

    // Shifts the row's keys one place right from this cell (the key pushed
    // past the first free cell, or past the end, is lost) and empties this one.
    void InsertGap();
    // Inserts gaps until count free cells follow from this one.
    void MakeRoom(int count);
    // Takes the cell's function away, both halves of a pair; false when it
    // has none the user may remove.
    bool Remove();
    // "Set 1, Button2: Vol+", "... empty".
    QString GetSpokenName() const override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Space or Enter puts the chosen function here (with Ctrl, inserted),
    // Delete takes the cell's away, the arrows move to the next cell.
    void keyPressEvent(QKeyEvent* event) override;

private:
    CButtonCell* Sibling(int column) const;

    CButtonCtrl* grid;
};

// Opens the legend dialog of a system source; true when the user changed the
// legend. Registered by the application; without it renaming does nothing.
using SourceRenamer = std::function<bool(QWidget* parent, int source)>;
void SetSourceRenamer(SourceRenamer renamer);
// Renames the source through the registered dialog and, after OK, gives the
// source's row of the function table the new legend.
bool RenameSource(QWidget* parent, int source);
