#pragma once

// The parts of the main window whose page libraries have not joined the
// program yet: each holds its place with an empty page under its own title and
// answers as a program without the part would.

#include "model/products/ModelShell.h"
#include "ui/pageinfo/MainWindowParts.h"

#include <QWidget>

// An empty page of the sequence.
class CPlaceholderPage : public QWidget, public CPropertyPageInfo {
    Q_OBJECT
public:
    CPlaceholderPage(const Util::String& title, CProduct* product, QWidget* parent);

    Util::String GetInfoText() const override;
    Util::String GetTitle() const override { return title; }

private:
    Util::String title;
};

// The title of a product's page of the kind.
Util::String PlaceholderPageTitle(PageKind kind, const Util::String& category);

class CPlaceholderProductsPage final : public IProductsPagePart {
public:
    explicit CPlaceholderProductsPage(QWidget* parent);

    CPropertyPageInfo& GetPage() override { return *page; }
    void CreateProductWindow(CProduct& product, int x, int y) override { headless.CreateProductWindow(product, x, y); }
    bool HasProductWindow(const CProduct& product) const override { return headless.HasProductWindow(product); }
    void ShowProductWindow(CProduct& product, bool shown) override { headless.ShowProductWindow(product, shown); }
    void RefreshProductWindow(CProduct& product) override { headless.RefreshProductWindow(product); }
    void DestroyProductWindow(CProduct& product) override { headless.DestroyProductWindow(product); }
    bool HasDiagram() const override { return headless.HasDiagram(); }
    void RedrawDiagram() override { headless.RedrawDiagram(); }
    void InvalidateConnection(CProduct& product, CConnection& connector) override
    {
        headless.InvalidateConnection(product, connector);
    }
    void RecalcWindowSizes() override { headless.RecalcWindowSizes(); }
    void PlaceSpeakerWindows() override { headless.PlaceSpeakerWindows(); }
    bool GetViewOption(ViewOption option) const override { return headless.GetViewOption(option); }
    void SetViewOption(ViewOption option, bool on) override { headless.SetViewOption(option, on); }
    bool GetProductWindowPlace(const CProduct& product, double& left, double& top) const override
    {
        return headless.GetProductWindowPlace(product, left, top);
    }
    void MoveProductWindow(CProduct& product, double left, double top) override
    {
        headless.MoveProductWindow(product, left, top);
    }
    void AutoArrange() override { headless.AutoArrange(); }
    void UpdatePaletteTabs() override { headless.UpdatePaletteTabs(); }
    void RunInsertSpeakerDialog(int position) override { headless.RunInsertSpeakerDialog(position); }
    void SaveWindowLayout() override {}
    void RestoreWindowLayout() override {}

private:
    CPlaceholderPage* page;
    CHeadlessShell headless;
};

class CPlaceholderExplorer final : public IExplorerPart {
public:
    explicit CPlaceholderExplorer(QWidget* parent);

    QWidget* GetWindow() override { return window; }
    void AddToItemTree(CItem& root) override { headless.AddToItemTree(root); }
    void RemoveFromItemTree(CItem& root) override { headless.RemoveFromItemTree(root); }
    void RefreshPropertyTree() override { headless.RefreshPropertyTree(); }
    void ShowFolder(CItem* /*folder*/) override {}
    bool CanStep(bool /*forward*/) const override { return false; }
    void Step(bool /*forward*/) override {}

private:
    QWidget* window;
    CHeadlessShell headless;
};
