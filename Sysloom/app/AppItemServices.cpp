/*
 * Answers the settings items from the application's current state at the time of each call; only
 * the memory map is kept here.
 */
#include "app/AppItemServices.h"

#include "app/ConfigApp.h"
#include "app/MainFrame.h"

bool CAppItemServices::IsDeveloperMode() const
{
    return app.developerMode;
}

Util::Vector<MemoryMapRecord>* CAppItemServices::GetMemoryMap()
{
    if (!app.developerMode)
        return nullptr;
    // Sized once, on first request; later calls return the same records with their contents.
    if (memoryMap.size() != static_cast<size_t>(kMemoryMapBits))
        memoryMap.assign(static_cast<size_t>(kMemoryMapBits), MemoryMapRecord{});
    return &memoryMap;
}

bool CAppItemServices::UseMetricUnits() const
{
    const CMainFrame* frame = app.GetMainFrame();
    // Without a main window the answer is metric.
    return frame ? frame->UseMetricUnits() : true;
}

void CAppItemServices::SetItemTreeIcon(CItem& folder, int iconId)
{
    if (CMainFrame* frame = app.GetMainFrame())
        if (IExplorerPart* explorer = frame->GetExplorerIfMade())
            explorer->SetFolderIcon(folder, iconId);
}
