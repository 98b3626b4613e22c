/*
 * Holds the state of the current print job and gives printables their drawing helpers: page
 * header, frame, bitmaps, fonts and mappings. A print or preview command enters through
 * OnPrintCommand, which runs a local CPrintView for the length of the job. The helpers take
 * painter, page rectangle and page numbers from the shared context set with SetPrintContext, and
 * those that draw do nothing while it has no painter. Layout is in print units, so helpers that
 * place things on the page first reset the painter's transform and lose any mapping set before,
 * unless they save and restore it.
 */
#include "uiframework/printing/Printable.h"

#include "foundation/FileName.h"
#include "foundation/WinUtil.h"
#include "uiframework/resources/BitmapResource.h"
#include "uiframework/app/Commands.h"
#include "uiframework/core/Framework.h"
#include "uiframework/printing/PrintView.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPaintDevice>
#include <QPrinter>
#include <QStringList>

#include <algorithm>
#include <ctime>
#include <initializer_list>

namespace MFCUtil {

namespace {

// Stands in when no job has set a context, so that GetPrintContext can return a reference at any
// time. The pointer does not own a job's info: whoever sets one must replace it before that info
// is destroyed.
CPrintInfo emptyContext;
CPrintInfo* printContext = &emptyContext;

std::function<Util::String()>& DocumentPathSource()
{
    // Built on first use, so a source can be installed even while other static objects are still
    // being constructed.
    static std::function<Util::String()> source;
    return source;
}

}  // namespace

CPrintInfo& GetPrintContext()
{
    return *printContext;
}

void SetPrintContext(CPrintInfo* info)
{
    // GetPrintContext hands out a writable reference, so values may have been left in the empty
    // context; it is cleared at every switch.
    emptyContext = CPrintInfo();
    printContext = info ? info : &emptyContext;
}

void ResetPrintTransform(QPainter& painter)
{
    painter.resetTransform();
    const QPaintDevice* device = painter.device();
    if (!device)
        return;
    // Each axis has its own factor, as a device may differ in the two directions. At 1200 dpi the
    // factor is 1200 / 600 = 2, at 150 dpi it is 0.25.
    const double across = double(device->logicalDpiX()) / int(PRINT_UNITS_PER_INCH);
    const double down = double(device->logicalDpiY()) / int(PRINT_UNITS_PER_INCH);
    if (across != 1.0 || down != 1.0)
        painter.scale(across, down);
}

int PrintContentTop()
{
    return GetPrintContext().drawRect.top() + PRINT_HEADER_HEIGHT;
}

void SetActiveDocumentPathSource(std::function<Util::String()> source)
{
    DocumentPathSource() = std::move(source);
}

Util::String GetActiveDocumentPath()
{
    // The source is tested first because calling an empty std::function throws.
    return DocumentPathSource() ? DocumentPathSource()() : Util::String();
}

CPrintable::~CPrintable() = default;

bool CPrintable::PreparePrinting()
{
    return true;
}

void CPrintable::BeginPrinting() {}

void CPrintable::EndPrinting() {}

bool CPrintable::CanPrint()
{
    return true;
}

int CPrintable::GetPageCount()
{
    return 1;
}

void CPrintable::PrepareDC() {}

bool CPrintable::OnPrintCommand(int id, int code, void* extra, void*)
{
    if (id != ID_FILE_PRINT && id != ID_FILE_PRINT_PREVIEW)
        return false;
    if (code == CN_UPDATE_COMMAND_UI) {
        // CanPrint only sets the state of the menu item or button; the command branch below does
        // not ask it again.
        if (extra)
            static_cast<CCmdUI*>(extra)->Enable(CanPrint());
        return true;
    }
    if (code != CN_COMMAND)
        return false;
    // The view lives for the job only; it is a hidden child of the main window
    // while the job runs.
    CPrintView view(this);
    view.StartPrint();
    if (id == ID_FILE_PRINT)
        view.Print();
    else
        view.PrintPreview();
    // A Qt parent deletes its children, and this view is a local variable, so it leaves the main
    // window before it goes out of scope. True is returned even when the user cancelled or the job
    // failed: the command was handled.
    view.setParent(nullptr);
    return true;
}

void CreatePrintFont(QFont& font, const char* faceName, int points, const QFont* like)
{
    QFont created(ToQString(faceName));
    // Adding 36, half of 72, rounds to the nearest unit: 10 points give (6000 + 36) / 72 = 83. The
    // lower bound of 1 is there because QFont needs a pixel size above zero.
    created.setPixelSize(std::max(1, (points * PRINT_UNITS_PER_INCH + 36) / 72));
    if (like) {
        created.setWeight(like->weight());
        created.setItalic(like->italic());
        created.setUnderline(like->underline());
        created.setStrikeOut(like->strikeOut());
        created.setStretch(like->stretch());
    }
    // Assigned last, so that like may point to the same font object as font.
    font = created;
}

Util::String FormatTime(std::int64_t time, const char* format)
{
    const std::time_t seconds = static_cast<std::time_t>(time);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return Util::String();
    char text[128];
    // The buffer has room for 127 characters and the terminator. When the result does not fit,
    // strftime returns 0 and leaves the buffer unspecified, so the length decides what is taken
    // from it.
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
    return Util::String(text, length);
}

namespace {

// The two belong together: the box was measured with this font, and drawing with another size
// would not fit it.
struct PlacedTitle {
    QFont font;
    QRect box;
};

// The title's box in the first room that holds it at the shared title font,
// or at the largest smaller size that fits one; centred on `centre` when the
// room allows, else in the room.
PlacedTitle FitTitle(QPainter& painter, const QString& text, int centre, std::initializer_list<QRect> rooms)
{
    const int largest = GetSharedFont(0).pixelSize();
    const int smallest = std::max(1, largest / 4);
    PlacedTitle placed{GetSharedFont(0), QRect()};
    // Each step takes off about a tenth, as in 100, 90, 81, 72, and stops at a quarter of the
    // shared size. All rooms are tried at one size before the next, so a larger title in a later
    // room wins over a smaller one in the first.
    for (int size = largest; size >= smallest; size = std::min(size - 1, size * 9 / 10)) {
        placed.font.setPixelSize(size);
        const QFontMetrics metrics(placed.font, painter.device());
        for (const QRect& room : rooms) {
            if (room.width() <= 0 || room.height() <= 0)
                continue;
            QRect box = metrics.boundingRect(room, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
            // Wrapping happens between words only, so a single long word can still make the box
            // wider than the room.
            if (box.width() > room.width() || box.height() > room.height())
                continue;
            // The box fits the room by now, so the lower limit cannot exceed the upper one, as
            // std::clamp requires. With a room from 640 to 1639, a box 400 wide and a centre of
            // 700, the wanted left edge of 500 becomes 640.
            box.moveLeft(std::clamp(centre - box.width() / 2, room.left(), room.right() + 1 - box.width()));
            placed.box = box;
            return placed;
        }
    }
    // Nothing fitted: the title gets the whole last room at the smallest size tried. The list of
    // rooms must not be empty.
    const QRect& last = *(rooms.end() - 1);
    placed.box = last;
    return placed;
}

}  // namespace

// Measures the lines at the right first, since their box limits the room for the title, then draws
// the title and last the lines. The painter's state is saved and restored, so a mapping set by the
// caller survives.
void CPrintable::PrintHeader(const Util::String& title)
{
    CPrintInfo& info = GetPrintContext();
    if (!info.painter)
        return;
    QPainter& painter = *info.painter;
    const QRect page = info.drawRect;
    painter.save();
    ResetPrintTransform(painter);
    painter.setPen(Qt::black);

    const int picture = 480;
    PrintBitmap(IDB_PRINT_HEADER, QRect(page.topLeft(), QSize(picture, picture)));

    const int gap = 60;
    const int left = page.left() + picture + gap;

    QFont small;
    CreatePrintFont(small, "Arial", 10);
    painter.setFont(small);

    QStringList lines;
    const CPrintView* view = CPrintView::GetCurrent();
    // The view's job time puts the same stamp on every page; the current time serves only when
    // there is no view.
    lines << ToQString(FormatTime(view ? view->GetTime() : std::time(nullptr), "%Y-%m-%d %H:%M"));
    // An unknown page count leaves this line out. Page 2 of a part that follows 3 other pages
    // shows as page 5.
    if (info.maxPage > 0)
        lines << ToQString(Util::String::Format("Page %d of %d", info.currentPage + info.pageOffset, info.maxPage));
    // A name longer than the room beside the picture keeps its start and its
    // end (the extension), so that it stays clear of the picture. On paper
    // too narrow for the other lines there, nothing stays clear of it and the
    // name is shown whole.
    const Util::String fileName = Util::FileName(GetActiveDocumentPath()).GetFileName();
    if (!fileName.empty()) {
        // QRect::right() is left + width - 1, hence the + 1 here and in the other widths and
        // edges.
        const int room = page.right() + 1 - left;
        const bool othersFit = std::all_of(lines.begin(), lines.end(), [&painter, room](const QString& text) {
            return painter.fontMetrics().horizontalAdvance(text) <= room;
        });
        const QString name = ShownText(fileName);
        lines.prepend(othersFit ? painter.fontMetrics().elidedText(name, Qt::ElideMiddle, room) : name);
    }

    // The lines stand one below the other at the right.
    QRect linesBox(page.topRight(), QSize(0, 0));
    // The box starts with no size, so its bottom is one above the page top and the first line
    // lands exactly at the top. Each further line is measured below the union of those before it.
    for (const QString& text : lines) {
        const QRect used = painter.fontMetrics().boundingRect(
            QRect(page.left(), linesBox.bottom() + 1, page.width(), page.height()),
            Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, text);
        linesBox |= used;
    }

    // The title takes the room between the picture and the lines at the
    // right, centred on the sheet when that room allows; when it does not,
    // the room below the lines. It wraps, and shrinks when even that is too
    // small, so that it never meets the picture or the lines.
    const QRect beside(QPoint(left, page.top()), QPoint(linesBox.left() - gap, page.top() + picture));
    const QRect below(QPoint(left, linesBox.bottom() + gap / 2),
                      QPoint(page.right(), page.top() + PRINT_HEADER_HEIGHT - gap));
    const QString titleText = ToQString(title);
    // The text must be drawn with the alignment and wrap flags FitTitle measured with, or the
    // lines would break differently. A room that came out empty or negative is skipped there.
    const auto [font, box] = FitTitle(painter, titleText, page.center().x(), {beside, below});
    painter.setFont(font);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, titleText);

    painter.setFont(small);
    QRect line = page;
    for (const QString& text : lines) {
        QRect used;
        painter.drawText(line, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, text, &used);
        // Only the top edge moves down, by the height just drawn, which repeats the stacking
        // measured above.
        line.setTop(line.top() + used.height());
    }
    painter.restore();
}

// The frame lies 50 units inside the content area and the returned area another 50 inside the
// frame. The result is in print units, and is an empty rectangle without a painter.
QRect CPrintable::PrintFramedHeader(const Util::String& title)
{
    CPrintInfo& info = GetPrintContext();
    if (!info.painter)
        return QRect();
    PrintHeader(title);
    const int inset = 50;
    QRect frame = info.drawRect;
    frame.setTop(PrintContentTop());
    frame.adjust(inset, inset, -inset, -inset);
    QPainter& painter = *info.painter;
    painter.save();
    ResetPrintTransform(painter);
    // A pen of width 0 is cosmetic in Qt: one device pixel wide whatever the scale.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    painter.restore();
    return frame.adjusted(inset, inset, -inset, -inset);
}

// The rectangle is taken in the painter's current mapping, which is not reset here.
void CPrintable::PrintBitmap(int bitmapId, const QRect& rectangle)
{
    CPrintInfo& info = GetPrintContext();
    if (!info.painter)
        return;
    // Paper is finer than any screen: the finest version of the bitmap.
    QImage image = LoadBitmapResource(bitmapId, 2.0).toImage();
    if (image.isNull())
        return;
    if (info.preview && info.printer && info.printer->colorMode() == QPrinter::GrayScale) {
        // Pixels are set one by one in colour below, which an indexed image format does not allow;
        // this format also keeps the alpha.
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                const WinUtil::COLORREF grey = WinUtil::ToGrey(
                    static_cast<WinUtil::COLORREF>(pixel.red() | pixel.green() << 8 | pixel.blue() << 16));
                image.setPixelColor(x, y, QColor(grey & 0xFF, grey & 0xFF, grey & 0xFF, pixel.alpha()));
            }
        }
    }
    info.painter->drawImage(rectangle, image);
}

void CPrintable::SetupPrintMapping(const QRect& source)
{
    CPrintInfo& info = GetPrintContext();
    // A printable is usually mixed into a window class, so this casts across to the widget side;
    // it gives null for a printable that is no widget, and then an invalid source leaves the
    // painter unchanged.
    const auto* window = dynamic_cast<const QWidget*>(this);
    const QRect mapped = source.isValid() ? source : window ? window->rect() : QRect();
    if (!info.painter || mapped.width() <= 0 || mapped.height() <= 0)
        return;
    const QRect page = info.drawRect;
    // The smaller factor keeps the whole source on the page: 800 x 600 on a page of 4800 x 6000
    // gives 6 and 10, so 6 is used and the result is 4800 x 3600.
    const double scale = std::min(static_cast<double>(page.width()) / mapped.width(),
                                  static_cast<double>(page.height()) / mapped.height());
    ResetPrintTransform(*info.painter);
    // Qt applies the last transform first: a point is moved so that the source's corner is at
    // zero, then scaled, then moved to the page's corner. Another order would scale the page
    // offset too.
    info.painter->translate(page.topLeft());
    info.painter->scale(scale, scale);
    info.painter->translate(-mapped.topLeft());
}

}  // namespace MFCUtil
