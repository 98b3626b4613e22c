/*
 * Shows local HTML pages and turns their links into program commands. A click goes to FollowLink,
 * which checks the link and runs its command through the callback given to the constructor.
 * Navigate records the page's folder, and loadResource serves pages and images from that folder
 * alone. A page can be opened at once or put off until the view is first shown. Entering and
 * leaving the page switch the toolbar that goes with it.
 */
#include "app/HtmlPages.h"

#include "app/AppCommands.h"
#include "app/HtmlPageAccessible.h"
#include "ui/pageinfo/MainWindowServices.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/app/Commands.h"
#include "uiframework/controls/Hyperlink.h"
#include "uiframework/core/Text.h"

#include <QFile>
#include <QFileInfo>

CConfigHtmlView::CConfigHtmlView(QWidget* parent, CommandRunner runCommand, ToolbarSetter setToolbar)
    : QTextBrowser(parent), CPropertyPageInfo(this, nullptr), runCommand(std::move(runCommand)),
      setToolbar(std::move(setToolbar))
{
    InstallHtmlPageAccessibility();
    // With this off the browser loads nothing on a click and only emits anchorClicked, leaving the
    // decision to FollowLink.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(12);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { FollowLink(link); });

    using MFCUtil::CCmdUI;
    MFCUtil::CCommands& commands = MFCUtil::CCommands::Instance();
    // The page's browsing goes on while an operation runs.
    constexpr auto goOn = MFCUtil::CCommands::WhileOperationsRun::GoOn;
    commands.SetHandler(AppCommand::BrowserBack, this, [this] { backward(); }, goOn);
    commands.SetUpdateHandler(AppCommand::BrowserBack, this, [this](CCmdUI& state) { state.Enable(isBackwardAvailable()); });
    commands.SetHandler(AppCommand::BrowserForward, this, [this] { forward(); }, goOn);
    commands.SetUpdateHandler(AppCommand::BrowserForward, this,
                              [this](CCmdUI& state) { state.Enable(isForwardAvailable()); });
    commands.SetHandler(AppCommand::BrowserHome, this, [this] { home(); }, goOn);
    commands.SetHandler(AppCommand::BrowserRefresh, this, [this] { reload(); }, goOn);
    // Pages load at once from local files: there is never anything to stop.
    commands.SetUpdateHandler(AppCommand::BrowserStop, this, [](CCmdUI& state) { state.Enable(false); });
}

bool CConfigHtmlView::focusNextPrevChild(bool next)
{
    // Tab moves from link to link inside the page.
    const bool moved = QTextBrowser::focusNextPrevChild(next);
    // Tabbing past the last link also counts as moved, but the focus has then left the page and
    // there is no link to announce.
    if (moved && hasFocus())
        AnnounceFocusedLink(*this);
    return moved;
}

bool CConfigHtmlView::Navigate(const Util::String& path)
{
    const QFileInfo file(MFCUtil::PathToQString(path));
    if (!file.isFile() || !file.isReadable())
        return false;
    // The folder must be set before setSource, which loads through loadResource at once; with the
    // old folder, a page from elsewhere would be refused.
    folder = file.absolutePath();
    setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    // An empty document counts as a failure, so Open shows its message instead of a blank page.
    return !document()->isEmpty();
}

void CConfigHtmlView::Open(const Util::String& path)
{
    // Drops a page still waiting, so that a later showEvent does not load it over this one.
    openWhenShown.clear();
    if (Navigate(path))
        return;
    setHtml(QStringLiteral("<h2>%1</h2><p>The page \"%2\" could not be read. Repair the installation with setup to "
                           "restore it.</p><p>Click the Next page button in the toolbar to go on with the "
                           "configuration.</p>")
                .arg(QString::fromLatin1(GetTitle().c_str()).toHtmlEscaped(),
                     QString::fromLocal8Bit(path.c_str()).toHtmlEscaped()));
}

void CConfigHtmlView::OpenWhenShown(const Util::String& path)
{
    openWhenShown = path;
}

void CConfigHtmlView::showEvent(QShowEvent* event)
{
    // The copy is needed: Open takes its path by reference and clears openWhenShown first, so the
    // member itself would arrive empty. That clearing also keeps later shows from loading the page
    // again.
    if (!openWhenShown.empty())
        Open(Util::String(openWhenShown));
    QTextBrowser::showEvent(event);
}

bool CConfigHtmlView::FollowLink(const QUrl& link)
{
    if (link.scheme() != QLatin1String("action"))
        return false;
    bool isNumber = false;
    // "action:120" has the path "120" and gives 120; "action:" or "action:next" is no number and
    // is refused, as is a number IsPageCommand does not accept.
    const int command = link.path().toInt(&isNumber);
    if (!isNumber || !IsPageCommand(command))
        return false;
    // A screen reader still finds the links of a page the window has put
    // away: they do nothing there.
    if (!isVisibleTo(QWidget::window()))
        return false;
    return runCommand && runCommand(command);
}

QVariant CConfigHtmlView::loadResource(int type, const QUrl& name)
{
    if (!name.isLocalFile() && !name.isRelative())
        return {};
    // With the folder /pages, "logo.png" becomes /pages/logo.png and loads; "img/logo.png" lies in
    // /pages/img and yields an empty result. Before Navigate has set a folder, nothing loads.
    const QUrl resolved = name.isRelative() ? QUrl::fromLocalFile(folder + QLatin1Char('/') + name.path()) : name;
    const QFileInfo file(resolved.toLocalFile());
    if (folder.isEmpty() || file.absolutePath() != folder)
        return {};
    return QTextBrowser::loadResource(type, resolved);
}

bool CConfigHtmlView::OnEnter(int step)
{
    CPropertyPageInfo::OnEnter(step);
    if (setToolbar)
        setToolbar(PageToolbar::Browser);
    return true;
}

bool CConfigHtmlView::OnLeave(int)
{
    if (setToolbar)
        setToolbar(PageToolbar::None);
    return true;
}

Util::String CStartConfigHtmlView::GetInfoText() const
{
    // The command number goes in twice, once as the link's target and once as the image's source.
    return Util::String::Format("Click the <a cmdid=\"%d\">Next page <img src=\"%d\"/></a> button in the toolbar to "
                                "advance to the next page in order to begin the configuration process.",
                                AppCommand::NextPage, AppCommand::NextPage);
}

Util::String CFinishConfigHtmlView::GetInfoText() const
{
    // The info text can hold tags, so the program name is escaped to keep a character such as <
    // from being read as markup.
    return Util::String::Format("Configuration is now complete. You may now close the Orvane %s.",
                                MFCUtil::CHyperlink::Escape(MFCUtil::CAppBase::GetAppName()).c_str());
}

#include "moc_HtmlPages.cpp"
