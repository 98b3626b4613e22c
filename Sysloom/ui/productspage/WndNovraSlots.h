#pragma once

// The card slots of a chassis with the fitted cards in them, numbered along the
// bottom: the graphic view of the cards page. Cards are added, removed and
// opened from its menu or by a double click. From the keyboard the arrow keys
// choose a card (Home and End the first and the last) and the Menu key or
// Shift+F10 opens the menu for it.

#include "uiframework/core/WndHelper.h"

#include <QRect>

#include <functional>
#include <vector>

class CCard;
class CCardInsertable;
class QPainter;

class CWndNovraSlots : public MFCUtil::CWndBase {
    Q_OBJECT
public:
    enum : int { ID_ADD = 1, ID_REMOVE = 2, ID_PROPERTIES = 3, ID_DETAILS = 4, ID_GRAPHIC = 5 };

    CWndNovraSlots(CCardInsertable& container, int slotCount, QWidget* parent = nullptr);

    // The card drawn at the point: a lower-half card before a wider one.
    CCard* CardFromPoint(QPoint point) const;
    int GetHelpText(const QPoint& point, Util::String& text) override;
    // Runs a command of the slot menu for the card (null: none).
    void OnCommand(int id, CCard* card);
    void Draw(QPainter& painter);
    // What the picture shows, in words: each slot by its number with the card
    // in it, "Slot 1: PSU, slot 2: empty, ...".
    QString DescribeSlots() const;
    // The card the keys chose, "Slot 5: PSU"; empty with no card.
    QString DescribeKeyboardCard() const;
    // The card the keys chose (the first one until they chose another);
    // null when no card is fitted.
    CCard* GetKeyboardCard() const;

    // The owning page: back to its list view, and told after every change.
    std::function<void()> onShowList;
    std::function<void()> onChanged;

    QSize sizeHint() const override { return {560, 220}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool IsLowerHalf(const CCard* card) const;
    // The slots at which a card is recorded, lowest first: the arrow keys'
    // steps.
    std::vector<int> CardSlots() const;
    // The slot of the card the keys chose; -1 with no card.
    int KeyboardSlot() const;
    void ChooseSlot(int slot);
    // The first of the slots the card kept at the slot fills; the slot itself
    // when it holds none.
    int FirstSlotOf(int slot) const;
    // "slots 1-3: AI61", "slot 4: empty".
    QString SlotLine(int slot) const;
    void ShowMenu(QPoint client, CCard* card);
    void DrawVerticalText(QPainter& painter, const QString& text, const QRect& area) const;

    CCardInsertable& container;
    int slotCount;
    std::vector<QRect> hitRects;
    int keyboardSlot = -1;
};
