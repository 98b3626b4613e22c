/*
 * Hosts the canvas in a scroll area and hands it the keys that reach the pane from elsewhere.
 */
#include "ui/productspage/DiagramScrollArea.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>

CDiagramScrollArea::CDiagramScrollArea(QWidget& canvas, QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("Diagram"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setWidget(&canvas);
    setFocusProxy(&canvas);
}

void CDiagramScrollArea::keyPressEvent(QKeyEvent* event)
{
    QWidget* canvas = widget();
    QWidget* focus = QApplication::focusWidget();
    // A key the canvas ignores is passed up to this pane again; without the forwarding check,
    // sending it back would never end. Ignored here, it goes on to the pane's parent.
    if (forwarding || !canvas || (focus && (focus == canvas || canvas->isAncestorOf(focus)))) {
        event->ignore();
        return;
    }
    const QScopedValueRollback running(forwarding, true);
    QCoreApplication::sendEvent(canvas, event);
}

#include "moc_DiagramScrollArea.cpp"
