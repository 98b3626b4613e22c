// The product operations that need a product: the unattended store of the
// "-d" switch, caught halfway through its store into a simulated controller,
// and the list of the properties a product's identity answered.

#include "Gallery.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/FakeLink.h"
#include "model/ModelTest.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/ModelDocument.h"
#include "model/products/ModelShell.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/Typeable.h"
#include "platform/Clock.h"
#include "ui/operations/AutoStoreDialog.h"
#include "ui/operations/FetchPropertiesList.h"

#include <QTest>
#include <QVBoxLayout>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Gallery {

namespace {

// A controller in memory whose fifth write waits until the picture is taken,
// so that the store shows its progress.
class HeldLink : public FakeLink {
public:
    std::atomic<bool> holding = false;

    void Write(int area, int offset, const void* data, int count, TransferProgress* progress) override
    {
        if (++writes == kHeldWrite) {
            holding = true;
            std::unique_lock lock(mutex);
            released.wait(lock, [this] { return !held; });
        }
        FakeLink::Write(area, offset, data, count, progress);
    }
    void Release()
    {
        {
            const std::lock_guard lock(mutex);
            held = false;
        }
        released.notify_all();
    }

private:
    static constexpr int kHeldWrite = 5;
    std::atomic<int> writes = 0;
    std::mutex mutex;
    std::condition_variable released;
    bool held = true;
};

// The document the store was started with, on a USB serial port, connected.
class StoreDocument : public CHeadlessDocument {
public:
    Util::String GetCommPort() const override { return "/dev/ttyUSB0"; }
    Util::String GetPathName() const override { return "/home/sam/Documents/Living room.ovl"; }
    void ConnectToProduct(CProduct*, const Util::String&, bool) override {}
};

void ShowAutomaticStore(Pictures& pictures, const CProductType* type)
{
    // The store's pauses between blocks pass at once.
    Platform::ManualClock clock;
    Platform::ScopedClock scopedClock(clock);
    HeldLink link;
    link.identity = Util::ProductID(type->GetCode());
    link.areas[0] = Util::Buffer(0x100000);
    std::memset(link.areas[0].data(), 0xFF, link.areas[0].size());
    // An empty type directory, as a controller leaves the factory.
    const CTypeable empty(nullptr);
    std::memcpy(link.areas[0].data() + CTypeable::GetDirectoryAddress(), empty.GetDirectory().data(),
                CTypeable::directorySize);
    link.areas[0][CTypeable::GetDirectoryAddress() + 8] = 0;
    link.areas[2] = Util::Buffer(0x10000);
    SetProductLink(&link);
    StoreDocument document;
    SetModelDocument(&document);
    CProduct::Create(type, false, false);
    {
        // Shown modeless (it deletes itself once closed), since its run starts as it opens.
        CAutoStoreDialog* store = new CAutoStoreDialog(nullptr);
        CAutoStoreDialog* open = store;
        store->CreateModeless(&open);
        if (!QTest::qWaitFor([&] { return link.holding.load(); }, 30000))
            std::fprintf(stderr, "gallery: the automatic store did not reach its fifth block\n");
        QTest::qWait(200);
        pictures.Save(*store, "automatic-store");
        link.Release();
        // A store without errors ends the dialog by itself.
        if (!QTest::qWaitFor([&] { return !open || (!store->IsRunning() && !store->HasWorker()); }, 30000))
            std::fprintf(stderr, "gallery: the automatic store did not end\n");
        QTest::qWait(50);
        if (open)
            store->DestroyWindow();
    }
    DestroySystem();
    SetModelDocument(nullptr);
    SetProductLink(nullptr);
}

void ShowFetchedProperties(Pictures& pictures, const CProductType* type)
{
    CProduct* product = CProduct::Create(type, false, false);
    Util::ProductID identity(type->GetCode());
    identity.SetProperty("BIOS", "112");
    identity.SetProperty("Serial number", "MR10-040213");
    identity.SetProperty("Version", "4.2.1");
    product->SetIdentity(identity);
    {
        QWidget window;
        window.resize(360, 160);
        auto* layout = new QVBoxLayout(&window);
        auto* list = new CFetchPropertiesList(product, &window);
        layout->addWidget(list);
        window.show();
        list->Refresh();
        QTest::qWait(50);
        pictures.Save(window, "fetch-properties");
    }
    DestroySystem();
}

}  // namespace

void ShowProductRuns(Pictures& pictures)
{
    BuildCatalogues();
    CItemType::RegisterBuiltInTypes();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItem::CreateRoot("Products");
    ShowAutomaticStore(pictures, ProductRoles::Mirta());
    ShowFetchedProperties(pictures, ProductRoles::Mirta());
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    DefinitionFiles::SetDataFolder({});
}

}  // namespace Gallery
