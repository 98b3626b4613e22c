#pragma once

// The parts of the main window that the page libraries build and the main
// window holds: the Products page with its diagram, the explorer of the
// settings tree (tree and list), and the print-all view. The main window
// forwards the model's requests to them; until a library provides one, the
// main window holds a placeholder that answers as a program without the part.

#include "model/products/DiagramView.h"
#include "model/products/DiagramWindows.h"
#include "ui/pageinfo/PropertyPageInfo.h"

class CItem;
class QRect;
class QWidget;

// The Products page and its diagram of product windows: it answers the
// model's requests about product windows and the diagram's view.
class IProductsPagePart : public IDiagramWindows, public IDiagramView {
public:
    // The page as the main window's page list holds it.
    virtual CPropertyPageInfo& GetPage() = 0;

    virtual void UpdatePaletteTabs() = 0;
    virtual void RunInsertSpeakerDialog(int position) = 0;
};

// The explorer of the advanced view: the settings tree and the list of the
// folder chosen in it.
class IExplorerPart {
public:
    virtual ~IExplorerPart() = default;

    virtual QWidget* GetWindow() = 0;
    virtual void AddToItemTree(CItem& root) = 0;
    virtual void RemoveFromItemTree(CItem& root) = 0;
    virtual void RefreshPropertyTree() = 0;
    // The list shows the folder's items.
    virtual void ShowFolder(CItem* folder) = 0;
    // One step back or forward in the tree's selection history; false when
    // none is possible.
    virtual bool CanStep(bool forward) const = 0;
    virtual void Step(bool forward) = 0;
    // Find (Ctrl+F): selects the next folder or item whose name matches the
    // text, after the one found last or from the start when restart; flags 1
    // downwards, 2 whole names only, 4 case as typed. False when none matches;
    // else found is the screen rectangle of what was found.
    virtual bool FindNext(const Util::String& /*text*/, unsigned /*flags*/, bool /*restart*/, QRect& /*found*/)
    {
        return false;
    }
    // The folder's picture in the tree changed (an optional folder was
    // switched on or off).
    virtual void SetFolderIcon(CItem& /*folder*/, int /*iconId*/) {}
    // The list's switchable columns by index (3 "Description" to 10 "Memory
    // Address"): whether one is shown; showing or hiding it (kept in the
    // settings).
    virtual bool IsColumnVisible(int /*index*/) const { return false; }
    virtual void SetColumnVisible(int /*index*/, bool /*on*/) {}
};

// The hidden view through which every page of the sequence is printed.
class IPrintAllPart {
public:
    virtual ~IPrintAllPart() = default;

    virtual QWidget* GetWindow() = 0;
    // Whether a print or print preview runs now (commands then go to it).
    virtual bool IsPrinting() const = 0;
    // Whether what runs is a print preview.
    virtual bool IsPreviewing() const = 0;
    // File > Print, Print Preview and Printer Setup; false when nothing was
    // printed or shown.
    virtual bool PrintAll() = 0;
    virtual bool PreviewAll() = 0;
    virtual bool PrinterSetup() = 0;
};
