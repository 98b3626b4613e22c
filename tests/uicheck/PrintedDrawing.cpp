/*
 * Replays a recorded picture through a paint engine that stores geometry instead of painting.
 * ReadDrawing puts a QPainter on a DrawingDevice, the painter passes each command to the
 * DrawingEngine, and the engine maps it with the current transformation and appends it to the
 * Drawing. Device and engine hold only references, so the picture and the Drawing must outlive
 * them.
 */
#include "uicheck/PrintedDrawing.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>
#include <QTextItem>
#include <QTransform>

#include <algorithm>

namespace UiCheck {

namespace {

// Keeps every line, picture and text in the coordinates of the device, the
// painter's transformation applied.
class DrawingEngine : public QPaintEngine {
public:
    // AllFeatures tells QPainter that the engine copes with everything itself, so shapes arrive
    // untransformed and each draw method has to map them.
    explicit DrawingEngine(Drawing& drawing) : QPaintEngine(AllFeatures), drawing(drawing) {}
    // QPainter refuses to start on an engine whose begin returns false.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    // Only the parts flagged dirty are taken over; the others keep their last value, which later
    // draw calls rely on.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & DirtyTransform)
            transform = state.transform();
        if (state.state() & DirtyPen)
            pen = state.pen();
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int index = 0; index < count; ++index)
            drawing.lines.push_back({transform.map(lines[index]), pen});
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int index = 0; index < count; ++index)
            drawing.lines.push_back({transform.map(QLineF(lines[index])), pen});
    }
    void drawRects(const QRectF* rectangles, int count) override
    {
        // mapRect gives the upright box around the result, so a rotated rectangle is kept as its
        // bounding box.
        for (int index = 0; index < count; ++index)
            drawing.rectangles.push_back(transform.mapRect(rectangles[index]));
    }
    void drawRects(const QRect* rectangles, int count) override
    {
        for (int index = 0; index < count; ++index)
            drawing.rectangles.push_back(transform.mapRect(QRectF(rectangles[index])));
    }
    // Only the target box counts; the image and the part of it shown are ignored.
    void drawImage(const QRectF& box, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        drawing.pictures.push_back(transform.mapRect(box));
    }
    void drawPixmap(const QRectF& box, const QPixmap&, const QRectF&) override
    {
        drawing.pictures.push_back(transform.mapRect(box));
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        drawing.texts.push_back({item.text(), transform.map(at)});
    }
    // A recorded page plays its lines back as open polygons, and its
    // rectangles as closed ones.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (mode == PolylineMode) {
            // Each pair of neighbours becomes one line, so 4 points give 3 lines; a single point
            // gives none.
            for (int index = 1; index < count; ++index)
                drawing.lines.push_back({transform.map(QLineF(points[index - 1], points[index])), pen});
            return;
        }
        KeepRectangle(transform.map(QPolygonF(QList<QPointF>(points, points + count))));
    }
    void drawPath(const QPainterPath& path) override
    {
        // toSubpathPolygons applies the transformation itself, so the outlines must not be mapped
        // again.
        for (const QPolygonF& outline : path.toSubpathPolygons(transform))
            KeepRectangle(outline);
    }

private:
    // A closed outline of four corners (the first one repeated or not) that
    // lie on its bounding box's corners is a rectangle.
    void KeepRectangle(QPolygonF outline)
    {
        // A closed outline such as A B C D A drops its second A, so that both forms are tested as
        // four points.
        if (outline.size() == 5 && outline.front() == outline.back())
            outline.removeLast();
        const QRectF box = outline.boundingRect();
        // Compared with a tolerance, since mapping can leave rounding differences between
        // coordinates that should be equal.
        const auto atCorner = [&box](QPointF point) {
            return (qFuzzyCompare(point.x(), box.left()) || qFuzzyCompare(point.x(), box.right())) &&
                   (qFuzzyCompare(point.y(), box.top()) || qFuzzyCompare(point.y(), box.bottom()));
        };
        // Outlines of any other shape, such as a triangle or a flattened curve, are dropped and
        // leave no trace in the drawing.
        if (outline.size() == 4 && std::all_of(outline.begin(), outline.end(), atCorner))
            drawing.rectangles.push_back(box);
    }

    Drawing& drawing;
    QTransform transform;
    QPen pen;
};

// Stands in for the recorded page during playback: it reports that page's size and resolution, so
// the painter scales as it would for a device with the page's measures.
class DrawingDevice : public QPaintDevice {
public:
    DrawingDevice(const QPaintDevice& like, Drawing& drawing) : like(like), engine(drawing) {}
    QPaintEngine* paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        // Never below 1, so an empty picture still gives the painter a device with an area.
        case PdmWidth: return std::max(1, like.width());
        case PdmHeight: return std::max(1, like.height());
        case PdmWidthMM: return like.widthMM();
        case PdmHeightMM: return like.heightMM();
        case PdmDpiX: return like.logicalDpiX();
        case PdmDpiY: return like.logicalDpiY();
        case PdmPhysicalDpiX: return like.physicalDpiX();
        case PdmPhysicalDpiY: return like.physicalDpiY();
        case PdmDepth: return 32;
        case PdmNumColors: return 0x7fffffff;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    const QPaintDevice& like;
    // Mutable because paintEngine is const but must hand out a pointer through which the painter
    // changes the engine.
    mutable DrawingEngine engine;
};

}  // namespace

bool Drawing::Says(const QString& phrase) const
{
    QStringList all;
    for (const DrawnText& text : texts)
        all << text.text;
    // Joined with spaces, "PSU in" and "slot 1" drawn as two texts contain the phrase "in slot 1".
    // The match is case-sensitive and may begin or end inside a word.
    return all.join(QLatin1Char(' ')).contains(phrase);
}

Drawing ReadDrawing(const QPicture& page)
{
    Drawing drawing;
    DrawingDevice device(page, drawing);
    QPainter painter(&device);
    // Playing the picture at 0, 0 adds no offset, so the positions kept are the sheet's own.
    painter.drawPicture(0, 0, page);
    painter.end();
    return drawing;
}

}  // namespace UiCheck
