#pragma once

// One product on the system diagram: a title box with the product's
// description over one row per shown connector, inputs along the left edge and
// every other connector along the right. It sizes itself from its texts, draws
// itself on screen and on paper through one routine, gives the canvas the
// anchor of each connector, answers hover help and carries the product's menu.
// Loudspeakers and card-holding products have windows derived from this one.

#include "ui/productspage/CachedFace.h"
#include "uiframework/core/WndHelper.h"

#include <QColor>
#include <QFont>
#include <QSize>
#include <QStringList>

#include <vector>

class CConnection;
class CProduct;
class CProductCtrl;
class LooksBytes;
class QMenu;
class QPainter;

class CWndProduct : public MFCUtil::CWndBase {
    Q_OBJECT
public:
    // Context-menu commands.
    enum : int {
        ID_CONNECTION_PROPERTIES = 439,
        ID_CONNECTION_DISCONNECT = 441,
        ID_PRODUCT_PROPERTIES = 445,
        ID_PRODUCT_DELETE = 446,
        ID_PRODUCT_RENAME = 447,
        ID_CONNECTION_NEW = 451,
        ID_CONNECTION_REMOVE = 452,
        ID_CREATE_PHANTOM = 454,
        ID_CONNECTION_RENAME = 472,
        ID_CONNECTION_EDIT = 474,
        ID_PRODUCT_CONNECT = 483,
        ID_PRODUCT_STORE = 32422,
        ID_PRODUCT_FETCH = 32423,
    };

    CWndProduct(CProduct& product, CProductCtrl& canvas);
    ~CWndProduct() override;

    CProduct& GetProduct() const { return product; }
    CProductCtrl& GetCanvas() const { return canvas; }

    // Fills the menu for a client point; the connector under it becomes the
    // current connector.
    virtual void BuildContextMenu(QMenu& menu, int x, int y);
    // Resizes the window to its texts (keeping its place) and answers the size.
    virtual QSize CalcSize();
    // Draws the window into the target rectangle: the window's own client
    // rectangle on screen, its place on the page when printing.
    virtual void Draw(QPainter& painter, const QRect& target);
    virtual QPoint GetConnectorAnchor(const CConnection* connection) const;
    // Every shown connector with its anchor, in the product's order: one walk
    // for drawing and routing instead of one per connector.
    struct Row {
        CConnection* connection;
        QPoint anchor;
        QRect cell;  // the label cell
    };
    virtual std::vector<Row> GetShownRows() const;
    virtual QRect GetConnectorRect(const CConnection* connection) const;
    virtual QColor GetBackColour() const;
    virtual QColor GetLabelColour() const;
    int GetHelpText(const QPoint& point, Util::String& text) override;

    // The first shown connector whose label cell holds the client point.
    CConnection* ConnectorFromPoint(int x, int y) const;
    CConnection* GetCurrentConnector() const { return currentConnector; }
    // Runs a command of the menu.
    virtual void OnCommand(int id);

    QSize CalcTitleSize(int availableWidth);
    void DrawTitle(QPainter& painter, const QRect& target);
    void DrawConnectors(QPainter& painter, const QRect& target);
    // The mark of the window that has the diagram's keyboard focus.
    void DrawKeyboardFocus(QPainter& painter);
    // Everything the window's face is drawn from besides its size, as bytes.
    QByteArray FaceState() const;
    // Whether one of the window's own event handlers is running: the window
    // must outlive it, so it cannot be deleted before that returns.
    bool IsHandlingEvent() const { return eventsRunning > 0; }
    // For a window whose product goes while one of its handlers runs (a
    // modal run it opened put the system back): the widget is deleted once
    // the outermost of them has returned, whatever event loops run
    // meanwhile. The handlers learn that the product went from their watch
    // (ProductWatch.h), as every holder of a product does.
    void DeleteOnceHandled();

    QSize GetLabelSize() const { return labelSize; }
    QSize GetTitleSize() const { return titleSize; }
    bool HasTwoLineTitle() const { return twoLineTitle; }
    // The title's lines as the window shows them: the description, on two
    // lines when it was too wide for one.
    QStringList GetTitleLines() const;

    // The fonts the diagram draws with, made once from the application's font.
    // Their sizes are in the diagram's pixels, so that a printout that maps
    // the diagram onto the page maps its texts with it.
    static const QFont& TitleFont();
    static const QFont& SmallFont();
    static const QFont& SmallBoldFont();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // Draws what the window shows of its product on screen, beneath the lines
    // laid over it and the keyboard mark.
    virtual void DrawFace(QPainter& painter);
    // Everything DrawFace draws from besides the window's size, as bytes, by
    // value (windows that write the same bytes share their face): the face is
    // drawn again when they change. A window class that draws more
    // adds what that more is drawn from.
    virtual void WriteFaceState(LooksBytes& state) const;

    // The label cell's size from the shown connectors' names.
    void CalcLabelSize();
    // Whether the window stands on a canvas that holds its repaints (the
    // canvas repaints what a new size or face changed once it is released) or
    // that repaints whole, the window with it.
    bool CanvasHoldsRepaints() const;
    bool CanvasRepaintsWhole() const;

    // A menu item's state: greyed or not.
    static unsigned GrayedIf(bool grayed);
    // Input and not output: the connector sits on the left edge.
    static bool IsInputOnly(const CConnection& connection);
    // The label cell of a connector with the anchor on this window's edges.
    QRect LabelCell(QPoint anchor) const;
    // Whether the painter draws for a print job.
    static bool IsPrinting(const QPainter& painter);
    // Whether colours turn grey: a preview for a printer without colour.
    static bool IsGreyPreview();

    void StoreWithFollowUps();

    CConnection* currentConnector = nullptr;
    bool twoLineTitle = false;
    QSize labelSize;
    QSize titleSize;
    CProduct& product;
    CProductCtrl& canvas;

private:
    // Where a description too wide for one line breaks: -1 where it cannot.
    int TitleBreak(const QString& text) const;

    CachedFace face;
    int eventsRunning = 0;
    bool deleteOnceHandled = false;
};
