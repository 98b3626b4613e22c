/*
 * Collects images under indexes that stay valid, since images are only ever appended. Two maps,
 * one by resource id and one by icon key, lead a repeated request to its first index; adding a
 * pixmap directly bypasses both and always makes a new entry.
 */
#include "uiframework/resources/ImageList.h"

#include "uiframework/resources/BitmapResource.h"

namespace MFCUtil {

CImageListBase::CImageListBase(int width, int height) : width(width), height(height)
{
}

int CImageListBase::AddIconId(int resourceId)
{
    std::int32_t index = -1;
    if (Util::Lookup(resourceIndexes, resourceId, index))
        return index;
    const QPixmap image = LoadBitmapResource(resourceId);
    index = image.isNull() ? -1 : Add(image);
    resourceIndexes[resourceId] = index;
    return index;
}

int CImageListBase::AddIcon(const QIcon& icon)
{
    std::int32_t index = -1;
    // Copies of one QIcon share this key, but two icons loaded separately from the same file
    // differ and get an entry each.
    const std::int64_t key = icon.cacheKey();
    if (Util::Lookup(iconIndexes, key, index))
        return index;
    const QPixmap image = icon.pixmap(width, height);
    index = image.isNull() ? -1 : Add(image);
    iconIndexes[key] = index;
    return index;
}

int CImageListBase::Add(const QPixmap& image)
{
    // Kept at its pixel ratio: a double-size image stays sharp on a fine screen.
    const QSize size(width, height);
    // Compared in logical units: 32 x 32 pixels at ratio 2 count as 16 x 16 and are kept
    // untouched.
    if (image.deviceIndependentSize().toSize() == size) {
        images.push_back(image);
    } else {
        const qreal ratio = image.devicePixelRatio();
        // The proportions are kept, so a 32 x 16 image becomes 16 x 8 in a 16 x 16 list, smaller
        // than the list's size.
        QPixmap scaled = image.scaled(size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        images.push_back(scaled);
    }
    return static_cast<int>(images.size()) - 1;
}

QPixmap CImageListBase::GetImage(int index) const
{
    if (index < 0 || index >= GetImageCount())
        return QPixmap();
    return images[static_cast<std::size_t>(index)];
}

CImageListBase& GetHeaderImageList()
{
    static CImageListBase list(16, 16);
    return list;
}

CImageListBase& GetRowImageList()
{
    static CImageListBase list(16, 16);
    return list;
}

}  // namespace MFCUtil
