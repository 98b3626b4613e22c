#pragma once

// The system diagram: one child window per product, the equipment area left of
// a movable divider and the room area right of it, where loudspeakers stand
// around the listening position. The canvas places windows (free places,
// loudspeaker positions, automatic arrangement, proportional resizing), routes
// and draws the connection lines between connector anchors, finds the line
// under a point, keeps the selected line and the highlighted connectors, and
// prints itself as "System Layout".

#include "model/products/ProductWatch.h"
#include "ui/productspage/DiagramGeometry.h"
#include "ui/productspage/PlacedBoxes.h"
#include "uiframework/core/WndHelper.h"
#include "uiframework/printing/Printable.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

class CConnection;
class CDropObject;
class CProduct;
class CResourceBar;
class CWndProduct;
class DiagramLooks;
class LooksBytes;
class QMenu;
class QRegion;
struct InsertedSource;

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

    // One window's place as fractions of the equipment area; given, the
    // place a file gave it and where it still stands, taken back to pixels
    // by the rule it was read with.
    struct WInfo {
        CWndProduct* window = nullptr;
        double left = 0;
        double top = 0;
        bool given = false;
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
    // Asks for the whole canvas and its windows to be drawn again; until they
    // are, asking for a line or a window's links to be drawn again does nothing.
    void RepaintWhole();
    // While held, the windows made or placed wait for their places, and the
    // loudspeakers' windows for theirs; released, they all take them in one pass.
    void HoldWindowPlaces(bool held);
    // Shows or hides the window; one shown while the places are held shows
    // once they are released, where it then stands.
    void ShowProductWindow(CWndProduct& window, bool shown);
    // While held, what the diagram shows is not repainted as it changes;
    // released, exactly what looks different from when the hold began is. A
    // canvas not shown, or asked to repaint whole, repaints as it is asked.
    void HoldRepaints(bool held);
    bool HoldsRepaints() const { return heldLooks != nullptr; }
    // Whether a repaint of the whole canvas, its windows with it, is due.
    bool RepaintsWhole() const { return wholeRepaintPending; }
    // Sizes the window to its texts; while the repaints are held, once they
    // are released (a link taken away and made again leaves it as it was), and
    // while the places are held, once they are (a document's every link
    // refreshes the windows at its ends).
    void RecalcWindowSize(CWndProduct& window);
    // Everything the canvas draws from besides its windows, as bytes.
    void WriteLooks(LooksBytes& looks) const;
    void DestroyProductWindow(CProduct& product);
    CWndProduct* GetProductWindow(const CProduct* product) const;
    CWndProduct* ProductWindowFromPoint(QPoint point) const;
    // A window that grew from oldSize moves the windows it now covers, and
    // did not before, to free places.
    void MakeRoomAround(CWndProduct& grown, QSize oldSize);
    // The canvas's least size shows each window whole where its place puts
    // it (a place far down counts as halfway), with the margins a free place
    // keeps: a pane smaller than that scrolls the canvas. A change to the
    // windows marks it due and asks the pane once; it is worked out when the
    // pane next asks for it, so a batch of changes (a document's windows made
    // or taken away, a drag) walks the windows once.
    void FitMinimumToWindowsLater();
    QSize minimumSizeHint() const override;
    // How often the least size was worked out from the windows.
    int GetFitCount() const { return fitCount; }
    QPoint MoveProductWindow(CWndProduct& window, int x, int y);
    void PlaceSpeakerWindow(CWndProduct& window);
    void PlaceSpeakerWindows();
    void AutoArrange();
    void SaveWindowLayout(std::vector<WInfo>& layout) const;
    void RestoreWindowLayout(const std::vector<WInfo>& layout);
    // A window's place as fractions of the equipment area. Until the canvas's
    // window is shown and gives it a size, a place given is kept as given (and
    // a window made then waits for a free place); both are taken when the
    // canvas is shown with its size.
    void PlaceProductWindow(CWndProduct& window, const Diagram::Fractions& place);
    // A window dropped at the point: centred on it as far as the equipment
    // area allows, on whole percentages of the area, so that the file keeps
    // its place to the pixel.
    void PlaceCentredOn(CWndProduct& window, QPoint point);
    bool GetProductWindowPlace(const CWndProduct& window, Diagram::Fractions& place) const;
    bool HasSize() const;
    void RecalcWindowSizes();
    // The windows of the products, in the canvas's child order.
    std::vector<CWndProduct*> GetProductWindows() const;
    // Whether a shown window above it on the canvas covers all of the window:
    // a product window paints every pixel of its own, so nothing of the one
    // beneath shows (windows that found no free place pile up in one).
    bool IsCoveredByWindowAbove(const CWndProduct& window) const;

    // --- view toggles ---
    bool IsShowingCommsConnections() const;
    bool IsShowingAudioSourceConnections() const;
    bool IsShowingVideoConnections() const;
    bool IsShowingSpeakerConnections() const;
    // Runs one of the View toggle commands; false for another id.
    bool OnViewToggle(int id);
    // Shows or hides one kind of line without arranging the diagram: the
    // program's own switch keeps every window where it stands.
    void SetViewToggle(int id, bool on);

    // --- lines ---
    std::vector<QPoint> GetConnectionStubs(const CWndProduct& window, const CConnection& c,
                                           const CConnection& p) const;
    // Draws the lines and the room's marks; given the exposed part, only the
    // lines that reach it.
    void DrawDiagram(QPainter& painter, const QRect& area, const QRegion* exposed = nullptr);
    // Draws the comms lines over the window, in its coordinates. A comms
    // connector sits on its window's right edge wherever its peer stands, so
    // its line often crosses a window (the controller's above all) and would
    // vanish behind it.
    void DrawLinesOver(QPainter& painter, const CWndProduct& window);
    bool ConnectionFromPoint(QPoint point, CConnection*& first, CConnection*& second) const;
    bool IsRectOccupied(const QRect& rectangle) const;
    void SelectConnection(CConnection* connection);
    bool IsConnectionSelected(const CConnection* connection) const;
    // The selected line's connector; none once it went (its product, or the
    // card that brought it).
    CConnection* GetSelectedConnection() const { return selectedWatch.IsGone() ? nullptr : selected; }
    void SetConnectorHighlight(CConnection* connection, bool on);
    void ClearConnectorHighlights();
    bool IsConnectorHighlighted(const CConnection* connection) const;
    void InvalidateConnection(CWndProduct* window, CConnection& connection);
    void InvalidateWindowConnections(CWndProduct& window);
    // The line from the window's connector to the peer, where it runs now.
    void InvalidateLine(const CWndProduct& window, const CConnection& c, const CConnection& p);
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

    // --- mouse, menus and the main window's drag (ProductCtrlMouse.cpp,
    // ProductCtrlDrop.cpp) ---
    enum : int {
        ID_SOFA_ADD = 32426,
        ID_SOFA_REMOVE = 32427,
        ID_INSERT_CONTROLLER = 32260,
        ID_INSERT_SPEAKER = 457,
        ID_INSERT_ORVANE_SOURCE = 32231,
        ID_INSERT_OTHER_SOURCE = 458,
        ID_INSERT_AMPLIFIER = 32292,
        ID_INSERT_OTHER_PRODUCT = 32291,
        ID_INSERT_PHANTOM = 32219,
        ID_CONNECTIONS_SOURCE = 32237,
        ID_CONNECTIONS_SPEAKER = 32238,
        ID_CONNECTIONS_COMMS = 32232,
        ID_PAGE_QUERY = 0x8000 + 25,
    };
    // What a drop would do, as the main window's drag takes it: 0 refused
    // (nothing is dropped), else one plus the application's cursor index.
    enum : int { DRAG_REFUSED = 0, DRAG_ALLOWED = 1, DRAG_DISCONNECT = 3, DRAG_ADD_CARD = 4 };

    // The resource bar whose palettes the Insert commands show.
    void SetResourceBar(CResourceBar* bar) { resourceBar = bar; }
    bool OnWndMsg(unsigned message, MFCUtil::WPARAM wParam, MFCUtil::LPARAM lParam,
                  MFCUtil::LRESULT* result) override;
    // The answer for a dragged object at a client point, with the refusal's
    // text; the tooltip shows it.
    int OnDragOverMessage(const CDropObject* object, QPoint point);
    int OnDragOverObject(const CDropObject* object, QPoint point, Util::String* text);
    int OnDragOver(CConnection& dragged, QPoint point, Util::String* text);
    void OnDrop(const CDropObject* object, QPoint point);
    void DropConnection(CConnection& dragged, QPoint point);
    void OnDragEnd();
    // The status bar's text while the front loudspeakers are missing: 1 (the
    // warning icon) when set, else 0.
    int OnPageQuery(Util::String& text) const;
    const Util::String& GetLastDragText() const { return lastTooltip; }
    int GetHelpText(const QPoint& point, Util::String& text) override;
    // The context menu at a client point; r and s receive the line's ends.
    void BuildContextMenu(QMenu& menu, QPoint point, CConnection*& r, CConnection*& s);
    void OnContextCommand(int command, QPoint point, CConnection* r, CConnection* s);
    // The product window that has the diagram's keyboard focus (null: none):
    // the arrow keys move it to the nearest window that way; Shift+F10 and
    // the Menu key open its menu, or the diagram's own without one.
    CWndProduct* GetKeyboardWindow() const { return keyboardWindow; }
    void SetKeyboardWindow(CWndProduct* window);
    // The Insert commands and whether each is enabled.
    void OnInsertController();
    void OnInsertSpeaker(int position = 10);
    void OnInsertOrvaneSource();
    void OnInsertOtherSource();
    void OnInsertAmplifier();
    void OnInsertOtherProduct();
    void OnInsertPhantom();
    static bool CanInsertCommand(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void SetWindowShown(CWndProduct& window, bool shown);
    // The window an arrow key moves the keyboard window to: of the windows
    // that lie that way, one in line with it before any off to the side,
    // then the nearest; without a keyboard window the top left one.
    CWndProduct* NextWindowToward(int key) const;
    static constexpr unsigned kPageQuery = ID_PAGE_QUERY;
    // The re-plug test: whether the dragged connector's former peers would
    // link to the target connector; the system stays as it was.
    bool TrialReplug(CConnection& dragged, CConnection& target);
    void AddCardAndConnect(CProduct& target, CConnection& dragged);
    // Inserts the product of an insert-source dialog's choice.
    void InsertChosenSource(const InsertedSource& choice, bool generic);

    // The four View toggles, in the order they are saved while printing.
    enum ToggleIndex : int { kCommsToggle, kSourceToggle, kVideoToggle, kSpeakerToggle, kToggleCount };
    bool& ViewToggle(int index) const { return *toggles[index]; }
    // The window class for the product: Hovan, card holder, loudspeaker or plain.
    CWndProduct* MakeProductWindow(CProduct& product);
    void SaveLayoutIn(const Diagram::Box& equipment, std::vector<WInfo>& layout) const;
    // The windows a free place stands clear of (every product's but the
    // loudspeakers' and the hidden ones of parts of other units), in the
    // products' order, and their boxes.
    std::vector<CWndProduct*> GetPlacedWindows() const;
    static Diagram::PlacedBoxes BoxesOf(const std::vector<CWndProduct*>& placed);
    // Moves the window by `move` to its free place among the placed windows'
    // boxes, on whole percentages of the equipment area where one beside it
    // is free too; its own box, if it is one of them, follows it.
    void MoveToFreePlace(CWndProduct& window, const std::vector<CWndProduct*>& placed, Diagram::PlacedBoxes& boxes,
                         const std::function<void(QPoint)>& move);
    bool IsOverDivider(int x) const;
    void DragDividerTo(int x);
    void InvalidateBox(const Diagram::Box& box);
    void InvalidateSelectedLines();
    // Every product window that still has its product, the loudspeakers too.
    bool IsLineShown(const CConnection& connection) const;
    // The anchors of the shown connectors, gathered a window at a time during
    // one drawing, each window once.
    struct Anchor {
        const CWndProduct* window;
        QPoint point;
    };
    using AnchorMap = std::unordered_map<const CConnection*, Anchor>;
    struct AnchorsOfWindows {
        AnchorMap anchors;
        std::set<const CWndProduct*> gathered;
        const AnchorMap& With(const CWndProduct* window);
    };
    // The line's points, with the anchors taken from the map when one is given.
    std::vector<QPoint> RouteLine(const CWndProduct& window, const CConnection& c, const CConnection& p,
                                  const AnchorMap* anchors) const;
    // With commsOnly, only the lines in the comms colour; given the exposed
    // part, only the lines that reach it.
    void DrawLines(QPainter& painter, const QRect& area, bool printing, const QRegion* exposed,
                   bool commsOnly = false);
    void DrawLeadLabel(QPainter& painter, const QRect& area, const std::vector<QPoint>& points,
                       const CConnection& p);
    void DrawDecorations(QPainter& painter);

    std::unordered_map<const CProduct*, CWndProduct*> windows;
    QSize WindowsNeed() const;
    mutable QSize windowsNeed{0, 0};
    mutable bool fitDue = false;
    mutable int fitCount = 0;
    // A repaint of the whole canvas, its windows too, has been asked for and
    // not yet drawn: it covers whatever a single line or window would ask.
    bool wholeRepaintPending = false;
    // The diagram's looks when its repaints were held.
    std::unique_ptr<const DiagramLooks> heldLooks;
    std::set<const CWndProduct*> sizesHeld;
    // Windows placed before the canvas had a size or while places were held:
    // the place they were given, or none when they wait for a free place.
    std::map<const CWndProduct*, std::optional<Diagram::Fractions>> waitingPlaces;
    bool placesHeld = false;
    // A place given as fractions (a file's) and the pixel it gave the window.
    // While the window stands there it follows each resize from the fractions
    // by the same rule, and its place is the one given: read, it is saved as
    // it was read. Moved by anything else, the window's pixels are its place.
    struct GivenPlace {
        Diagram::Fractions fractions;
        QPoint at;
    };
    std::map<const CWndProduct*, GivenPlace> givenPlaces;
    // Puts the window at the given place in the equipment area as it is now.
    void MoveToGivenPlace(CWndProduct& window, const Diagram::Fractions& place);
    const GivenPlace* StandsAtGivenPlace(const CWndProduct& window) const;
    // Windows shown while the places were held: a hidden window moves without
    // Qt working out what its move uncovers.
    std::set<const CWndProduct*> shownOncePlaced;
    void SettleWaitingPlaces();
    void PlaceWaitingWindows();
    // The view toggles' redraw after a change; the user's switch arranges too.
    void ViewTogglesChanged(int id, bool switchedOn, bool arrange);
    std::set<const CConnection*> highlighted;
    std::vector<QPoint> dragPoints;
    QPoint dragCursor;
    CConnection* selected = nullptr;
    CConnectorWatch selectedWatch{nullptr};
    bool draggingDivider = false;
    CWndProduct* movingWindow = nullptr;
    CWndProduct* keyboardWindow = nullptr;
    QPoint lastMousePoint;
    Util::String lastTooltip;
    CResourceBar* resourceBar = nullptr;
    bool savedToggles[kToggleCount] = {};
    // Where the windows stood when a print job began; they stand there again
    // when it ends, as the document keeps their places.
    std::vector<std::pair<CWndProduct*, QPoint>> printPlaces;
    bool* toggles[kToggleCount] = {};
};
