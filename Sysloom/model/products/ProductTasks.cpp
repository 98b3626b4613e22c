// The main window's pages and configuration tasks of a product.

#include "model/items/Item.h"
#include "model/products/ModelDocument.h"
#include "model/products/DiagramView.h"
#include "model/products/MainWindowPages.h"
#include "model/products/Product.h"

// Rebuilds the product's main window pages and its task list from scratch, choosing both by the
// product's family, type flags and controller role. Old pages are removed first, then pages are
// added in a fixed sequence, some standing alone and some also attached to a task. The diagram is
// redrawn and the document notified only once the list is complete.
void CProduct::AddTasks()
{
    IDiagramView& diagram = GetDiagramView();
    IMainWindowPages& pages = GetMainWindowPages();
    // The pages of earlier tasks go now, and the tasks with them.
    pages.RemovePagesOf(*this);
    tasks.clear();
    // A page joins a task only when AddPage returns a nonzero id; without a task it stands alone.
    auto addPage = [&](PageKind kind, CTask* task = nullptr, const Util::String& category = {}) {
        const PageId page = pages.AddPage(kind, this, category);
        if (task && page)
            task->AddPage(page);
        return page;
    };

    if (GetSourcesItem())
        addPage(PageKind::LogicalConnections);
    // Each shown top-level folder gets its own property page, with the folder's name as category.
    if (rootItem && HasTypeFlag(TypeFlags::Comms)) {
        for (CItem* folder = rootItem->GetFirstChild(); folder; folder = folder->GetNextSibling())
            if (folder->IsCategoryShown())
                addPage(PageKind::ListProperties, nullptr, folder->GetName());
    }
    if (HasSoftKeys() && !IsGreltFamily())
        addPage(PageKind::SoftKeys);

    const bool controller = IsController();
    CTask review("Review");
    if (controller)
        addPage(PageKind::SpeakerConnections, &review);
    if (controller || IsFalvoFamily() || IsKalvo() || IsMirta() || IsVexa() || IsSorvek() || IsTavin() ||
        IsHovanFamily())
        pages.FillSourceConnections(addPage(PageKind::SourceConnections, &review));
    // Added even when neither condition above gave it a page. The task goes into the list only
    // after its pages are attached, since push_back stores a copy and later changes to the local
    // would be lost.
    tasks.push_back(review);

    if (IsHovanFamily() || IsTavin()) {
        CTask speakers("Speaker setup");
        addPage(PageKind::BassManagement, &speakers);
        addPage(PageKind::SpeakerDistance, &speakers);
        addPage(PageKind::SpeakerCalibrationStore, &speakers);
        tasks.push_back(speakers);
        if (HasTypeFlag(TypeFlags::RoomCorrection)) {
            CTask roomCorrection("Room correction");
            addPage(PageKind::RoomCorrection, &roomCorrection);
            tasks.push_back(roomCorrection);
        }
        CTask presets("Presets");
        addPage(PageKind::Presets, &presets);
        tasks.push_back(presets);
    }
    // Here the speaker task holds just the calibration page, without bass management or distance.
    if (IsOfClass(ProductClass::Falvo) && controller) {
        CTask speakers("Speaker setup");
        addPage(PageKind::SpeakerCalibrationStore, &speakers);
        tasks.push_back(speakers);
    }
    if (HasTypeFlag(TypeFlags::Comms))
        addPage(PageKind::Store);
    if (type->HasTuner())
        addPage(PageKind::TunerPresets);

    diagram.RedrawDiagram();
    GetModelDocument().OnSystemChanged();
}
