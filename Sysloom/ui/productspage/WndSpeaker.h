#pragma once

// The window of one loudspeaker or subwoofer in the room area: coloured by its
// category, the master loudspeaker marked red, with its own menu (master,
// input connectors, properties, delete) and the delete and properties steps
// that keep the layout consistent.

#include "ui/productspage/WndProduct.h"

class CSpeaker;

class CWndSpeaker : public CWndProduct {
    Q_OBJECT
public:
    enum : int { ID_SET_MASTER = 711 };

    CWndSpeaker(CSpeaker& speaker, CProductCtrl& canvas);

    CSpeaker& GetSpeaker() const;

    void BuildContextMenu(QMenu& menu, int x, int y) override;
    QSize CalcSize() override;
    void Draw(QPainter& painter, const QRect& target) override;
    QColor GetBackColour() const override;
    int GetHelpText(const QPoint& point, Util::String& text) override;
    void OnCommand(int id) override;

    // Whether an input connector can be added to the loudspeaker.
    bool CanAddInput() const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void WriteFaceState(LooksBytes& state) const override;

private:
    void SetAsMaster();
    void Delete();
    void ShowProperties();
};
