#pragma once

// A configuration task: a named group of the main window's pages for one
// product ("Review", "Speaker setup", "Room correction", "Presets").

#include "foundation/String.h"
#include "foundation/Vector.h"
#include "model/products/MainWindowPages.h"

class CTask {
public:
    explicit CTask(const Util::String& name) : name(name) {}
    CTask(const CTask&) = default;
    CTask& operator=(const CTask&) = default;
    virtual ~CTask() = default;

    const Util::String& GetName() const { return name; }
    bool IsNamed() const { return flag; }
    // The pages in order; the main window owns them.
    const Util::Vector<PageId>& GetPages() const { return pages; }
    void AddPage(PageId page) { pages.push_back(page); }

private:
    Util::String name;
    bool flag = true;
    Util::Vector<PageId> pages;
};
