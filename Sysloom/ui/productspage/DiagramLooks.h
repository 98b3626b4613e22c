#pragma once

// What the screen shows of the diagram, kept as what it is drawn from: the
// canvas's own marks and settings, each window's place, connectors and face,
// and the peers of each shown connector. Taken before a change and compared
// with the diagram after it, it repaints only what looks different: the
// automatic wiring after an open takes links away and makes them again, mostly
// as they were.

#include <QByteArray>

#include <utility>
#include <vector>

class CConnection;
class CProductCtrl;
class CWndProduct;

class DiagramLooks {
public:
    explicit DiagramLooks(const CProductCtrl& canvas);

    // Asks the canvas to repaint what looks different now: each window whose
    // face changed and each line made or taken away, or the whole canvas when
    // anything moved, came or went.
    void RepaintChanges(CProductCtrl& canvas) const;

private:
    struct Link {
        const CConnection* connector;
        std::vector<const CConnection*> peers;
        bool operator==(const Link&) const = default;
    };
    struct Window {
        CWndProduct* window;
        // Its place, size and shown connectors with their anchors: the lines'
        // ends.
        QByteArray layout;
        QByteArray face;
        std::vector<Link> links;
    };

    QByteArray canvasLooks;
    std::vector<Window> windows;
};
