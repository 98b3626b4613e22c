#pragma once

// The picture of one card: its outline, its code, a socket for each connector
// (two for a stereo pair) and a block of three jumper positions with a cap on
// each position whose bit is set. The add-card dialogs show the jumper setting
// they offer with it.

#include <QWidget>

class CCard;
class CCardType;
class QPainter;

class CWndJumpers : public QWidget {
    Q_OBJECT
public:
    explicit CWndJumpers(QWidget* parent = nullptr);
    CWndJumpers(const CCardType* type, int jumpers, QWidget* parent = nullptr);
    CWndJumpers(const CCard& card, QWidget* parent = nullptr);

    void SetCard(const CCardType* type, int jumpers);
    const CCardType* GetCardType() const { return type; }
    int GetJumpers() const { return jumpers; }

    // Draws the card into the client rectangle of the window's size.
    virtual void Draw(QPainter& painter);
    // The blocks at (x, y) with n positions.
    void DrawHorizontalJumpers(QPainter& painter, int x, int y, int n) const;
    void DrawVerticalJumpers(QPainter& painter, int x, int y, int n) const;

    // Which position (from the left or the top) bit i of a block of n sets.
    static int PositionOfBit(const CCardType* type, int bit, int n);

    QSize sizeHint() const override { return {200, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font;
    const CCardType* type = nullptr;
    int jumpers = 0;
};
