/*
 * Paints one icon over the parent's background colour and keeps its accessible name in step.
 * SetStandardIcon looks the picture up, passes it to SetIcon, then sets the name; SetIcon alone
 * leaves the name as it was.
 */
#include "uiframework/controls/WndIcon.h"

#include "uiframework/app/AppBase.h"
#include "uiframework/core/StandardIds.h"

#include <QPainter>

namespace MFCUtil {

QIcon StandardIcon(int index)
{
    CAppBase* app = CAppBase::GetApp();
    // ICON_NONE falls outside the range and so gives a null icon.
    return app && index >= ICON_INFORMATION && index <= ICON_ERROR ? app->GetStandardIcon(index).GetHandle() : QIcon();
}

namespace {

// What a screen reader calls a standard icon: what it means.
QString StandardIconName(int index)
{
    switch (index) {
    case ICON_INFORMATION: return CWndIcon::tr("Information");
    case ICON_WARNING: return CWndIcon::tr("Warning");
    case ICON_ERROR: return CWndIcon::tr("Error");
    default: return {};
    }
}

}  // namespace

CWndIcon::CWndIcon(int standardIcon, QWidget* parent) : CWndBase(parent)
{
    SetStandardIcon(standardIcon);
}

CWndIcon::CWndIcon(const QIcon& icon, QWidget* parent) : CWndBase(parent), currentIcon(icon) {}

void CWndIcon::SetStandardIcon(int index)
{
    SetIcon(StandardIcon(index));
    // The name goes with the picture: a reader hears what the icon shows now.
    if (const QString name = StandardIconName(index); accessibleName() != name)
        setAccessibleName(name);
}

void CWndIcon::SetIcon(const QIcon& icon)
{
    // Copies of one QIcon share a cache key, so setting the same icon again costs no repaint.
    if (icon.cacheKey() == currentIcon.cacheKey())
        return;
    currentIcon = icon;
    update();
}

void CWndIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (parentWidget())
        painter.fillRect(rect(), parentWidget()->palette().window());
    // A height of 24 gives a 16 pixel icon at y = 4; a height of 40 gives 32 pixels, also at y =
    // 4.
    const int size = height() < 32 ? 16 : 32;
    painter.drawPixmap(0, (height() - size) / 2, currentIcon.pixmap(size, size));
}

CWndInfo::CWndInfo(QWidget* parent) : CWndIcon(ICON_INFORMATION, parent) {}

void CWndInfo::SetDefaultSize()
{
    setFixedSize(32, 32);  // a layout keeps it too
}

CWndWarn::CWndWarn(QWidget* parent) : CWndIcon(ICON_WARNING, parent) {}

}  // namespace MFCUtil

#include "moc_WndIcon.cpp"
