#pragma once

// One unit of the installation: a controller, a source, an amplifier, a
// loudspeaker or any other product. It carries the product's identity, its
// catalogue type, its connectors, its settings image with the item tree over
// it, its configuration tasks and its window on the diagram. Every product
// that is not a loudspeaker stands in the system product list, controller
// first.
//
// Products are made only by Create and removed only by Destroy: Destroy runs
// the teardown (each model class's own steps first, then the product's) while
// the object is still whole, then deletes it; destructors only free memory.

#include "foundation/ProductID.h"
#include "foundation/String.h"
#include "foundation/Vector.h"
#include "model/items/ItemProduct.h"
#include "model/products/DropObject.h"
#include "model/products/ProductClass.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/products/Task.h"
#include "model/system/ConnectorCard.h"
#include "model/system/Connections.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CItem;
class CIntegerItem;
namespace Util::XHTML {
class Writer;
}
class CItemType;
class CCardType;
class CCardContainer;

class CProduct : public CDropObject, public IItemProduct {
public:
    CProduct(const CProduct&) = delete;
    CProduct& operator=(const CProduct&) = delete;

    // --- making and removing ---
    // The factory: makes the product of the class that fits the type, runs its
    // insertion hooks and offers what it needs. Null when refused.
    static CProduct* Create(const CProductType* type, bool interactive, bool addTasks);
    // While one lives on the making thread, the products made there leave the
    // main window's page order and palette tabs to its end, which sorts the
    // pages and updates the tabs once: a document's hundreds of products are
    // made without redoing both after each.
    class CMakingMany {
    public:
        CMakingMany();
        ~CMakingMany();
        CMakingMany(const CMakingMany&) = delete;
        CMakingMany& operator=(const CMakingMany&) = delete;
    };
    // While one lives on the thread, the links made there (a document's, as
    // it is read) leave the sizes of the windows they touch, and the places
    // of the loudspeakers' windows, to the end of the outermost of these
    // scopes and CMakingMany: each window is sized once, not once a link.
    class CLinkingMany {
    public:
        CLinkingMany();
        ~CLinkingMany();
        CLinkingMany(const CLinkingMany&) = delete;
        CLinkingMany& operator=(const CLinkingMany&) = delete;
    };
    // Tears the product down and deletes it; null does nothing.
    static void Destroy(CProduct* product);
    // The user's delete command: asks what must be asked, then removes.
    void ConfirmDelete();
    // Takes the product out of the system with everything it gave the others
    // (the source inputs its links fed, its source key with the soft keys
    // and "Sources" entries that follow it), then destroys it: the delete
    // command and an insertion the user gives up both end here.
    static void Remove(CProduct* product);

    // --- virtual operations ---
    virtual Util::String GetDescription() const;
    virtual void ApplyDefaults(bool save, bool updateConnections);
    virtual void SetName(const Util::String& text);
    virtual void SetType(const CProductType* newType) { type = newType; }
    virtual Util::String GetDisplayName() const;
    virtual Util::String GetTypeName() const;
    virtual void AddTasks();
    virtual bool IsSelectableSource() const;
    virtual bool OnCreated() { return true; }
    virtual bool OnInsert();
    // False when refused, or when a run it offered (a fetch) took the
    // product away; the caller asks its own watch which.
    virtual bool OnInserted(int key, Util::String legend);

    // --- access ---
    const CProductType* GetProductType() const { return type; }
    CItem* GetRootItem() const override { return rootItem; }
    void SetRootItem(CItem* item) override { rootItem = item; }
    Util::String GetName() const { return name; }
    Util::String GetDefaultName() const;
    Util::String MakeKeyLegend(int key) const;
    // The legend a source holding ownKey (or none) gets for the key: the key's
    // own, numbered when another source's legend is the same.
    static Util::String MakeKeyLegend(int key, int ownKey);
    const CConnections& GetConnections() const { return connections; }
    CConnections& GetConnections() { return connections; }
    const Util::Vector<CTask>& GetTasks() const { return tasks; }
    const Util::ProductID& GetIdentity() const { return identity; }
    void SetIdentity(const Util::ProductID& id) { identity = id; }
    Util::Buffer& GetImage() { return image; }
    bool IsFetched() const { return fetched; }
    void SetFetched(bool value) { fetched = value; }
    void SetSubUnit(bool value) { subUnit = value; }
    // Whether the product's window exists on the diagram.
    bool HasWindow() const;
    void RefreshWindow();
    // Removes the connector from the product, deletes it and redraws.
    void RemoveConnection(CConnection* connection);

    // --- items (null when missing) ---
    // The item at the path under "Setup", "System" or "Orvane", first hit
    // wins; without a path the first of those folders.
    CItem* GetItem(const char* path = nullptr) const;
    CItem* GetSourcesItem() const;
    // The folder of a source key in "Sources"; null for key 12 or none.
    CItem* GetSourceFolder(int key) const;
    Util::String GetSourceLegend(int key) const;
    Util::String GetSerialNumber() const;
    void SetItemFlag(CItem* folder, const char* path, bool value);
    bool GetItemFlag(CItem* folder, const char* path, bool& value) const;
    void SetItemShown(CItem* folder, const char* path, bool shown, bool hidden);
    // --- the "Setup" menus that follow the system ---
    // Applies the model's menu rule from its "Analogue output" item.
    void GetAnalogueOutputSettings();
    // The Mirta and Sorvek rule: tone, loudspeaker and subwoofer menus.
    void UpdateSetupMenus(bool analogueOutput);
    // The Vexa rule: tone items or the gain offset.
    void UpdateToneMenus(bool analogueOutput);
    // The Tessaro menus of the system's controller, from the placed loudspeakers.
    static void UpdateTessaroMenus();
    // Every item's value becomes its default, its revert value, or both.
    void SaveItemDefaults();
    void SaveItemRevertValues();
    // Every item takes its value from the settings image.
    void ReadItemsFromImage();

    // --- input naming ---
    Util::String GetInputName(std::uint32_t kindMask, int zone) const;
    // The integer item holding a source key's input number for the kinds.
    CIntegerItem* GetInputLabel(int key, std::uint32_t kindMask) const;
    CConnectionType::InputInfo GetDefaultInputInfo(std::uint32_t kindMask) const
    {
        return type->GetDefaultInputInfo(kindMask);
    }

    // --- the product and its type ---
    bool HasTypeFlag(std::uint32_t mask) const { return type && type->HasFlag(mask); }
    bool HasTypeFlag2(std::uint32_t mask) const { return type && (type->GetFlags2() & mask) != 0; }
    bool IsSpeaker() const { return HasTypeFlag(TypeFlags::Loudspeaker); }
    bool IsAmplifier() const { return HasTypeFlag(TypeFlags::Amplifier); }
    bool HasFixedConnectors() const { return HasTypeFlag(TypeFlags::MakersProduct) || HasTypeFlag2(TypeFlags2::FixedConnectors); }
    bool IsController() const;
    bool IsSubUnit() const { return HasTypeFlag(TypeFlags::SubUnit) || subUnit; }
    // The system source key the product holds, 12 for none.
    int GetSourceIndex() const;

    // --- system sources (the keys of the system remote) ---
    // The product a key selects; null when free or a phantom.
    static CProduct* GetPexilKeyProduct(int key);
    // Marks a key used or free and mirrors that into every product.
    static void UpdateSourceItems(int key, bool used);
    // The key's holder goes: every product's comms entries for the key's
    // source (its "Comms type" and "Comms address") go back to none.
    static void ClearSourceComms(int key);
    // Makes the free key a phantom of the source on sourceKey.
    static void CreatePhantomSource(int sourceKey, int newKey);
    // Gives the product the key (12: none); false when another product holds it.
    bool AssignKeyLegend(int key);
    // Takes the enabled sources and their legends from the product's items.
    void ReadSourceLegends();
    // What the product's own items say of the key's source, where its
    // settings decide whether the key stays used: enabled or not; nothing
    // when they say nothing of it.
    std::optional<bool> IsSourceEnabledBySettings(int key) const;

    // --- signal paths and source inputs ---
    // Every path of outputs from this product, best first; with a target only
    // those that end at it. Callers pass no visited list.
    Util::Vector<CConnections> GetConnectionPaths(const CProduct* target, std::uint32_t kindMask,
                                                  const Util::Vector<const CProduct*>& visited = {}) const;
    // The first input that the description names.
    CConnection* FindConnection(const CConnectionType::InputInfo& input) const;
    // As FindConnection, preferring an input on the very card described.
    CConnection* FindConnectionForInput(const CConnectionType::InputInfo& input) const;
    // The input of the other product that one of this product's outputs feeds.
    CConnection* FindOutputTo(const CProduct* other) const;
    // The input a source key uses for the kinds, from its input items.
    CConnectionType::InputInfo GetInputSpec(int key, std::uint32_t kindMask) const;
    bool GetInputSpecFlag(int key, std::uint32_t kindMask) const { return GetInputSpec(key, kindMask).internal; }
    // Each system source's "Internal" item: whether the key is in use and its
    // audio input is one of the product's own.
    void ApplyInternalSourceItems();
    CConnection* FindInputConnection(int key, std::uint32_t kindMask) const
    {
        return FindConnection(GetInputSpec(key, kindMask));
    }
    // Writes a source key's input item from the connection (null: undefined).
    void SetInput(int key, std::uint32_t kindMask, const CConnection* connection);
    // The kinds for which the model keeps source inputs, in order.
    std::vector<std::uint32_t> SourceInputKinds() const;
    // The model's default inputs for the keys this product holds.
    void ApplySourceInputDefaults(CItem* sources);
    // The diagram follows the source input items, asking before it moves or
    // removes a connection.
    void UpdateConnections();
    // A Hovan-family key's input items that name a connector on a card: for
    // each input name of the audio, S-Video, component (zone 1 only) and
    // composite kinds, the items " input", " input card number" and
    // " input card type" of the key's folder that hold the connector's
    // number, its card's instance and its card's id.
    struct CardInputItems {
        CItem* number;
        CItem* cardNumber;
        CItem* cardType;
    };
    std::vector<CardInputItems> FindCardInputItems(int key, const CConnection& connector,
                                                   const ConnectorCard& card) const;

    // --- connectors the wiring adds and looks for ---
    // Appends a connector of the kind and flags, unlabelled and unnumbered.
    CConnection* AddConnection(std::uint32_t kind, std::uint64_t flags);
    // The n-th comms connector (from 0); null when there are fewer.
    CConnection* GetCommsConnection(int n) const;
    // An unlinked comms port of the controller or a slave patch box, beside
    // its first one, for a loudspeaker's comms link; null when none is free.
    static CConnection* FindFreeSpeakerCommsPort();
    // The owners of the peers that are outputs (or inputs), once per link.
    Util::Vector<CProduct*> GetLinkedProducts(bool outputs) const;
    // Some auto-connectable connector of this product can take a signal
    // from one of the controller's loudspeaker outputs.
    bool CanConnectToController() const;
    // Amplifiers: one per single-channel and two per stereo amplified output.
    int CountAmplifierChannels() const;
    // Amplifiers: wires the inputs to the controller's analogue outputs for
    // the channel pairs the model serves (position: the loudspeaker that asked
    // for it, 10 for none) and reports the channels it could not wire. True
    // when every channel was wired.
    bool AutoConnectAmplifier(int position);

    // --- output parameter files ---
    // Writes the controller's output configuration of each speaker layout n
    // (0 "Music", 1 "Logic", 2 "5.1") to the file named baseName followed by n.
    // False when a file was not written (each said) or there is no controller
    // with outputs to write.
    static bool ExportSpeakerParameters(const std::string& baseName);
    // The parameter file of one layout; empty without an "Outputs" folder.
    std::string MakeSpeakerParameters(const std::string& baseName, const std::string& fileName, int layout) const;

    // --- addresses on the comms bus ---
    int GetProductAddress() const;
    void SetProductAddress(int address);
    int FindFreeProductAddress(std::array<bool, 8>& used, std::uint32_t commsMask) const;
    int GetSystemAddress() const;
    void SetSystemAddress(int value);
    // The Falvo that holds this internal tuner; null for every other product.
    CProduct* GetTunerHost() const;
    bool IsSource() const { return GetSourceIndex() != kNoSourceKey; }
    static bool IsSameUnit(const CProduct* a, const CProduct* b);
    std::uint32_t GetCommsTypeMask() const;
    bool GetFalvoInternalTunerType() const;
    // Whether the product can hold a system source (a key of the system remote).
    bool CanHaveSourceKey() const { return GetFalvoInternalTunerType(); }
    // Whether the factory makes this product's type as the class.
    bool IsOfClass(ProductClass productClass) const { return ClassifyProductType(type) == productClass; }

    bool IsTavin() const { return type->IsTavin(); }
    bool IsKalvo() const { return type->IsKalvo(); }
    bool IsMirta() const { return type->IsMirta(); }
    bool IsMirtaV5() const { return type->IsMirtaV5(); }
    bool IsMirtaV6() const { return type->IsMirtaV6(); }
    bool IsVexa() const { return type->IsVexa(); }
    bool IsSorvek() const { return type->IsSorvek(); }
    bool IsSorvekV3() const { return type->IsSorvekV3(); }
    bool IsSorvekV2() const { return type->IsSorvekV2(); }
    bool IsTavinV6() const { return type->IsTavinV6(); }
    bool IsTavinV8() const { return type->IsTavinV8(); }
    bool IsKemro() const { return type->IsKemro(); }
    bool IsJultz() const { return type->IsJultz(); }
    bool IsIstrel() const { return type->IsIstrel(); }
    bool IsDravik() const { return type->IsDravik(); }
    bool IsLurvoModel1() const { return type->IsLurvoModel1(); }
    bool IsLurvoModel3() const { return type->IsLurvoModel3(); }
    bool IsHovanFamily() const { return type->IsHovanFamily(); }
    bool IsFalvoFamily() const { return type->IsFalvoFamily(); }
    bool IsGreltFamily() const { return type->IsGreltFamily(); }
    bool IsNovraSeries() const { return type->IsNovraSeries(); }
    bool IsSlavePatchBox() const { return type->IsSlavePatchBox(); }
    bool HasTessaroLink() const { return type->HasTessaroLink(); }
    bool IsMirtaVexaOrSorvek() const { return IsMirta() || IsVexa() || IsSorvek(); }
    // Some Tessaro input of the product is linked.
    bool HasTessaroInputLinked() const;

    // --- what the model classes add (the defaults: a product without them) ---
    virtual bool HasSoftKeys() const { return false; }
    // The soft-key label of a source key (products with soft keys).
    virtual Util::String GetSoftKeyLabel(int /*key*/) const { return {}; }
    virtual void SetSoftKeyLabel(int /*key*/, const Util::String& /*label*/) {}
    virtual int CountSoftKeyCells() const { return 0; }
    // Whether a soft key may select the source key; enabling or disabling it.
    virtual bool IsSoftKeySourceEnabled(int /*key*/) const { return false; }
    virtual void SetSoftKeySourceEnabled(int /*key*/, bool /*enabled*/) {}
    // Soft keys that select the source key get the empty function.
    virtual void RemoveSoftKeySources(int /*key*/) {}
    // Makes sure some soft key selects the source key.
    virtual void EnsureSoftKeySource(int /*key*/) {}
    // Gives the soft keys the model's default functions for the system's sources.
    virtual void ResetSoftKeys() {}
    // Products with DSP presets: the presets' defined state (fresh: a new product).
    virtual void ApplyPresetDefaults(bool /*fresh*/) {}
    // Card containers: whether a card of the type is fitted.
    virtual bool HasCardOfType(const CCardType* type) const;
    // The tuner part of a Falvo; null for every other product.
    virtual CProduct* GetTunerProduct() const { return nullptr; }
    virtual void SetTunerProduct(CProduct* /*tuner*/, bool /*deletePrevious*/) {}
    // Card containers: the card that carries a connector; false when none does.
    virtual bool FindCardOfConnection(const CConnection& connector, ConnectorCard& card) const;
    // Kalvo controllers: after the user linked the connector, offer to loop
    // the video switch's monitor output of its kind back to the video input card.
    virtual void OfferVideoLoopback(CConnection& /*linked*/) {}
    // Grelt units: whether the audio-module variant is fitted.
    virtual bool IsGreltModuleVariant() const { return false; }
    // The product's cards; null for a product that holds none.
    CCardContainer* GetCardContainer() const { return cardContainer; }

    // --- fetch and store ---
    // Worker thread, link open and product identified: reads the product's
    // settings into a scratch image (or item values) that OnFetched commits;
    // share is the part of the operation's progress, in percent, it may use.
    // The defaults take the identity the link read.
    virtual void Fetch(int share);
    // Worker thread, link open: writes the document's settings into the
    // product: first everything the store needs is taken (PrepareStore), then
    // its writes go in, and from the first to the last a Stop waits
    // (StoreHold), so that the product is left as it was or written whole.
    void Store(int share);
    // The writes of a store, which use the link (or the serial line) alone:
    // nothing they do waits for the user-interface thread. Empty when the
    // store writes nothing.
    using StoreWrites = std::function<void()>;
    // Worker thread: the model's store up to its first write: the images
    // taken from the user-interface thread and merged with the product's
    // memory, the records built and checked. The default takes the identity
    // the link read and writes nothing.
    virtual StoreWrites PrepareStore(int share);
    // User-interface thread, after a fetch: commits what the fetch read and
    // brings the system in line. storedDocument names the product's stored
    // system document (a temporary file, removed here) or is empty.
    virtual void OnFetched(const Util::String& storedDocument, bool checkSpeakers);
    // Whether the product keeps user types and a stored system document.
    virtual bool HasStoredTypes() const;
    // Worker thread: the product's memory area at the offset under the image,
    // the item tree's bits laid over it (writable from the image, read-only
    // from the product); the image becomes the merged buffer. With
    // onlyItemsOf, the tree's items that live in another image are passed over.
    void PrepareStoreImage(int area, int offset, CItem* tree, Util::Buffer& image,
                           const Util::Buffer* onlyItemsOf = nullptr);
    // Worker thread: a temporary XML file holding the system document the
    // product keeps for the user type; empty when it keeps none or it cannot
    // be read.
    Util::String ReadStoredConfigFile(int userType);
    // The product's "node" of the document's "Settings" element; id is the
    // number the document gives the product in this save.
    void WriteSettings(Util::XHTML::Writer& writer, unsigned id);
    int GetCommsType() const { return type ? type->GetCommsType() : 0; }

    // The scratch of a fetch: what a fetch read waits here until OnFetched
    // commits it; a failed or refused fetch leaves the product as it was.
    void SetFetchedImage(Util::Buffer fetched);
    void SetFetchedValues(std::vector<std::pair<CItem*, int>> values);
    bool HasFetchedData() const { return pendingImage.has_value() || !pendingValues.empty(); }
    const Util::Buffer* GetFetchedImage() const { return pendingImage ? &*pendingImage : nullptr; }
    // Makes the scratch the product's image and item values; false when there
    // was none.
    bool CommitFetch();
    void DiscardFetch();

protected:
    CProduct(const CProductType* type, std::size_t imageSize);
    // Frees memory only; the teardown has run before.
    ~CProduct() override;

    // The teardown, run by Destroy while the object is whole. A model class
    // runs its own steps, then calls its base's.
    virtual void TearDown();
    // Empties the connector lists of fitted cards (card containers).
    virtual void ReleaseCardConnectors();

    // Keeps an item type the product made for its own items.
    void AdoptItemType(CItemType* itemType);

private:
    friend class ProductFactory;

    void LoadDefinition();
    void AddDefaultCommsConnectors();
    void FreeSourceKey(int key);
    // Insertion: the system address and a free product address on the bus.
    bool TakeBusAddresses();
    // Insertion: the keys in use and their addresses in this product's items.
    void ShowSourceAddresses();
    // Offers a fetch from the product on the line: true when it fetched.
    bool OfferFetch();
    void ApplyTunerRegion();
    enum class SourceFollow { KindDone, KeyDone };
    // The switching product takes the keys its own built-in inputs serve.
    void TakeInternalSourceKeys(const std::vector<std::uint32_t>& kinds);
    SourceFollow FollowSourceInput(int key, std::uint32_t kind, CProduct*& source);

    Util::Vector<CTask> tasks;
    CConnections connections;
    Util::ProductID identity;
    bool fetched = false;
    bool subUnit = false;
    Util::String name;
    const CProductType* type;
    CItem* rootItem = nullptr;
    Util::Buffer image;
    std::vector<std::unique_ptr<CItemType>> ownedItemTypes;
    bool tornDown = false;

    // The card steps of the source inputs (card containers only): the input
    // on the video input card, and the card items beside an input number.
    bool GetVideoCardInputSpec(int key, std::uint32_t kindMask, CConnectionType::InputInfo& info) const;
    void ReadInputCardItems(int key, std::uint32_t kindMask, CConnectionType::InputInfo& info) const;
    // Writes the card of the connection into the key's card items; answers
    // the card's id and instance (-1 when none was written).
    std::pair<int, int> WriteInputCardItems(int key, std::uint32_t kindMask, const CConnection* connection);
    // The card of a default input description into the key's card items.
    void WriteDefaultInputCardItems(int key, std::uint32_t kindMask, const CConnectionType::InputInfo& input);

    // Set by the card container part of the object while it lives.
    friend class CCardContainer;
    CCardContainer* cardContainer = nullptr;
    std::optional<Util::Buffer> pendingImage;
    std::vector<std::pair<CItem*, int>> pendingValues;
};

// The kinds for which products of the type keep source inputs, in order.
std::vector<std::uint32_t> SourceInputKindsOf(const CProductType& type);

// The type of a product; null for no product.
inline const CProductType* GetProductTypeOf(const CProduct* product)
{
    return product ? product->GetProductType() : nullptr;
}

// --- the system product list ---
int CountProductsOfType(const CProductType* type);
CProduct* FindProductByType(const CProductType* type);
int CountCommsProducts();
CProduct* GetFirstProduct();
// Whether a product of this type controls a system, so that a system may start with it.
bool ControlsASystem(const CProductType& type);
// The first product when it is of a kind that controls a system: a document
// whose first product is a source or an amplifier holds no controller.
CProduct* GetSystemController();
