/*
 * Records what the diagram is drawn from and later compares that record with a fresh one to choose
 * the smallest repaint. The constructor does all the recording, and RepaintChanges runs it again
 * on the canvas as it stands. Different marks, windows or layouts repaint the whole canvas;
 * otherwise single windows and lines are invalidated. Calls go through the window pointers of the
 * fresh record, while the old ones are only compared.
 */
#include "ui/productspage/DiagramLooks.h"

#include "model/system/Connection.h"
#include "ui/productspage/LooksBytes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/WndProduct.h"

#include <algorithm>
#include <unordered_set>

DiagramLooks::DiagramLooks(const CProductCtrl& canvas)
{
    LooksBytes own(canvasLooks);
    canvas.WriteLooks(own);
    for (CWndProduct* window : canvas.GetProductWindows()) {
        Window looks{window, {}, window->FaceState(), {}};
        LooksBytes layout(looks.layout);
        layout << window->geometry() << window->isHidden();
        for (const CWndProduct::Row& row : window->GetShownRows()) {
            // The connector goes in by its address, so another connector at the same anchor counts
            // as a changed layout.
            layout << quintptr(row.connection) << row.anchor;
            const CConnections& peers = row.connection->GetConnections();
            looks.links.push_back({row.connection, {peers.begin(), peers.end()}});
        }
        windows.push_back(std::move(looks));
    }
}

void DiagramLooks::RepaintChanges(CProductCtrl& canvas) const
{
    const DiagramLooks now(canvas);
    const bool samePlaces = now.canvasLooks == canvasLooks &&
                            std::equal(windows.begin(), windows.end(), now.windows.begin(), now.windows.end(),
                                       [](const Window& was, const Window& is) {
                                           return was.window == is.window && was.layout == is.layout;
                                       });
    const bool sameLinks = std::equal(windows.begin(), windows.end(), now.windows.begin(), now.windows.end(),
                                      [](const Window& was, const Window& is) { return was.links == is.links; });
    // A selected line marks the lines of its peers' peers too.
    if (!samePlaces || (!sameLinks && canvas.GetSelectedConnection())) {
        canvas.RepaintWhole();
        return;
    }
    // Every connector stands where it stood, so a line made or taken away runs
    // where its ends stand now; one to a connector not shown was not drawn.
    std::unordered_set<const CConnection*> shown;
    for (const Window& is : now.windows)
        for (const Link& link : is.links)
            shown.insert(link.connector);
    // Equal layouts mean the same windows with the same rows in the same order, so i and j name
    // the same window and connector in both records.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Window& was = windows[i];
        const Window& is = now.windows[i];
        if (was.face != is.face)
            is.window->update();
        for (std::size_t j = 0; j < is.links.size(); ++j) {
            if (was.links[j] == is.links[j])
                continue;
            // Old peers {A, B} against new {A, C} invalidate the lines to A, B and C: B's to wipe
            // it, C's to draw it. The look-up in shown comes before the peer is dereferenced, so
            // an old peer that is gone is not touched.
            for (const std::vector<const CConnection*>* peers : {&was.links[j].peers, &is.links[j].peers})
                for (const CConnection* peer : *peers)
                    if (shown.count(peer))
                        canvas.InvalidateLine(*is.window, *is.links[j].connector, *peer);
        }
    }
}
