/*
 * Keeps the HTML texts it is given as a list of pages and moves an index through it for back and
 * forward. OnSetText appends a page, while OnAppCommand and the mouse's side buttons only step the
 * index. Clicked links never become pages; they go to WinUtil::OpenUrl.
 */
#include "uiframework/controls/HtmlCtrl.h"

#include "foundation/WinUtil.h"
#include "uiframework/core/Text.h"

#include <QMouseEvent>

namespace MFCUtil {

CHtmlCtrl::CHtmlCtrl(QWidget* parent) : CWndMixin<QTextBrowser>(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &CHtmlCtrl::OnLinkClicked);
}

void CHtmlCtrl::OnSetText(const Util::String& html)
{
    QString text = ToQString(html);
    text.replace("&apos;", "&#39;");
    // As in a browser, a new page drops those ahead of the current one. Before the first page
    // current is -1 and this takes nothing.
    pages = pages.mid(0, current + 1);
    pages << text;
    ShowPage(static_cast<int>(pages.size()) - 1);
}

void CHtmlCtrl::ShowPage(int index)
{
    current = index;
    setHtml(pages[index]);
}

bool CHtmlCtrl::OnAppCommand(int command)
{
    if (command == APPCOMMAND_BROWSER_BACKWARD) {
        // At either end the command still counts as handled.
        if (current > 0)
            ShowPage(current - 1);
        return true;
    }
    if (command == APPCOMMAND_BROWSER_FORWARD) {
        if (current + 1 < pages.size())
            ShowPage(current + 1);
        return true;
    }
    return false;
}

void CHtmlCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton)
        OnAppCommand(APPCOMMAND_BROWSER_BACKWARD);
    else if (event->button() == Qt::ForwardButton)
        OnAppCommand(APPCOMMAND_BROWSER_FORWARD);
    else
        CWndMixin<QTextBrowser>::mousePressEvent(event);
}

// Nothing is fetched: no images, style sheets or pages from files or the web.
QVariant CHtmlCtrl::loadResource(int, const QUrl&)
{
    return QVariant();
}

void CHtmlCtrl::OnLinkClicked(const QUrl& link)
{
    const QString scheme = link.scheme().toLower();
    // Links with any other scheme do nothing.
    if (scheme == "http" || scheme == "https" || scheme == "file")
        WinUtil::OpenUrl(link.toEncoded().constData());
}

}  // namespace MFCUtil

#include "moc_HtmlCtrl.cpp"
