#pragma once

// The Products page: the resource bar on the left, the system diagram on the
// right. As a page it tells the user what is still missing, is done once the
// loudspeakers the controller needs are wired, and checks the system when the
// user moves on (front loudspeakers, the Kestrux and Kemro sources, the
// loudspeaker wiring, room correction). It hands printing to the diagram.

#include "ui/pageinfo/PropertyPageInfo.h"
#include "uiframework/controls/SplitterView.h"
#include "uiframework/printing/Printable.h"

#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CProduct;
class CProductCtrl;
class CResourceBar;

class CProductView : public MFCUtil::CSplitterView, public CPropertyPageInfo, public MFCUtil::CPrintable {
    Q_OBJECT
public:
    enum : int {
        ID_VIEW_LEGEND = 32274,
        ID_VIEW_RESOURCE_BAR = 32307,
        // Commands of the information text's links.
        ID_FILE_FETCH = 32423,
        ID_INSERT_CONTROLLER = 32260,
        ID_INSERT_SOURCE = 458,
        ID_INSERT_SPEAKER = 457,
    };

    // The canvas belongs to the page's owner; the page shows it as its
    // second pane.
    CProductView(CProductCtrl& canvas, QWidget* parent);
    ~CProductView() override;

    CResourceBar& GetResourceBar() const { return *resourceBar; }
    CProductCtrl& GetCanvas() const { return canvas; }
    QWidget* GetLegend() const { return legend; }
    bool IsLegendShown() const { return legendShown; }

    // --- the page ---
    Util::String GetInfoText() const override;
    bool IsDone() const override;
    bool IsReady() const override;
    Util::String GetTitle() const override { return "Products"; }
    bool OnEnter(int step) override;
    bool OnLeave(int step) override;

    // --- printing: the diagram's ---
    bool PreparePrinting() override;
    void BeginPrinting() override;
    void EndPrinting() override;
    void PrintPage() override;
    bool CanPrint() override;
    void PrepareDC() override;

    void OnViewLegend();
    void OnViewResourceBar();

private:
    void RegisterCommands();
    // The leave checks that run only when moving on; false stays.
    bool CheckFrontSpeakers(CProduct& controller);
    void CheckKestruxSettings(CProduct& controller);
    void OfferKemroInputSettings(CProduct& controller);
    bool CheckSpeakerWiring();
    // Whether a source's audio or video outputs are all unlinked, which the
    // text asks the user to link: a walk of every product, made again only
    // once the system changed since the last (its products, links or values).
    bool SourcesWaitForLinks() const;

    CProductCtrl& canvas;
    CResourceBar* resourceBar;
    QPointer<QWidget> legend;
    bool legendShown = false;
    // What the system was when SourcesWaitForLinks last walked it.
    struct SystemSeen {
        std::uint64_t noted = 0;
        std::uint64_t valueWrites = 0;
        std::uint64_t links = 0;
        std::size_t products = 0;
        bool operator==(const SystemSeen&) const = default;
    };
    mutable std::optional<SystemSeen> walkedAt;
    mutable bool sourcesWaiting = false;
};

// The products the information text asks the user to connect: sources with
// audio (video) outputs of which none is linked, last product first.
std::vector<CProduct*> GetProductsWithUnconnectedAudio();
std::vector<CProduct*> GetProductsWithUnconnectedVideo();
