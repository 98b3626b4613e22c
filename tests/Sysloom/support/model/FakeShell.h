/*
 * Replaces the program's windows with containers and flags that a test can read or set. Requests
 * with a lasting effect, such as windows, tree roots, pages and view options, update that state
 * and are answered from it later. Most others only leave their name in calls, so a test can check
 * that a redraw or refresh was asked for and in what order.
 */
#pragma once

// A shell that records what the model asks of the windows: product windows,
// the item tree, pages with their kinds, redraws and commands.

#include "model/products/ModelShell.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class FakeShell : public CHeadlessShell {
public:
    // The product pointer is only compared, for lookup and removal, and does not own the product.
    struct Page {
        PageId id;
        PageKind kind;
        const CProduct* product;
        std::string category;
    };

    // Calls that change nothing the fake keeps, by name, in order.
    std::vector<std::string> calls;
    // Holds shown and hidden windows alike; a product leaves it only through DestroyProductWindow.
    std::set<const CProduct*> windows;
    std::set<const CProduct*> hiddenWindows;
    std::set<const CItem*> itemTree;
    std::vector<Page> pages;
    // Needs an entry for each option that is queried, because GetViewOption uses at(), which
    // throws for a missing key.
    std::map<ViewOption, bool> viewOptions{
        {ViewOption::Comms, false}, {ViewOption::AudioSource, true}, {ViewOption::Video, true}, {ViewOption::Speaker, true}};
    bool mainWindow = true;
    bool diagram = true;
    bool metric = true;
    bool developerMode = false;
    bool greltSwitch = false;
    // Back at 0 when each BeginWaitCursor has had its EndWaitCursor; a negative value means one
    // end too many.
    int waitCursorDepth = 0;
    CItem* shownFolder = nullptr;

    // The pages of a product, and their kinds in order.
    std::vector<PageKind> PageKindsOf(const CProduct* product) const;
    int CountCalls(const std::string& name) const;

    void CreateProductWindow(CProduct& product, int x, int y) override;
    // True for a hidden window as well, since hiding does not remove it from windows.
    bool HasProductWindow(const CProduct& product) const override { return windows.count(&product) != 0; }
    void ShowProductWindow(CProduct& product, bool shown) override;
    void RefreshProductWindow(CProduct&) override { calls.push_back("RefreshProductWindow"); }
    void DestroyProductWindow(CProduct& product) override;

    bool HasMainWindow() const override { return mainWindow; }
    // A set, so adding the same root twice leaves one entry.
    void AddToItemTree(CItem& root) override { itemTree.insert(&root); }
    void RemoveFromItemTree(CItem& root) override { itemTree.erase(&root); }
    void RefreshPropertyTree() override { calls.push_back("RefreshPropertyTree"); }
    // Both logged and kept: the log shows how often, shownFolder only the latest folder, which may
    // be null.
    void ShowFolder(CItem* folder) override
    {
        calls.push_back("ShowFolder");
        shownFolder = folder;
    }
    PageId AddPage(PageKind kind, CProduct* product, const Util::String& category) override;
    void RemovePagesOf(const CProduct& product) override;
    int GetPageCount() const override { return static_cast<int>(pages.size()); }
    void SortPages() override { calls.push_back("SortPages"); }
    void ShowProductsPage() override { calls.push_back("ShowProductsPage"); }
    void FillSourceConnections(PageId) override { calls.push_back("FillSourceConnections"); }
    // The direction is part of the logged name, so a test can tell saving from loading without
    // seeing the argument.
    void ExchangePageData(const CProduct&, bool save) override { calls.push_back(save ? "SavePages" : "LoadPages"); }
    void UpdatePaletteTabs() override { calls.push_back("UpdatePaletteTabs"); }
    void ReloadSoftKeyPages() override { calls.push_back("ReloadSoftKeyPages"); }
    void ExchangeSoftKeyPageData(const CProduct&, bool save) override
    {
        calls.push_back(save ? "SaveSoftKeyPage" : "LoadSoftKeyPage");
    }

    bool HasDiagram() const override { return diagram; }
    void RedrawDiagram() override { calls.push_back("RedrawDiagram"); }
    void InvalidateConnection(CProduct&, CConnection&) override { calls.push_back("InvalidateConnection"); }
    void RecalcWindowSizes() override { calls.push_back("RecalcWindowSizes"); }
    void PlaceSpeakerWindows() override { calls.push_back("PlaceSpeakerWindows"); }
    bool GetViewOption(ViewOption option) const override { return viewOptions.at(option); }
    void SetViewOption(ViewOption option, bool on) override { viewOptions[option] = on; }
    // The number goes into the entry: command 12 is logged as "Command 12", and CountCalls needs
    // that whole text.
    void SendCommand(int command) override { calls.push_back("Command " + std::to_string(command)); }

    void BeginWaitCursor() override { ++waitCursorDepth; }
    void EndWaitCursor() override { --waitCursorDepth; }
    void StopPortScan() override { calls.push_back("StopPortScan"); }
    bool UseMetricUnits() const override { return metric; }
    // Changes what UseMetricUnits answers from then on, and is not logged.
    void SetMetric(bool on) override { metric = on; }
    bool IsDeveloperMode() const override { return developerMode; }
    bool IsGreltSwitchOn() const override { return greltSwitch; }
    // Work handed to the user-interface thread runs at once, and is counted.
    void RunOnUiThread(const std::function<void()>& work) override
    {
        // Logged before the work runs, so calls made by the work come after this entry.
        calls.push_back("RunOnUiThread");
        work();
    }

private:
    // Starts at 1 and only grows, so no page of this shell has the number 0.
    PageId nextPage = 1;
};
