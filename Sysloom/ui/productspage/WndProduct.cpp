#include "ui/productspage/WndProduct.h"

#include "model/products/ModelDocument.h"
#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "ui/options/ColourTable.h"
#include "ui/productspage/ProductCtrl.h"
#include "uiframework/core/Text.h"

#include "uiframework/app/Menus.h"

#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QResizeEvent>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

int EvenUp(int value)
{
    return value + (value & 1);
}

}  // namespace

bool CWndProduct::IsInputOnly(const CConnection& connection)
{
    return connection.IsInput() && !connection.IsOutput();
}

unsigned CWndProduct::GrayedIf(bool grayed)
{
    return grayed ? MFCUtil::MF_GRAYED : MFCUtil::MF_STRING;
}

CWndProduct::CWndProduct(CProduct& product, CProductCtrl& canvas)
    : MFCUtil::CWndBase(&canvas), product(product), canvas(canvas)
{
    // The window paints every pixel of its own, yet it is not marked opaque:
    // Qt would then cut each window out of the region of the canvas and of the
    // windows beneath it, one after another, which cost a full repaint of a
    // large diagram more than drawing beneath the windows does.
    setMouseTracking(true);
    setWindowTitle(MFCUtil::ToQString(product.GetDisplayName()));
}

CWndProduct::~CWndProduct() = default;

namespace {

// The font at the size the screen shows it, in pixels.
QFont InScreenPixels(QFont font)
{
    font.setPixelSize(QFontInfo(font).pixelSize());
    return font;
}

}  // namespace

const QFont& CWndProduct::TitleFont()
{
    static const QFont font = InScreenPixels(QApplication::font());
    return font;
}

const QFont& CWndProduct::SmallFont()
{
    static const QFont font = [] {
        QFont small = QApplication::font();
        small.setPointSizeF(6);
        small.setWeight(QFont::Normal);
        return InScreenPixels(small);
    }();
    return font;
}

const QFont& CWndProduct::SmallBoldFont()
{
    static const QFont font = [] {
        QFont bold = SmallFont();
        bold.setWeight(QFont::Black);
        return bold;
    }();
    return font;
}

namespace {

// Text widths in one of the windows' fonts, each text measured once: the
// windows of a diagram show the same connector names and descriptions over
// and over, and measuring a text shapes it afresh each time.
class TextWidths {
public:
    explicit TextWidths(const QFont& font) : metrics(font) {}
    const QFontMetrics& Metrics() const { return metrics; }
    int Of(const QString& text)
    {
        auto width = widths.constFind(text);
        if (width == widths.cend())
            width = widths.insert(text, metrics.horizontalAdvance(text));
        return *width;
    }

private:
    QFontMetrics metrics;
    QHash<QString, int> widths;
};

TextWidths& SmallBoldWidths()
{
    static TextWidths widths(CWndProduct::SmallBoldFont());
    return widths;
}

TextWidths& TitleWidths()
{
    static TextWidths widths(CWndProduct::TitleFont());
    return widths;
}

}  // namespace

std::vector<CWndProduct::Row> CWndProduct::GetShownRows() const
{
    std::vector<Row> rows;
    rows.reserve(product.GetConnections().size());
    int leftTop = titleSize.height();
    int rightTop = titleSize.height();
    for (CConnection* c : product.GetConnections()) {
        if (!c->IsShownInDiagram())
            continue;
        const bool left = IsInputOnly(*c);
        int& rowTop = left ? leftTop : rightTop;
        const QPoint anchor(left ? 0 : width(), rowTop + labelSize.height() / 2);
        rows.push_back({c, anchor, LabelCell(anchor)});
        rowTop += labelSize.height();
    }
    return rows;
}

QPoint CWndProduct::GetConnectorAnchor(const CConnection* connection) const
{
    for (const Row& row : GetShownRows())
        if (row.connection == connection)
            return row.anchor;
    return {0, 0};
}

QRect CWndProduct::GetConnectorRect(const CConnection* connection) const
{
    for (const Row& row : GetShownRows())
        if (row.connection == connection)
            return row.cell;
    return LabelCell({0, 0});
}

QRect CWndProduct::LabelCell(QPoint anchor) const
{
    const int w = labelSize.width();
    const int h = labelSize.height();
    if (anchor.x() == 0)
        return Diagram::Box{0, anchor.y() - h / 2, w, anchor.y() + h / 2}.ToRect();
    return Diagram::Box{anchor.x() - w, anchor.y() - h / 2, anchor.x(), anchor.y() + h / 2}.ToRect();
}

CConnection* CWndProduct::ConnectorFromPoint(int x, int y) const
{
    for (const Row& row : GetShownRows())
        if (Diagram::Box::FromRect(row.cell).Contains({x, y}))
            return row.connection;
    return nullptr;
}

void CWndProduct::CalcLabelSize()
{
    TextWidths& bold = SmallBoldWidths();
    static const int rowHeight = bold.Metrics().height() + 2;
    labelSize = QSize(0, 0);
    for (const CConnection* c : product.GetConnections()) {
        if (!c->IsShownInDiagram())
            continue;
        int textWidth = bold.Of(MFCUtil::ToQString(c->GetName()));
        if (c->IsInMultichannelGroup())
            textWidth += bold.Of(MFCUtil::ToQString(c->GetType().GetMultichannelLabel())) + 8;
        labelSize = QSize(std::max(labelSize.width(), textWidth + 4), rowHeight);
    }
    labelSize = QSize(EvenUp(labelSize.width()), EvenUp(labelSize.height()));
}

QSize CWndProduct::CalcSize()
{
    CalcLabelSize();
    int leftCount = 0;
    int rightCount = 0;
    for (const Row& row : GetShownRows()) {
        if (row.anchor.x() == 0)
            ++leftCount;
        else if (row.anchor.x() == width())
            ++rightCount;
    }
    int w = (leftCount ? labelSize.width() : 0) + (rightCount ? labelSize.width() : 0);
    int h = labelSize.height() * std::max(leftCount, rightCount);
    const QSize title = CalcTitleSize(w);
    w = std::max(w, title.width());
    titleSize.setWidth(w);
    h += titleSize.height();
    resize(w, h);
    if (!CanvasHoldsRepaints() && !CanvasRepaintsWhole()) {
        update();
        if (parentWidget())
            parentWidget()->update();
    }
    return {w, h};
}

bool CWndProduct::CanvasHoldsRepaints() const
{
    return parentWidget() == &canvas && canvas.HoldsRepaints();
}

bool CWndProduct::CanvasRepaintsWhole() const
{
    return parentWidget() == &canvas && canvas.RepaintsWhole();
}

bool CWndProduct::event(QEvent* event)
{
    // A window shown asks to be painted later. Each such request has Qt weigh
    // the window against every window above it when it paints (hundreds of
    // windows piled where no room is left); a canvas that repaints whole
    // paints its windows with itself anyway.
    if (event->type() == QEvent::UpdateLater && CanvasRepaintsWhole())
        return true;
    // A deferred delete ends the window: nothing of it may be touched after.
    if (event->type() == QEvent::DeferredDelete)
        return MFCUtil::CWndBase::event(event);
    bool handled = false;
    {
        const QScopedValueRollback running(eventsRunning, eventsRunning + 1);
        handled = MFCUtil::CWndBase::event(event);
        if (event->type() == QEvent::Resize && parentWidget() == &canvas) {
            canvas.MakeRoomAround(*this, static_cast<QResizeEvent*>(event)->oldSize());
            canvas.FitMinimumToWindowsLater();
        }
        // A window's place is the product's place in the file.
        if (event->type() == QEvent::Move && !deleteOnceHandled)
            GetModelDocument().NotePlacesChanged();
    }
    if (deleteOnceHandled && eventsRunning == 0)
        deleteLater();
    return handled;
}

void CWndProduct::DeleteOnceHandled()
{
    deleteOnceHandled = true;
    if (eventsRunning == 0)
        deleteLater();
}

int CWndProduct::TitleBreak(const QString& text) const
{
    const int space = text.indexOf(' ');
    // A product on one comms port keeps its name and legend together on
    // the first line.
    if (space >= 0 && product.HasTypeFlag2(TypeFlags2::SingleCommsPort))
        if (const int second = text.indexOf(' ', space + 1); second >= 0)
            return second;
    return space;
}

QStringList CWndProduct::GetTitleLines() const
{
    const QString text = MFCUtil::ToQString(product.GetDescription());
    const int split = twoLineTitle ? TitleBreak(text) : -1;
    if (split < 0)
        return {text};
    return {text.left(split), text.mid(split + 1)};
}

QSize CWndProduct::CalcTitleSize(int availableWidth)
{
    TextWidths& widths = TitleWidths();
    const QFontMetrics& metrics = widths.Metrics();
    const QString text = MFCUtil::ToQString(product.GetDescription());
    const int split = TitleBreak(text);
    const int oneLine = widths.Of(text);
    if (oneLine <= std::max(availableWidth, 46) || split < 0) {
        titleSize = QSize(oneLine, metrics.height());
        twoLineTitle = false;
    } else {
        const QString first = text.left(split);
        const QString second = text.mid(split + 1);
        titleSize = QSize(std::max(widths.Of(first), widths.Of(second)), 2 * metrics.height() + 2);
        twoLineTitle = true;
    }
    titleSize = QSize(std::max(titleSize.width() + 6, 50), std::max(titleSize.height() + 6, 20));
    return titleSize;
}

QColor CWndProduct::GetBackColour() const
{
    using ColourTable::Category;
    const Category category = product.IsController()             ? Category::Controller
                              : product.HasTypeFlag(TypeFlags::Source)    ? Category::Source
                              : product.HasTypeFlag(TypeFlags::Amplifier) ? Category::Amplifier
                                                                 : Category::Other;
    const bool maker = product.HasTypeFlag(TypeFlags::MakersProduct) || product.HasTypeFlag2(TypeFlags2::FixedConnectors);
    const QColor colour = ColourTable::ProductColour(category, maker);
    return IsGreyPreview() ? ColourTable::Grey(colour) : colour;
}

QColor CWndProduct::GetLabelColour() const
{
    const QColor colour(0xFF, 0xFF, 0xCC);
    return IsGreyPreview() ? ColourTable::Grey(colour) : colour;
}

#include "moc_WndProduct.cpp"
