/*
 * Widgets that hold one icon, either a standard icon of the application or one the caller gives.
 */
#include "uiframework/WndIcon.h"

#include "uiframework/AppBase.h"
#include "uiframework/StandardIds.h"

namespace MFCUtil {

QIcon StandardIcon(int index)
{
    // Without an application object, or with an index out of range, the widget gets a null icon.
    CAppBase* app = CAppBase::GetApp();
    return app && index >= ICON_INFORMATION && index <= ICON_ERROR ? app->GetStandardIcon(index).GetHandle() : QIcon();
}

CWndIcon::CWndIcon(int standardIcon, QWidget* parent) : CWndBase(parent), m_icon(StandardIcon(standardIcon)) {}

CWndIcon::CWndIcon(const QIcon& icon, QWidget* parent) : CWndBase(parent), m_icon(icon) {}

void CWndIcon::SetStandardIcon(int index)
{
    const QIcon icon = StandardIcon(index);
    // Copies of a QIcon share their cache key, so setting the icon already shown costs no repaint.
    if (icon.cacheKey() == m_icon.cacheKey())
        return;
    m_icon = icon;
    update();
}

CWndInfo::CWndInfo(QWidget* parent) : CWndIcon(ICON_INFORMATION, parent) {}

CWndWarn::CWndWarn(QWidget* parent) : CWndIcon(ICON_WARNING, parent) {}

}  // namespace MFCUtil
