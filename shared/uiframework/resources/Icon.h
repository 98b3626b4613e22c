#pragma once

// An icon that is either owned or shared. Icons are the program's own images in
// its resources, named ":/icons/<name>"; a numeric resource id is the name.
// A shared icon comes from the process-wide cache and is never released.

#include <QIcon>
#include <QString>

namespace MFCUtil {

class CIcon {
public:
    CIcon() = default;

    // Loads the icon at its natural size from the process-wide cache (shared).
    bool LoadShared(int id);
    bool LoadShared(const QString& name);
    // Loads a private copy at the size (owned): the image scaled to it and,
    // where the resource has a double-size version "<name>@2x", that one at
    // twice the size for screens with a finer pixel ratio.
    bool Load(int id, int width, int height);
    bool Load(const QString& name, int width, int height);
    // Both keep the old icon and answer false when the resource does not exist.

    const QIcon& GetHandle() const { return icon; }
    bool IsNull() const { return icon.isNull(); }
    bool IsShared() const { return shared; }
    QPixmap Pixmap(int size) const;

    // ":/<folder>/<name>": the program's icons, and its bitmaps in "bitmaps".
    static QString ResourcePath(const QString& name, const QString& folder = QStringLiteral("icons"));

private:
    QIcon icon;
    bool shared = false;
};

}  // namespace MFCUtil
