/*
 * Fills an icon from a drawn shared icon where the name has one, otherwise from the image
 * resources. Shared loading goes through a cache by name that lives as long as the process, while
 * private loading scales its own copy each time. Either way the member is replaced only once the
 * new icon is complete, so a failed load leaves the old one in place.
 */
#include "uiframework/resources/Icon.h"

#include "uiframework/resources/DrawnIcon.h"

#include <QFile>
#include <QHash>
#include <QPixmap>

// The framework's images are linked from a static library: register them
// before the first look-up.
static void RegisterFrameworkImages()
{
    // The macro can't be used inside a namespace, which is why this function stands outside
    // MFCUtil.
    Q_INIT_RESOURCE(icons);
}

namespace MFCUtil {

QString CIcon::ResourcePath(const QString& name, const QString& folder)
{
    // The static's initialiser runs the registration once, on the first path asked for.
    static const bool registered = (RegisterFrameworkImages(), true);
    (void)registered;
    return QStringLiteral(":/") + folder + QStringLiteral("/") + name;
}

bool CIcon::LoadShared(int id)
{
    return LoadShared(QString::number(id));
}

bool CIcon::LoadShared(const QString& name)
{
    static QHash<QString, QIcon> cache;
    auto cached = cache.find(name);
    if (cached == cache.end()) {
        if (QIcon drawn = DrawnSharedIcon(name); !drawn.isNull()) {
            icon = drawn;
            cache.insert(name, drawn);
            shared = true;
            return true;
        }
        const QString path = ResourcePath(name);
        // A failure isn't cached, so a missing name is looked up again next time.
        if (!QFile::exists(path))
            return false;
        QIcon icon(path);
        QPixmap doubleSize(path + QStringLiteral("@2x"));
        if (!doubleSize.isNull()) {
            doubleSize.setDevicePixelRatio(2.0);
            icon.addPixmap(doubleSize);
        }
        cached = cache.insert(name, icon);
    }
    icon = *cached;
    shared = true;
    return true;
}

bool CIcon::Load(int id, int width, int height)
{
    return Load(QString::number(id), width, height);
}

bool CIcon::Load(const QString& name, int width, int height)
{
    // Width and height don't matter here, as a drawn icon paints itself at any size.
    if (QIcon drawn = DrawnSharedIcon(name); !drawn.isNull()) {
        icon = drawn;
        shared = false;
        return true;
    }
    const QPixmap image(ResourcePath(name));
    if (image.isNull())
        return false;
    QIcon icon(image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const QPixmap doubleSize(ResourcePath(name + QStringLiteral("@2x")));
    if (!doubleSize.isNull()) {
        // For a 24 x 24 icon this makes 48 x 48 pixels, which at ratio 2 count as 24 x 24 again.
        QPixmap scaled = doubleSize.scaled(2 * width, 2 * height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(2.0);
        icon.addPixmap(scaled);
    }
    this->icon = icon;
    shared = false;
    return true;
}

QPixmap CIcon::Pixmap(int size) const
{
    return icon.pixmap(size, size);
}

}  // namespace MFCUtil
