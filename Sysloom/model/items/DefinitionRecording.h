#pragma once

// A definition file's load as it went, kept so that the next product of the
// file gets copies of the items instead of items built from the elements
// again. The copies are exact while what the load depended on stands: the
// same parsed files at the same places, the same "once" includes already
// made, and, at each item, a registered type equal to the one it found then.
// Items whose type is dynamic depend on the product and the system around it;
// they are built from their elements again, in their turn.

#include "foundation/String.h"
#include "foundation/Vector.h"
#include "foundation/XML.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"

#include <filesystem>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Deletes a recorded item copy made by Clone; one made in the recording's
// memory (by CloneInto) is only destroyed.
struct RecordedItemDeleter {
    bool inMemory = false;
    void operator()(CItem* item) const;
};

// Destroys what was made in the recording's memory, which frees it all at once.
struct DestroyInMemory {
    template <class T>
    void operator()(T* made) const
    {
        std::destroy_at(made);
    }
};

class DefinitionRecording {
public:
    // One thing the load did, in the order it did them.
    struct Step {
        enum class Kind { Type, Item, BuiltItem };
        Kind kind = Kind::Item;
        // Item, BuiltItem: the item's parent as an index among the items
        // made before; -1 is the load's parent.
        int parent = -1;
        // Type: the specified type (never registered). Item: a copy of its
        // own unnamed type, when it has one.
        std::unique_ptr<CItemType> type;
        // Item: the copy of the item as the load built it.
        std::unique_ptr<CItem, RecordedItemDeleter> item;
        // Item: the index of the named type it found, -1 for the default type.
        int namedType = -1;
        // Type: the index of its name among the type names.
        int name = -1;
        // BuiltItem: what the loader builds it from.
        struct Source {
            Util::XMLElement element;
            std::shared_ptr<const Util::XMLDoc> document;
            // Shared by the items of one instance.
            std::shared_ptr<const CItem::TemplateInstance> instance;
        };
        // Made in the recording's memory, like the item copies.
        std::unique_ptr<Source, DestroyInMemory> built;
    };

    // A type an item found by name (an index among the type names), as it was then.
    struct NamedType {
        int name = -1;
        std::unique_ptr<CItemType> found;
    };

    // A recording of a load under loadParent into image.
    DefinitionRecording(const CItem* loadParent, const Util::Buffer* image);
    ~DefinitionRecording();
    DefinitionRecording(const DefinitionRecording&) = delete;
    DefinitionRecording& operator=(const DefinitionRecording&) = delete;

    // --- recording, as the loader goes ---
    void AddFile(const std::filesystem::path& path, std::shared_ptr<const Util::XMLDoc> document);
    void AddInclude(const Util::String& name, const std::filesystem::path& located);
    // A "once" include and whether the document had made it before this load.
    void AddOnceInclude(const Util::String& path, bool madeBefore);
    void AddType(const CItemType& specified);
    // An item just made under parent from element, after the type it found
    // by name (null for a plain node); the item is copied as it is now.
    void AddItem(CItem* item, CItem* parent, CItemType* named, const Util::XMLElement& element,
                 const std::shared_ptr<const Util::XMLDoc>& document, const CItem::TemplateInstance* instance);
    // Something this recording cannot repeat happened: it is not kept.
    void Abandon() { usable = false; }
    // Keeps the image the load left and the files it included. False when
    // the recording cannot be kept.
    bool Finish(const Util::Buffer* image, const Util::Vector<Util::String>& included);

    // --- repeating ---
    // Whether repeating the steps now makes what loading the file would.
    bool StillHolds(int maxItems) const;
    const std::vector<Step>& GetSteps() const { return steps; }
    const NamedType& GetNamedType(int index) const { return namedTypes[static_cast<std::size_t>(index)]; }
    // The names of the types specified and found, each once.
    const std::vector<Util::String>& GetTypeNames() const { return typeNames; }
    int GetItemCount() const { return itemCount; }
    // What the recording keeps in memory besides the parsed files: its steps,
    // the copies of items and types, the images. Known once finished.
    std::size_t GetBytes() const { return bytes; }
    Util::XMLElement GetRoot() const;
    const Util::Vector<Util::String>& GetIncludedFiles() const { return includedFiles; }
    // The image the load left, when image is as the load found it and no
    // item is built again; else null and the items write themselves.
    const Util::Buffer* GetImageAfter(const Util::Buffer* image) const;

private:
    struct File {
        std::filesystem::path path;
        std::shared_ptr<const Util::XMLDoc> document;
    };
    struct Include {
        Util::String name;
        std::filesystem::path located;
        // Found by its name exactly: while the file is there, it is found again.
        bool exact = false;
    };
    struct OnceInclude {
        Util::String path;
        bool madeBefore = false;
    };

    bool FilesUnchanged() const;
    std::size_t MeasureBytes() const;
    // The index of a type name among the type names, added when new.
    int TypeNameIndex(const Util::String& name);
    // The index among the named types of the type an item found by the
    // element's "type" name, added when new.
    int NamedTypeIndex(const CItemType* named, const Util::XMLElement& element);
    bool TypesStillFound() const;
    // A copy of the type, its heap block counted.
    std::unique_ptr<CItemType> TypeCopy(const CItemType& type);
    // The copy of an instance, shared with the steps before it that have an equal one.
    std::shared_ptr<const CItem::TemplateInstance> InstanceCopy(const CItem::TemplateInstance& instance);

    // Takes the item copies' memory from the heap and counts what it holds.
    class CountedHeap : public std::pmr::memory_resource {
    public:
        std::size_t GetBytes() const { return bytes; }

    private:
        void* do_allocate(std::size_t size, std::size_t alignment) override;
        void do_deallocate(void* block, std::size_t size, std::size_t alignment) override;
        bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

        std::size_t bytes = 0;
    };

    const CItem* loadParent;
    bool usable = true;
    std::vector<File> files;
    std::vector<Include> includes;
    std::vector<OnceInclude> onceIncludes;
    // The item copies, a few hundred bytes each, and the sources of items
    // built again are made one after another in large blocks: cheaper than a
    // heap block each. Declared before the steps, which destroy them first.
    CountedHeap itemHeap;
    std::pmr::monotonic_buffer_resource itemMemory{&itemHeap};
    std::vector<Step> steps;
    std::vector<NamedType> namedTypes;
    std::vector<Util::String> typeNames;
    int itemCount = 0;
    std::size_t bytes = 0;
    bool anyBuilt = false;
    std::optional<Util::Buffer> imageBefore;
    std::optional<Util::Buffer> imageAfter;
    Util::Vector<Util::String> includedFiles;
    // The heap blocks of the copies of types and of items made by Clone,
    // counted as they are made.
    std::size_t copyBytes = 0;
    // While recording: the chain of the last item made and its parents with
    // their indexes (items come parents first, so an item's parent is on
    // that chain).
    std::vector<std::pair<const CItem*, int>> lastChain;
    // The named types found, by address, and the last one found.
    std::unordered_map<const CItemType*, int> namedIndex;
    const CItemType* lastNamed = nullptr;
    int lastNamedIndex = -1;
    std::unordered_map<std::string, int, TypeNameHash, TypeNameEqual> typeNameIndex;
    std::shared_ptr<const CItem::TemplateInstance> lastInstance;
};

// The recordings kept for each definition file path, newest first: the first
// product of a file in a document and the next ones (whose "once" includes
// were made before) load differently. They stay within the definition
// caches' budget (DefinitionCaches.h), the oldest going first.
namespace DefinitionRecordings {

constexpr std::size_t kKeptPerFile = 4;

// The first recording of the file that still holds, or null.
std::shared_ptr<const DefinitionRecording> Find(const std::string& path, int maxItems);
void Keep(const std::string& path, std::shared_ptr<const DefinitionRecording> recording);
void Forget();
// The bytes of the recordings kept, and how many there are.
std::size_t KeptBytes();
std::size_t KeptCount();

}  // namespace DefinitionRecordings
