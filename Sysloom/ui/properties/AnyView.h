#pragma once

// A property page made into a page of the main window: it is built without a
// sheet, so that the main window holds it as a child window, and entering and
// leaving it exchange its controls' data as a sheet would on changing tabs.

#include "ui/pageinfo/PropertyPageInfo.h"
#include "uiframework/dialogs/PropertySheet.h"

#include <utility>

template <class Page>
class CAnyView : public Page, public CPropertyPageInfo {
public:
    template <class... Arguments>
    explicit CAnyView(CProduct* product, Arguments&&... arguments)
        : Page(nullptr, product, std::forward<Arguments>(arguments)...), CPropertyPageInfo(this, product)
    {
    }

    bool OnEnter(int /*step*/) override
    {
        SetDone(true);
        Page::EnsureInitialised();
        return Page::UpdateData(false) && Page::OnSetActive();
    }
    bool OnLeave(int /*step*/) override
    {
        SetDone(true);
        return Page::UpdateData(true) && Page::OnKillActive();
    }
};
