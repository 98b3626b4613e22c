#pragma once

// One load of a product definition file: turns the file, with its includes,
// templates and instances, into a product's item tree over its settings image.
// The loader owns everything that load has in progress (the files and
// documents being walked, the templates being instantiated, the files it
// included) and counts the errors reported on this thread while it lives, so a
// load fails only for its own errors. CItem::LoadDefinitionFile and its
// companions each run one.

#include "foundation/String.h"
#include "foundation/Vector.h"
#include "foundation/XML.h"
#include "model/items/Item.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

class DefinitionRecording;
class IItemProduct;

class DefinitionLoader {
public:
    // Far above any product: a file that makes more items is refused.
    static constexpr int kMaxItems = 200000;
    // Items nest no deeper than this below the load's parent, and no more
    // template instances or included files than this nest (real files use
    // under ten levels of each).
    static constexpr std::size_t kMaxDepth = 64;

    DefinitionLoader(IItemProduct* product, Util::Buffer* image, int maxItems = kMaxItems);
    ~DefinitionLoader();
    DefinitionLoader(const DefinitionLoader&) = delete;
    DefinitionLoader& operator=(const DefinitionLoader&) = delete;

    // Loads a definition file under parent. On failure the tree, the
    // product's root item and the included files are put back as they were,
    // and the Util::Exception passes on. The root element answered stays
    // valid while an item made from the file lives.
    Util::XMLElement LoadFile(const Util::String& fileName, CItem* parent);
    // Walks a content list under parent.
    void LoadElements(const Util::XMLElement& element, CItem* parent, const CItem::TemplateInstance* instance);
    // Builds one item from an "item" or "node" element and walks its content list.
    CItem* LoadChildItem(const Util::XMLElement& element, CItem* parent, const CItem::TemplateInstance* instance);

private:
    class ErrorCount;
    struct Document;

    // Loads the file at path, which stat found in status (a zero st_mode: not known yet).
    Util::XMLElement LoadLocatedFile(const std::filesystem::path& path, struct stat status, CItem* parent);
    // Makes the items of a recorded load of the file again under parent.
    void Repeat(const DefinitionRecording& recording, CItem* parent);
    // Builds one item from an "item" or "node" element, without its content
    // list; named is set to the type it found by name (null for a plain node).
    CItem* BuildItem(const Util::XMLElement& element, CItem* parent, const CItem::TemplateInstance* instance,
                     const std::shared_ptr<const Util::XMLDoc>& document, CItemType*& named);
    void LoadInclude(const Util::XMLElement& element, CItem* parent);
    void LoadInstance(const Util::XMLElement& element, CItem* parent);
    // Whether the document or this load has made a "once" include already.
    bool WasIncluded(const Util::String& path);
    void LoadSpecification(const Util::XMLElement& element);
    Util::XMLElement FindTemplate(const Util::String& name);
    // The registered type of that name, remembered for the items after it
    // while no registered type is replaced.
    CItemType* FindNamedType(const char* name);
    void CountItem();

    IItemProduct* product;
    Util::Buffer* image;
    int maxItems;
    std::unique_ptr<ErrorCount> errors;
    // The file the load began with, for the messages about the whole load.
    Util::String fileName;
    // A file by its device and inode: the same file whatever path leads to it.
    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    // Outermost first: a file that comes again before its load ends includes itself.
    std::vector<FileIdentity> filesInProgress;
    // The documents whose content lists are being walked, innermost last.
    std::vector<std::unique_ptr<Document>> documents;
    // The templates being instantiated, outermost first.
    std::vector<const TiXmlElement*> templatesInProgress;
    // The files this load included, in order; they join the document's list
    // when the load succeeds.
    Util::Vector<Util::String> includedFiles;
    int itemCount = 0;
    std::size_t depth = 0;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    using TypesByName = std::unordered_map<std::string, CItemType*, NameHash, std::equal_to<>>;
    TypesByName typesByName;
    // The names found lately, each in a slot picked by its length and end
    // letters: most look-ups end there without hashing the whole name.
    std::array<const TypesByName::value_type*, 256> recentTypes{};
    std::uint64_t typesGeneration = 0;
    // What the load does, kept for the next load of the file; null when
    // nothing is recorded.
    std::unique_ptr<DefinitionRecording> recording;
};
