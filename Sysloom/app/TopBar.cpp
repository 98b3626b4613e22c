/*
 * Shows the trail and the information text above the page and fits the bar's height to them.
 * Refresh turns the pages' states into mark-up, hands it to the hyperlink controls and lays the
 * strips out again only if one of them reports a change. The two visibility numbers are references
 * to the program's settings, so showing or hiding a strip changes the setting directly. The
 * context menu hides nothing itself: it emits HideRequested with the command and leaves the
 * switching to the receiver.
 */
#include "app/TopBar.h"

#include "app/AppCommands.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "uiframework/controls/WndIcon.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/app/Menus.h"
#include "model/products/ProgramSettings.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>

namespace {

const QColor kBackground(238, 238, 255);
constexpr int kIconColumn = 40;
constexpr int kMinimumInformationHeight = 40;

}  // namespace

CBreadcrumbTrail::CBreadcrumbTrail(QWidget* parent, PageFinder findPage)
    : CHyperlink(parent), findPage(std::move(findPage))
{
    // The same number as HELP_TRAIL, the help code of the trail's background.
    MFCUtil::SetControlId(this, 700);
    SetBkColor(kBackground);
    SetShowLinkMarks(false);
}

Util::String CBreadcrumbTrail::BuildMarkup(const std::vector<CPropertyPageInfo*>& pages,
                                           const CPropertyPageInfo* current)
{
    // With A done, B current and C still to be done, all available and A and B ready, the trail
    // reads "A > B > Next" and stops there. Done pages after the current one are still listed as
    // links.
    Util::String markup;
    bool first = true;
    for (const CPropertyPageInfo* page : pages) {
        if (!page->IsAvailable())
            continue;
        if (!first)
            markup += " &gt; ";
        // Cleared only for a page that is shown, so skipped pages leave no stray separator.
        first = false;
        // A page without a window gets the id 0, for which GetHelpText looks up no page.
        const int id = page->GetWnd() ? MFCUtil::GetControlId(page->GetWnd()) : 0;
        // Escaped so that a title's own special characters are not read as mark-up.
        const Util::String title = Escape(page->GetTitle());
        if (page == current) {
            markup += "<ul><red>" + title + "</red></ul>";
        } else if (page->IsDone()) {
            markup += Util::String::Format("<a cmdid=\"%d\">", id) + title + "</a>";
        } else {
            markup += Util::String::Format("<a cmdid=\"%d\">Next</a>", id);
            break;
        }
        // A page that is not ready ends the trail, even if it is the current one or done.
        if (!page->IsReady())
            break;
    }
    return markup;
}

bool CBreadcrumbTrail::Update(const std::vector<CPropertyPageInfo*>& pages, const CPropertyPageInfo* current)
{
    return ParseMarkup(BuildMarkup(pages, current));
}

int CBreadcrumbTrail::GetHelpText(const QPoint& point, Util::String& text)
{
    const int index = HitTest(point);
    if (index >= 0) {
        const int id = GetTokens()[static_cast<size_t>(index)].commandId;
        // The lookup needs both an id other than 0 and a finder. Without a page the general text
        // below is used.
        if (CPropertyPageInfo* page = id && findPage ? findPage(id) : nullptr) {
            text = Util::String::Format("Click to select the %s page.", page->GetTitle().c_str());
            return id;
        }
    }
    text = "Click on a link in the Breadcrumb Trail to move directly to a page in the wizard sequence.";
    return HELP_TRAIL;
}

CInformationBar::CInformationBar(QWidget* parent)
    : QWidget(parent), icon(new MFCUtil::CWndInfo(this)), text(new MFCUtil::CHyperlink(this))
{
    MFCUtil::SetControlId(this, 1);
    MFCUtil::SetControlId(icon, 20012);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBackground);
    setPalette(colours);
    text->SetBkColor(kBackground);
}

bool CInformationBar::SetText(const Util::String& markup)
{
    return text->ParseMarkup(markup);
}

int CInformationBar::GetHeightForWidth(int width) const
{
    // At width 300 the text is measured at 258. The lower limit of 40 leaves room for the icon, 32
    // high, and the width is kept at 1 or more in a very narrow bar.
    return std::max(kMinimumInformationHeight, text->GetHeightForWidth(std::max(1, width - kIconColumn - 2)));
}

void CInformationBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    icon->setGeometry(0, (height() - 32) / 2, 32, 32);
    text->setGeometry(kIconColumn, 0, std::max(0, width() - kIconColumn), height());
}

CPropertyPageTopbar::CPropertyPageTopbar(QWidget* parent, CBreadcrumbTrail::PageFinder findPage)
    : QWidget(parent),
      CWndHelper(this),
      trail(new CBreadcrumbTrail(this, std::move(findPage))),
      information(new CInformationBar(this)),
      trailShown(ProgramSettings::TrailShown()),
      informationShown(ProgramSettings::InformationShown())
{
    MFCUtil::SetControlId(this, 470);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBackground);
    setPalette(colours);
    trail->setVisible(trailShown != 0);
    information->setVisible(informationShown != 0);
    // With both strips hidden the whole bar goes too, so that no empty band remains.
    setVisible(trailShown || informationShown);
}

void CPropertyPageTopbar::ShowTrail(bool show)
{
    trailShown = show ? 1 : 0;
    trail->setVisible(show);
    setVisible(trailShown || informationShown);
    Layout();
}

void CPropertyPageTopbar::ShowInformation(bool show)
{
    informationShown = show ? 1 : 0;
    information->setVisible(show);
    setVisible(trailShown || informationShown);
    Layout();
}

Util::String CPropertyPageTopbar::SetInformationText(const Util::String& markup)
{
    information->SetText(markup);
    // Laid out whether or not the text changed, unlike in Refresh.
    Layout();
    return markup;
}

bool CPropertyPageTopbar::Refresh(const std::vector<CPropertyPageInfo*>& pages, const CPropertyPageInfo* current)
{
    bool changed = trail->Update(pages, current);
    // SetText stands left of the "or" so that it runs even when the trail has already changed.
    // Without a current page the old text stays.
    if (current)
        changed = information->SetText(current->GetInfoText()) || changed;
    if (changed) {
        Layout();
        update();
    }
    return changed;
}

void CPropertyPageTopbar::Layout(int width)
{
    if (width == 0)
        width = this->width();
    if (width <= 0)
        return;
    const int trailHeight = trailShown ? trail->GetHeightForWidth(width - 2) : 0;
    const int informationHeight = informationShown ? information->GetHeightForWidth(width) : 0;
    // With a trail 20 high and information 40 high, the trail starts at y 4 and the information at
    // 32, ending at 72. The fixed height of 76 then leaves one margin below.
    int y = kMargin;
    if (trailShown) {
        trail->setGeometry(kMargin, y, width - 2 * kMargin, trailHeight);
        y += trailHeight + 2 * kMargin;
    }
    if (informationShown)
        information->setGeometry(kMargin, y, width - 2 * kMargin, informationHeight);
    // A new height can bring a resizeEvent and with it another call of this method. The heights
    // follow from the width, which this line does not change, so the second pass arrives at the
    // same height and it ends there.
    setFixedHeight(informationHeight + 4 * kMargin + trailHeight);
}

void CPropertyPageTopbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CPropertyPageTopbar::contextMenuEvent(QContextMenuEvent* event)
{
    if (!trailShown && !informationShown)
        return;
    // A menu opened by the keyboard has no useful mouse position. The top left corner stands in
    // for it, which selects the trail if that is shown.
    const QPoint point = event->reason() == QContextMenuEvent::Keyboard ? QPoint(0, 0) : event->pos();
    // With one strip shown, that strip is meant wherever the click was. With both, the height
    // decides: a trail from y 4 with height 20 has its bottom at 23, so clicks down to 24 count as
    // the trail.
    const bool hideTrail = trailShown && (!informationShown || point.y() <= trail->geometry().bottom() + 1);
    QMenu menu;
    QAction* hide = menu.addAction(QStringLiteral("&Hide"));
    // A menu closed without a choice gives null, which also differs from the action.
    if (menu.exec(mapToGlobal(point)) != hide)
        return;
    if (hideTrail) {
        MFCUtil::MessageBoxNoRemind("You can show the breadcrumb trail by checking Breadcrumb Trail in the View menu",
                                    "Hide Breadcrumb Trail", MFCUtil::MB_ICONINFORMATION);
        emit HideRequested(AppCommand::BreadcrumbTrail);
    } else {
        MFCUtil::MessageBoxNoRemind("You can show the information bar by checking Information Bar in the View menu",
                                    "Hide Information Bar", MFCUtil::MB_ICONINFORMATION);
        emit HideRequested(AppCommand::InformationBar);
    }
}

int CPropertyPageTopbar::GetHelpText(const QPoint&, Util::String& text)
{
    text = "The Information Bar displays context-sensitive help for the current page. You can hide it by "
           "right-clicking or unchecking the Information Bar entry in the View menu.";
    return HELP_TOP_BAR;
}

#include "moc_TopBar.cpp"
