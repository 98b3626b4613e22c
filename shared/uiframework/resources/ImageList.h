#pragma once

// An image list that adds each bitmap resource or icon only once and remembers
// its index, and the two lists every list control shares.

#include <QIcon>
#include <QPixmap>

#include <cstdint>
#include <map>
#include <vector>

namespace Util {

// True with the mapped value when the key is present; the map is not changed.
template <class Map, class Key, class Value>
bool Lookup(const Map& map, const Key& key, Value& value)
{
    const auto found = map.find(key);
    if (found == map.end())
        return false;
    value = found->second;
    return true;
}

}  // namespace Util

namespace MFCUtil {

class CImageListBase {
public:
    CImageListBase(int width, int height);

    // The index of the bitmap resource, added on first request; -1 (remembered,
    // not retried) when it cannot be loaded.
    int AddIconId(int resourceId);
    // The index of the icon, appended on first request; the caller may drop its
    // icon afterwards.
    int AddIcon(const QIcon& icon);
    // Appends an image scaled to the list's size; answers its index.
    int Add(const QPixmap& image);

    int GetImageCount() const { return static_cast<int>(images.size()); }
    // The image at the index; a null pixmap outside the list.
    QPixmap GetImage(int index) const;
    QSize GetImageSize() const { return QSize(width, height); }

private:
    int width;
    int height;
    std::map<std::int32_t, std::int32_t> resourceIndexes;
    std::map<std::int64_t, std::int32_t> iconIndexes;
    std::vector<QPixmap> images;
};

// The header image list (0 sort arrow up, 1 sort arrow down) and the row image
// list (check and radio images and row icons), both 16 x 16. Created on first
// use, once the application object exists.
CImageListBase& GetHeaderImageList();
CImageListBase& GetRowImageList();

}  // namespace MFCUtil
