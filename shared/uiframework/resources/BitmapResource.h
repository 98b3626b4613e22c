#pragma once

// Bitmap resources by numeric id. The framework's own images (sort arrows,
// check boxes and radio buttons of list rows) are drawn here; every other id is
// the program's resource ":/bitmaps/<id>". Pixels of the transparent colour
// RGB(0, 128, 128) are masked out.

#include <QColor>
#include <QPixmap>

#include <functional>

namespace MFCUtil {

// Ids of the framework's own images.
enum : int {
    IDI_SORT_UP = 20025,
    IDI_SORT_DOWN = 20026,
    IDB_CHECK_OFF = 20027,
    IDB_CHECK_ON = 20028,
    IDB_RADIO_OFF = 20029,
    IDB_RADIO_ON = 20030,
    IDB_CHECK_OFF_DISABLED = 20031,
    IDB_RADIO_OFF_DISABLED = 20032,
    IDB_RADIO_ON_DISABLED = 20033,
    IDB_CHECK_ON_DISABLED = 20034,
    // A box partly ticked: a group of which some members are ticked.
    IDB_CHECK_PARTLY = 20035,
};

inline QColor TransparentColour() { return QColor(0, 128, 128); }

// The image of the id, masked with the transparent colour; a null pixmap when
// there is no such resource. It is made for the finest screen's pixel ratio
// (the framework's own images are drawn at that ratio; a resource with a
// double-size version "<id>@2x" uses it), with that ratio set on the pixmap,
// so that it stays sharp when drawn at its device-independent size.
QPixmap LoadBitmapResource(int id, const QColor& transparent = TransparentColour());
// A program's own image drawn at run time, at the pixel ratio asked for, in
// place of an image file; the last drawing registered for an id holds.
void RegisterDrawnBitmap(int id, std::function<QPixmap(qreal pixelRatio)> draw);
// The same, unless the program already has an image of the id.
void RegisterDrawnBitmapUnlessPresent(int id, std::function<QPixmap(qreal pixelRatio)> draw);
// A transparent image of the framework's size (16 x 16) to draw on at the
// pixel ratio: the painter works in device-independent pixels, the image has
// ratio x as many.
QPixmap BlankBitmap(qreal pixelRatio);
QPixmap LoadBitmapResource(int id, qreal pixelRatio, const QColor& transparent = TransparentColour());

}  // namespace MFCUtil
