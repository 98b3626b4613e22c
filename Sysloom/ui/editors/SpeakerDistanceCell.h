#pragma once

// One loudspeaker on the speaker distances plan: the loudspeaker's box as the
// Products page draws it, without connectors, and under it the position's
// name and the distance. A press starts the plan's drag of the cell; the
// product window's menu and double-click are not offered here.

#include "ui/productspage/WndSpeaker.h"

class CSpeakerDistanceCtrl;

class CSpeakerDistanceCell : public CWndSpeaker {
    Q_OBJECT
public:
    // canvas only lends the product window its drawing; the cell lives on the
    // plan.
    CSpeakerDistanceCell(CSpeaker& speaker, CProductCtrl& canvas, CSpeakerDistanceCtrl& plan);

    QSize CalcSize() override;
    void Draw(QPainter& painter, const QRect& target) override;
    int GetHelpText(const QPoint& point, Util::String& text) override;

    // The two lines under the box: the position's name and the distance.
    Util::String GetCaption() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The face kept drawn holds the caption and the selection frame, so it
    // is drawn again as soon as the distance or the selection changes.
    void WriteFaceState(LooksBytes& state) const override;

private:
    CSpeakerDistanceCtrl& plan;
    QSize bodySize;
};
