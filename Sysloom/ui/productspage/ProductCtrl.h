#pragma once

// The system diagram: one child window per product, the equipment area left of
// a movable divider and the room area right of it, where loudspeakers stand
// around the listening position. The canvas places windows (free places,
// loudspeaker positions, automatic arrangement, proportional resizing), routes
// and draws the connection lines between connector anchors, finds the line
// under a point, keeps the selected line and the highlighted connectors, and
// prints itself as "System Layout".

#include "ui/productspage/DiagramGeometry.h"
#include "uiframework/core/WndHelper.h"
#include "uiframework/printing/Printable.h"

#include <map>
#include <set>
#include <unordered_map>
#include <vector>

class CConnection;
class CProduct;
class CWndProduct;

class CProductCtrl : public MFCUtil::CWndBase, public MFCUtil::CPrintable {
    Q_OBJECT
public:
    // The View toggles.
    enum : int {
        ID_VIEW_COMMS = 32232,
        ID_VIEW_AUDIO_SOURCE = 32237,
        ID_VIEW_SPEAKER = 32238,
        ID_VIEW_VIDEO = 32239,
        ID_VIEW_SOURCE_CONNECTIONS = 32279,
        ID_VIEW_AUTO_ARRANGE = 32275,
    };

    // One window's place as fractions of the equipment area.
    struct WInfo {
        CWndProduct* window = nullptr;
        double left = 0;
        double top = 0;
    };

    explicit CProductCtrl(QWidget* parent = nullptr);
    ~CProductCtrl() override;

    // --- areas ---
    Diagram::Box GetClientBox() const;
    Diagram::Box GetEquipmentRect() const;
    Diagram::Box GetRoomRect() const;
    Diagram::Box GetSofaRect() const;
    Diagram::Box GetSpeakerZoneRect(int position) const;
    int SpeakerPositionFromPoint(QPoint point) const;
    static bool CanInsertSpeakerAt(int position);
    // Whether the controller's model has the position (the zones drawn).
    static bool ControllerAdmitsPosition(int position);
    int GetDivider() const;
    // The number of people on the sofa as set (0 for none); the listening
    // position is at least one seat wide.
    static int& SofaOccupantsSetting();
    int GetSofaOccupants() const;

    // --- windows ---
    CWndProduct* CreateProductWindow(CProduct& product, QPoint point = {-1, -1});
    void DestroyProductWindow(CProduct& product);
    CWndProduct* GetProductWindow(const CProduct* product) const;
    CWndProduct* ProductWindowFromPoint(QPoint point) const;
    QPoint FindFreePlace(CWndProduct& window) const;
    QPoint MoveProductWindow(CWndProduct& window, int x, int y);
    void PlaceSpeakerWindow(CWndProduct& window);
    void PlaceSpeakerWindows();
    void AutoArrange();
    void SaveWindowLayout(std::vector<WInfo>& layout) const;
    void RestoreWindowLayout(const std::vector<WInfo>& layout);
    void RecalcWindowSizes();
    // The windows of the products, in the canvas's child order.
    std::vector<CWndProduct*> GetProductWindows() const;

    // --- view toggles ---
    bool IsShowingCommsConnections() const;
    bool IsShowingAudioSourceConnections() const;
    bool IsShowingVideoConnections() const;
    bool IsShowingSpeakerConnections() const;
    // Runs one of the View toggle commands; false for another id.
    bool OnViewToggle(int id);

    // --- lines ---
    std::vector<QPoint> GetConnectionStubs(const CWndProduct& window, const CConnection& c,
                                           const CConnection& p) const;
    void DrawDiagram(QPainter& painter, const QRect& area);
    bool ConnectionFromPoint(QPoint point, CConnection*& first, CConnection*& second) const;
    bool IsRectOccupied(const QRect& rectangle) const;
    void SelectConnection(CConnection* connection);
    bool IsConnectionSelected(const CConnection* connection) const;
    CConnection* GetSelectedConnection() const { return selected; }
    void SetConnectorHighlight(CConnection* connection, bool on);
    void ClearConnectorHighlights();
    bool IsConnectorHighlighted(const CConnection* connection) const;
    void InvalidateConnection(CWndProduct* window, CConnection& connection);
    void InvalidateWindowConnections(CWndProduct& window);
    // The rubber band of a connector drag: lines from the cursor to each point.
    std::vector<QPoint>& GetDragPoints() { return dragPoints; }
    void SetDragCursor(QPoint point) { dragCursor = point; }

    // --- printing ---
    bool CanPrint() override;
    void BeginPrinting() override;
    void EndPrinting() override;
    void PrepareDC() override;
    void PrintPage() override;
    static bool IsPrintPreview();
    static bool IsMonochromePrinter();

    // The divider drag.
    bool IsDraggingDivider() const { return draggingDivider; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The four View toggles, in the order they are saved while printing.
    enum ToggleIndex : int { kCommsToggle, kSourceToggle, kVideoToggle, kSpeakerToggle, kToggleCount };
    bool& ViewToggle(int index) const { return *toggles[index]; }
    // The window class for the product: Hovan, card holder, loudspeaker or plain.
    CWndProduct* MakeProductWindow(CProduct& product);
    void SaveLayoutIn(const Diagram::Box& equipment, std::vector<WInfo>& layout) const;
    bool IsOverDivider(int x) const;
    void DragDividerTo(int x);
    void InvalidateBox(const Diagram::Box& box);
    void InvalidateSelectedLines();
    // Every product window that still has its product, the loudspeakers too.
    bool IsLineShown(const CConnection& connection) const;
    // The anchors of every shown connector of the visible windows, gathered
    // once for a whole drawing.
    struct Anchor {
        const CWndProduct* window;
        QPoint point;
    };
    using AnchorMap = std::unordered_map<const CConnection*, Anchor>;
    AnchorMap GatherAnchors() const;
    // The line's points, with the anchors taken from the map when one is given.
    std::vector<QPoint> RouteLine(const CWndProduct& window, const CConnection& c, const CConnection& p,
                                  const AnchorMap* anchors) const;
    void DrawLines(QPainter& painter, const QRect& area, bool printing);
    void DrawLeadLabel(QPainter& painter, const QRect& area, const std::vector<QPoint>& points,
                       const CConnection& p);
    void DrawDecorations(QPainter& painter);

    std::map<const CProduct*, CWndProduct*> windows;
    std::set<const CConnection*> highlighted;
    std::vector<QPoint> dragPoints;
    QPoint dragCursor;
    CConnection* selected = nullptr;
    bool draggingDivider = false;
    bool savedToggles[kToggleCount] = {};
    bool* toggles[kToggleCount] = {};
    int nextChildId = 1;
};
