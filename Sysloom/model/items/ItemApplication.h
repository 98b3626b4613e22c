#pragma once

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <cstdint>

class CItem;

// One bit of the developer memory map: the address that covers the bit and
// the path of the item that stored it last.
struct MemoryMapRecord {
    int32_t byte = 0;
    int32_t bit = 0;
    int32_t length = 0;
    Util::String path;
};

// What the settings items ask of the application and its main window. The
// application shell implements it and registers it with SetItemApplication;
// until then a default answers (no developer mode, metric units, no tree).
class IItemApplication {
public:
    virtual ~IItemApplication() = default;

    // The developer switch: while it is on, stored addresses are recorded in
    // the memory map.
    virtual bool IsDeveloperMode() const = 0;

    // The developer memory map (one record per bit of the first 2,048 image
    // bytes), or null when the application keeps none.
    virtual Util::Vector<MemoryMapRecord>* GetMemoryMap() = 0;

    // The main window's distance-units option (true: metres).
    virtual bool UseMetricUnits() const = 0;

    // Shows a new icon for a folder's row in the main window's item tree,
    // when that tree exists.
    virtual void SetItemTreeIcon(CItem& folder, int iconId) = 0;
};

// Number of memory-map records: one per bit of the first 2,048 image bytes.
constexpr int32_t kMemoryMapBits = 16384;

// Registers the application's services (null restores the default). The
// caller keeps the object alive while it is registered.
void SetItemApplication(IItemApplication* application);
IItemApplication& GetItemApplication();
