/*
 * Keeps the windows and pages the model asks for in plain containers, where tests can look them up
 * by product. Pages stay in the order they were added.
 */
#include "model/FakeShell.h"

#include <algorithm>

std::vector<PageKind> FakeShell::PageKindsOf(const CProduct* product) const
{
    std::vector<PageKind> kinds;
    for (const Page& page : pages)
        if (page.product == product)
            kinds.push_back(page.kind);
    return kinds;
}

int FakeShell::CountCalls(const std::string& name) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

void FakeShell::CreateProductWindow(CProduct& product, int, int)
{
    windows.insert(&product);
}

// Tracks visibility apart from existence: hiding a window leaves it in windows.
void FakeShell::ShowProductWindow(CProduct& product, bool shown)
{
    if (shown)
        hiddenWindows.erase(&product);
    else
        hiddenWindows.insert(&product);
}

void FakeShell::DestroyProductWindow(CProduct& product)
{
    windows.erase(&product);
    hiddenWindows.erase(&product);
}

PageId FakeShell::AddPage(PageKind kind, CProduct* product, const Util::String& category)
{
    pages.push_back(Page{nextPage, kind, product, category});
    // Returns the number just stored in the page, then advances, so a removed page's number is not
    // given out again.
    return nextPage++;
}

void FakeShell::RemovePagesOf(const CProduct& product)
{
    std::erase_if(pages, [&](const Page& page) { return page.product == &product; });
}
