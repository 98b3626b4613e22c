#pragma once

// The page interface: every page of the main window's page sequence (the start
// and finish pages, the Products page, the products' own pages, the Store page)
// mixes it in, whatever widget it is built on. The main window asks a page for
// its title, its information-bar text, its place in the sequence, whether it
// applies and whether the user may go on, and tells it when the user enters or
// leaves it.

#include "foundation/String.h"

class CProduct;
class QWidget;

class CPropertyPageInfo {
public:
    // Sort orders of the pages that have a fixed place.
    enum : int { SORT_START = -1000, SORT_STORE = 999, SORT_FINISH = 1000 };

    CPropertyPageInfo(QWidget* window, CProduct* product) : window(window), product(product) {}
    virtual ~CPropertyPageInfo() = default;
    CPropertyPageInfo(const CPropertyPageInfo&) = delete;
    CPropertyPageInfo& operator=(const CPropertyPageInfo&) = delete;

    // The information bar's text, in its mark-up (command and help links,
    // strong, em, ul, red, img). Asked again at every idle update, so it may
    // follow the state of the system. Text from a product or a document goes
    // through MFCUtil::CHyperlink::Escape first.
    virtual Util::String GetInfoText() const = 0;
    // The page's place in the sequence; pages of equal order keep the order
    // in which they were added.
    virtual int GetSortOrder() const { return 0; }
    // Whether the user has visited the page.
    virtual bool IsDone() const { return done; }
    virtual void SetDone(bool on) { done = on; }
    // Whether the page applies to the current system; an unavailable page is
    // passed over by Next, Previous and the breadcrumb trail.
    virtual bool IsAvailable() const { return true; }
    // Whether the user may go beyond this page.
    virtual bool IsReady() const { return true; }
    virtual Util::String GetTitle() const = 0;
    // The page is about to become current; false refuses. step: the new
    // page's position minus the old one's (0 when either is not in the list,
    // 1 when no page was shown before).
    virtual bool OnEnter(int /*step*/)
    {
        done = true;
        return true;
    }
    // The page is about to stop being current; false keeps the user on it (the
    // page shows its own message first).
    virtual bool OnLeave(int /*step*/) { return true; }

    QWidget* GetWnd() const { return window; }
    CProduct* GetOwner() const { return product; }
    // The information text last shown for the page, as the bar holds it.
    const Util::String& GetShownInfoText() const { return shownInfoText; }
    void SetShownInfoText(const Util::String& text) { shownInfoText = text; }

private:
    Util::String shownInfoText;
    bool done = false;
    QWidget* window;
    CProduct* product;
};
