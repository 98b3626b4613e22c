#pragma once

// The room seen from above, as the bass management page shows it: the
// listener in the middle, every registered loudspeaker and subwoofer as a box
// at its place, sized by whether it is large or small in the speaker layout
// and filled by whether it takes part, and, on request, red arrows from each
// loudspeaker whose bass goes elsewhere to the one that plays it.

#include "uiframework/core/WndHelper.h"

#include <QRect>

#include <array>
#include <vector>

class CSpeaker;

class CWndBassFlow : public MFCUtil::CWndBase {
    Q_OBJECT
public:
    enum : int { NO_LAYOUT = 3 };
    // The arrows shown.
    enum Mode : int { NO_ARROWS = 0, TWO_CHANNEL = 1, MULTICHANNEL = 2 };

    struct Arrow {
        QPoint from;
        QPoint to;
        bool operator==(const Arrow&) const = default;
    };

    explicit CWndBassFlow(QWidget* parent = nullptr);

    int layout = NO_LAYOUT;
    int mode = NO_ARROWS;

    // The box of the loudspeaker at the position (main or subwoofer) in the
    // last painting; empty when none was drawn there.
    QRect GetBox(int position, bool subwoofer) const;
    // Works out the boxes and the arrows for the window's size, as painting does.
    std::vector<Arrow> Layout();

    int GetHelpText(const QPoint& point, Util::String& text) override;
    QSize sizeHint() const override { return {160, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Place {
        CSpeaker* speaker = nullptr;
        QRect box;
        QPoint anchor;
        bool filled = false;
    };
    Place& At(int position, bool subwoofer) { return places[subwoofer ? 1 : 0][static_cast<std::size_t>(position)]; }
    QPoint AnchorOf(const CSpeaker* speaker);

    std::array<std::array<Place, 10>, 2> places;
};

// Draws the listener seen from above into a 32 x 32 square at the corner.
void DrawListener(QPainter& painter, QPoint corner);
