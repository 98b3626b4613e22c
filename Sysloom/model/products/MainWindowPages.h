#pragma once

// What the model and the document ask of the main window's pages: each
// product's pages added, sorted and removed, their data exchanged with the
// items, the display mode and how far the user has gone through the pages.

#include "foundation/String.h"

class CProduct;

// The pages the model adds to the main window for a product.
enum class PageKind {
    LogicalConnections,
    ListProperties,
    SoftKeys,
    SpeakerConnections,
    SourceConnections,
    BassManagement,
    SpeakerDistance,
    SpeakerCalibrationStore,
    RoomCorrection,
    Presets,
    Store,
    TunerPresets,
};

// A page of the main window as the shell numbers it; 0 is no page.
using PageId = int;

class IMainWindowPages {
public:
    virtual ~IMainWindowPages() = default;

    // Appends a page of the kind for the product (category: the folder a
    // property-list page shows) and answers its number; 0 when the product
    // has no page of that kind.
    virtual PageId AddPage(PageKind kind, CProduct* product, const Util::String& category) = 0;
    virtual void RemovePagesOf(const CProduct& product) = 0;
    virtual int GetPageCount() const = 0;
    virtual void SortPages() = 0;
    // Shows the main window's current page again.
    virtual void ShowCurrentPage() = 0;
    virtual void ShowProductsPage() = 0;
    // Fills a source-connections page's list.
    virtual void FillSourceConnections(PageId page) = 0;
    // Exchanges the data of the product's dialog pages (save: controls to items).
    virtual void ExchangePageData(const CProduct& product, bool save) = 0;
    virtual void UpdatePaletteTabs() = 0;
    // Every soft-keys page reloads its key grid from its product's soft keys.
    virtual void ReloadSoftKeyPages() = 0;
    // Exchanges the data of the product's soft-keys page alone (save: controls
    // to items).
    virtual void ExchangeSoftKeyPageData(const CProduct& product, bool save) = 0;
    // The main window's display mode (0: the system's pages).
    virtual void SetDisplayMode(int mode) = 0;
    virtual bool IsProductsPageDone() const = 0;
    // Marks the pages up to the index done.
    virtual void SetPagesDone(int lastPage) = 0;
    // The index of the last page done; -1 without pages.
    virtual int GetLastDonePage() const = 0;
};

// The registered shell's pages.
IMainWindowPages& GetMainWindowPages();
