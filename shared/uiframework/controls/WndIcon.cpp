#include "uiframework/controls/WndIcon.h"

#include "uiframework/app/AppBase.h"
#include "uiframework/core/StandardIds.h"

#include <QPainter>

namespace MFCUtil {

QIcon StandardIcon(int index)
{
    CAppBase* app = CAppBase::GetApp();
    return app && index >= ICON_INFORMATION && index <= ICON_ERROR ? app->GetStandardIcon(index).GetHandle() : QIcon();
}

CWndIcon::CWndIcon(int standardIcon, QWidget* parent) : CWndBase(parent), currentIcon(StandardIcon(standardIcon)) {}

CWndIcon::CWndIcon(const QIcon& icon, QWidget* parent) : CWndBase(parent), currentIcon(icon) {}

void CWndIcon::SetStandardIcon(int index)
{
    SetIcon(StandardIcon(index));
}

void CWndIcon::SetIcon(const QIcon& icon)
{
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
    const int size = height() < 32 ? 16 : 32;
    painter.drawPixmap(0, (height() - size) / 2, currentIcon.pixmap(size, size));
}

// A screen reader names an icon by what it means.
CWndInfo::CWndInfo(QWidget* parent) : CWndIcon(ICON_INFORMATION, parent)
{
    setAccessibleName(tr("Information"));
}

void CWndInfo::SetDefaultSize()
{
    setFixedSize(32, 32);  // a layout keeps it too
}

CWndWarn::CWndWarn(QWidget* parent) : CWndIcon(ICON_WARNING, parent)
{
    setAccessibleName(tr("Warning"));
}

}  // namespace MFCUtil

#include "moc_WndIcon.cpp"
