#pragma once

// What the settings items ask of the program: developer mode and its memory
// map, the distance units and the item tree's folder icons.

#include "model/items/ItemApplication.h"

class CConfigApp;

class CAppItemServices final : public IItemApplication {
public:
    explicit CAppItemServices(CConfigApp& app) : app(app) {}

    bool IsDeveloperMode() const override;
    Util::Vector<MemoryMapRecord>* GetMemoryMap() override;
    bool UseMetricUnits() const override;
    void SetItemTreeIcon(CItem& folder, int iconId) override;

private:
    CConfigApp& app;
    Util::Vector<MemoryMapRecord> memoryMap;
};
