/*
 * Holds the process-wide pointer to the application's services; while it is null,
 * GetItemApplication hands out a static default object instead.
 */
#include "model/items/ItemApplication.h"

#include <atomic>

namespace {

class DefaultItemApplication final : public IItemApplication {
public:
    bool IsDeveloperMode() const override { return false; }
    Util::Vector<MemoryMapRecord>* GetMemoryMap() override { return nullptr; }
    bool UseMetricUnits() const override { return true; }
    void SetItemTreeIcon(CItem&, int) override {}
};

DefaultItemApplication defaultApplication;
std::atomic<IItemApplication*> registeredApplication{nullptr};

}  // namespace

void SetItemApplication(IItemApplication* application)
{
    registeredApplication.store(application);
}

IItemApplication& GetItemApplication()
{
    // Loaded once into a local, so the null test and the returned reference agree even if another
    // thread registers in between.
    IItemApplication* application = registeredApplication.load();
    return application ? *application : defaultApplication;
}
