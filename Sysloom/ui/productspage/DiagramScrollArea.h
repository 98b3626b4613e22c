#pragma once

// The diagram's pane: the canvas fills it whenever the canvas's least size
// fits, and scrolls where the pane is smaller than that, so every product
// window can be seen whole. Keys stay the canvas's: the pane itself neither
// takes the focus nor scrolls by key.

#include <QScrollArea>

class CDiagramScrollArea : public QScrollArea {
    Q_OBJECT
public:
    CDiagramScrollArea(QWidget& canvas, QWidget* parent);

protected:
    // A key given to the pane (the splitter hands it its keys) goes to the
    // canvas; one that comes up from the canvas goes on up.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool forwarding = false;
};
