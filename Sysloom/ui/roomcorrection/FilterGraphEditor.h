#pragma once

// The graphical view of the edit-filters dialog: the filters of the dialog's
// channel (or of all channels) on a frequency and gain graph, each a handle
// the user drags (centre line: frequency; left or right edge: bandwidth;
// bottom: gain), steps with the keys, adds or deletes from a context menu and
// reads in a tip; for one channel the filters' combined response as a curve.
// Every change goes into the filter and through the dialog's number fields.

#include "ui/roomcorrection/FilterGraph.h"
#include "uiframework/core/WndHelper.h"

#include <functional>
#include <vector>

namespace Tulme {

class CBiquad;
class CEditFiltersDialog;
class CProfile;

class CDialogTabEditGrphGraph : public MFCUtil::CWndBase {
    Q_OBJECT
public:
    enum : int { IDC_EDITOR = 3317, ID_NEW = 3181, ID_DELETE = 3184 };
    // The response is drawn for at most this many columns.
    static constexpr int maxResponsePoints = 5999;

    explicit CDialogTabEditGrphGraph(CEditFiltersDialog* dialog, QWidget* parent = nullptr);

    // Recomputes the filters' response and repaints at once.
    void UpdateResponse();
    // The measurement's sample rate (Hz) the response is computed at: by
    // default that of the document's measurement card divided by 16; 0 when
    // there is none, and then no curve is drawn.
    static void SetRateSource(std::function<double()> source);
    static double ResponseRate();

    CFilterGraph Geometry() const { return CFilterGraph(size()); }
    // The filters shown, in list order.
    std::vector<CBiquad*> ShownFilters() const;
    // Shown filters by centre frequency.
    std::vector<CBiquad*> GetSortedFilters() const;
    bool HasResponse() const { return responseValid; }
    const std::vector<double>& GetResponse() const { return response; }
    int GetDragMode() const { return dragMode; }

    int GetHelpText(const QPoint& point, Util::String& text) override;
    bool PreTranslateMessage(QEvent* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void UpdateCursor(const QPoint& point);
    bool OnKey(int key, Qt::KeyboardModifiers modifiers);
    void SelectNeighbour(bool backwards);

    CEditFiltersDialog* dialog;
    std::vector<double> response;
    bool responseValid = false;
    int dragMode = CFilterGraph::Nothing;
    QPoint pressPoint;
};

}  // namespace Tulme
