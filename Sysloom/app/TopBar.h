#pragma once

// The bar above the current page: the breadcrumb trail of the page sequence
// and, under it, the information bar with the current page's text and links.
// Either strip can be hidden; their visibility is kept between runs.

#include "foundation/String.h"
#include "uiframework/controls/Hyperlink.h"
#include "uiframework/core/WndHelper.h"

#include <QWidget>

#include <vector>

class CPropertyPageInfo;
class QMenu;

namespace MFCUtil {
class CWndInfo;
}

// The trail: the titles of the available pages up to the current one as
// links, the current one marked, and a "Next" link to the first page still to
// be done.
class CBreadcrumbTrail : public MFCUtil::CHyperlink {
    Q_OBJECT
public:
    // Finds a page by its window id, for the links' help texts.
    using PageFinder = std::function<CPropertyPageInfo*(int id)>;

    explicit CBreadcrumbTrail(QWidget* parent, PageFinder findPage);

    // The trail's mark-up for the pages; titles are shown as they are.
    static Util::String BuildMarkup(const std::vector<CPropertyPageInfo*>& pages, const CPropertyPageInfo* current);
    // Rebuilds the trail; true when it changed.
    bool Update(const std::vector<CPropertyPageInfo*>& pages, const CPropertyPageInfo* current);
    int GetHelpText(const QPoint& point, Util::String& text) override;

    // The help code of the trail's background.
    enum : int { HELP_TRAIL = 700 };

private:
    PageFinder findPage;
};

// The information text of the current page beside the information icon.
class CInformationBar : public QWidget {
    Q_OBJECT
public:
    explicit CInformationBar(QWidget* parent);

    // Sets the mark-up; true when it changed.
    bool SetText(const Util::String& markup);
    MFCUtil::CHyperlink& GetText() const { return *text; }
    int GetHeightForWidth(int width) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    MFCUtil::CWndInfo* icon;
    MFCUtil::CHyperlink* text;
};

class CPropertyPageTopbar : public QWidget, public MFCUtil::CWndHelper {
    Q_OBJECT
public:
    CPropertyPageTopbar(QWidget* parent, CBreadcrumbTrail::PageFinder findPage);

    // The bar's own help, wherever a strip has none of its own.
    int GetHelpText(const QPoint& point, Util::String& text) override;
    enum : int { HELP_TOP_BAR = 470 };

    CBreadcrumbTrail& GetTrail() const { return *trail; }
    CInformationBar& GetInformationBar() const { return *information; }

    bool IsTrailShown() const { return trailShown != 0; }
    bool IsInformationShown() const { return informationShown != 0; }
    void ShowTrail(bool show);
    void ShowInformation(bool show);
    // The page's information text; answers the text the bar then holds.
    Util::String SetInformationText(const Util::String& markup);
    // The idle refresh: the trail and the current page's text again; true when
    // either changed.
    bool Refresh(const std::vector<CPropertyPageInfo*>& pages, const CPropertyPageInfo* current);
    // Gives the strips their heights for the width (0: the bar's own).
    void Layout(int width = 0);

    static constexpr int kMargin = 4;

signals:
    // The user chose to hide a strip: the command that switches it.
    void HideRequested(int command);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CBreadcrumbTrail* trail;
    CInformationBar* information;
    int& trailShown;
    int& informationShown;
};
