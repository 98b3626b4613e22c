/*
 * Turns the XML of a definition file into a tree of items and registers the types specified along
 * the way. LoadFile either repeats a kept recording of an earlier load or walks the file while
 * making a new one, and takes the added items out again if anything throws. The walk is recursive:
 * LoadElements sends each child element to its handler, and items, template instances and included
 * files lead back to it. The loader's stacks of documents, files and templates in progress belong
 * to that recursion, so a push must be undone on the normal way out and on an exception alike.
 */
#include "model/items/DefinitionLoader.h"
#include "model/items/ThreadErrorCount.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/DefinitionRecording.h"
#include "model/items/FolderItem.h"
#include "model/items/ItemKindSelection.h"
#include "model/items/ItemProduct.h"
#include "model/items/ItemType.h"
#include "model/items/ParsedDefinitions.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace {

// The program's display name in the reinstall advice.
constexpr const char* kProgramDisplayName = "Configuration Program";

[[noreturn]] void ThrowAt(const Util::XMLElement& element, const Util::String& text)
{
    throw Util::Exception(element, text.c_str());
}

bool IsDocumentRoot(const Util::XMLElement& element)
{
    // By the node's type in line: every item's content list asks.
    const TiXmlNode* parent = element.GetNode()->Parent();
    return parent && parent->Type() == TiXmlNode::TINYXML_DOCUMENT;
}

// A Util::Exception passes through with its own message; any other standard exception, such as
// std::bad_alloc, is replaced by one that names the path.
std::shared_ptr<const Util::XMLDoc> ReadDocument(const std::filesystem::path& path, const struct stat& located)
{
    try {
        return ParsedDefinitions::Read(path, &located);
    } catch (const Util::Exception&) {
        throw;
    } catch (const std::exception&) {
        throw Util::Exception(Util::String::Format("Failed to load %s", path.string().c_str()).c_str());
    }
}

// Puts the item tree and the product's root item back as they were before a
// load that failed.
class LoadRollback {
public:
    // Must be made before the load adds anything, since the last child and the root seen here mark
    // where the old state ends.
    LoadRollback(IItemProduct* product, CItem* parent)
        : product(product),
          parent(parent),
          lastChild(parent ? parent->GetLastChild() : nullptr),
          rootItem(product ? product->GetRootItem() : nullptr)
    {
    }

    // Whatever follows the remembered last child was added by the load. If the parent had A and B
    // and the load added C and D, then C goes first, then D, and the loop ends when B has no next
    // sibling. A parent that was empty loses its first child until none is left. The loop ends
    // only because DeleteItemTree unlinks what it deletes.
    void Undo()
    {
        // Oldest first: unlinking a child walks the siblings before it.
        while (CItem* added = lastChild ? lastChild->GetNextSibling() : parent ? parent->GetFirstChild() : nullptr)
            DeleteItemTree(added);
        // With a parent, the loop above has already deleted the new root along with the other
        // added children, so only the product's pointer is put back. Without one the loop did
        // nothing and the new root's tree is deleted here.
        if (product && product->GetRootItem() != rootItem) {
            if (!parent)
                DeleteItemTree(product->GetRootItem());
            product->SetRootItem(rootItem);
        }
    }

private:
    IItemProduct* product;
    CItem* parent;
    CItem* lastChild;
    CItem* rootItem;
};

// Raises a count for a scope: the depth of nesting, for one.
class ScopedIncrement {
public:
    explicit ScopedIncrement(std::size_t& counter) : count(++counter) {}
    ~ScopedIncrement() { --count; }
    // A copy would lower the count a second time when it is destroyed.
    ScopedIncrement(const ScopedIncrement&) = delete;
    ScopedIncrement& operator=(const ScopedIncrement&) = delete;

private:
    std::size_t& count;
};

}  // namespace

// The thread's report stream while the loader lives: passes every report on
// to the stream that was current before and counts the errors among them.
class DefinitionLoader::ErrorCount : public ThreadErrorCount {
public:
    int Get() const { return GetErrors(); }
};

// A document whose content lists are being walked, with its "template"
// elements by name once an instance asks for one.
struct DefinitionLoader::Document {
    Util::XMLElement root;
    // Null for a document that the caller keeps.
    std::shared_ptr<const Util::XMLDoc> owned;
    // The keys are views of attribute text inside the document, so the map may be used only while
    // that document lives: through owned, or through the caller when owned is null.
    std::optional<std::unordered_map<std::string_view, Util::XMLElement>> templates;
};

DefinitionLoader::DefinitionLoader(IItemProduct* product, Util::Buffer* image, int maxItems)
    : product(product), image(image), maxItems(maxItems), errors(std::make_unique<ErrorCount>())
{
}

// Defined here because ErrorCount and Document are complete only in this file, and their owning
// pointers need complete types to destroy them.
DefinitionLoader::~DefinitionLoader() = default;

Util::XMLElement DefinitionLoader::LoadFile(const Util::String& name, CItem* parent)
{
    LoadRollback rollback(product, parent);
    Util::XMLElement root;
    try {
        struct stat status {};
        const std::filesystem::path located = DefinitionFiles::Locate(name, &status);
        fileName = Util::String(located.string());
        // The limit is part of the lookup because the items that Repeat clones do not pass through
        // CountItem.
        if (const auto recorded = DefinitionRecordings::Find(located.string(), maxItems)) {
            Repeat(*recorded, parent);
            root = recorded->GetRoot();
            includedFiles = recorded->GetIncludedFiles();
        } else {
            recording = std::make_unique<DefinitionRecording>(parent, image);
            root = LoadLocatedFile(located, status, parent);
            // A load that reported errors is never kept, nor is one that Finish turns down. In
            // both cases the next load walks the file again.
            if (errors->Get() == 0 && recording->Finish(image, includedFiles))
                DefinitionRecordings::Keep(located.string(), std::move(recording));
            // Handlers take a non-null recording to mean that a recorded walk is running, so the
            // pointer is cleared as soon as the walk ends.
            recording.reset();
        }
    } catch (...) {
        rollback.Undo();
        throw;
    }
    // Added only after success, so a failed load does not make later "once" includes skip files.
    // Until this point the load's own includes are found in includedFiles alone.
    Util::Vector<Util::String>& documentIncludes = CItem::GetIncludedFiles();
    documentIncludes.insert(documentIncludes.end(), includedFiles.begin(), includedFiles.end());
    return root;
}

Util::XMLElement DefinitionLoader::LoadLocatedFile(const std::filesystem::path& path, struct stat status,
                                                   CItem* parent)
{
    const Util::String pathText(path.string());
    // The status from Locate is reused, and stat is called only when that is unknown. If the call
    // fails too, the zero mode falls into the check below, so a missing file and a folder give the
    // same error.
    if (status.st_mode == 0 && ::stat(path.c_str(), &status) != 0)
        status.st_mode = 0;
    if (!S_ISREG(status.st_mode))
        throw Util::Exception(Util::String::Format("Failed to open \"%s\". \nIt may be necessary to reinstall the Orvane %s",
                                                   pathText.c_str(), kProgramDisplayName)
                                  .c_str());
    // Device and inode identify the file itself, so a cycle is found even when the file is reached
    // by another name, such as a symbolic link.
    const FileIdentity identity{status.st_dev, status.st_ino};
    if (std::find(filesInProgress.begin(), filesInProgress.end(), identity) != filesInProgress.end())
        throw Util::Exception(
            Util::String::Format("The definition file \"%s\" includes itself.", pathText.c_str()).c_str());
    auto document = std::make_unique<Document>();
    document->owned = ReadDocument(path, status);
    if (recording)
        recording->AddFile(path, document->owned);
    document->root = document->owned->GetRoot();
    const Util::XMLElement root = document->root;
    // Pushed after the document has been read, so a failed read leaves nothing to pop.
    filesInProgress.push_back(identity);
    // While this document is on top, FindTemplate searches it alone: an included file does not see
    // the templates of the file that includes it.
    documents.push_back(std::move(document));
    try {
        CItem::CPushForceValid forceValidOff;
        // No instance is passed on, so a file included from inside a template gets none of that
        // template's substitutions.
        LoadElements(root, parent, nullptr);
    } catch (...) {
        documents.pop_back();
        filesInProgress.pop_back();
        throw;
    }
    documents.pop_back();
    filesInProgress.pop_back();
    return root;
}

void DefinitionLoader::LoadElements(const Util::XMLElement& element, CItem* parent,
                                    const CItem::TemplateInstance* instance)
{
    // Children with these names are accepted and make no items here; any other unknown name is an
    // error. A template's content is loaded only when an instance asks for it.
    static const char* const kSkipped[] = {"address", "note", "presentif", "mutableif",
                                           "or",      "and",  "value",     "template"};
    // A document root given by the caller is the document of the instances below it.
    const bool ownDocument = IsDocumentRoot(element) && (documents.empty() || !(documents.back()->root == element));
    // LoadLocatedFile has already pushed the document it walks, and the comparison of roots keeps
    // it from being pushed twice. An element below the root pushes nothing, so with an empty stack
    // its instances find no template.
    if (ownDocument) {
        documents.push_back(std::make_unique<Document>());
        documents.back()->root = element;
    }
    try {
        // The children are handled in a single pass in document order, so a type specified here
        // can be found only by the items after it.
        for (auto child = element.Begin(); !child.IsNull(); child.Next()) {
            const std::string& name = child.GetNode()->ValueStr();
            // An item's addresses, read as it was built, are the commonest children.
            if (Util::NameIs(name, "address"))
                continue;
            if (Util::NameIs(name, "item") || Util::NameIs(name, "node"))
                LoadChildItem(child, parent, instance);
            else if (Util::NameIs(name, "type"))
                LoadSpecification(child);
            else if (Util::NameIs(name, "instance"))
                LoadInstance(child, parent);
            else if (Util::NameIs(name, "xinclude"))
                LoadInclude(child, parent);
            else if (Util::FindString(name.c_str(), kSkipped, static_cast<int>(std::size(kSkipped))) < 0)
                ThrowAt(child, Util::String::Format("Illegal node name \"%s\"", name.c_str()));
        }
    } catch (...) {
        if (ownDocument)
            documents.pop_back();
        throw;
    }
    if (ownDocument)
        documents.pop_back();
}

// Tells whether the file was included by an earlier load or already in this one. It must be asked
// before LoadInclude adds the path to includedFiles, or the first "once" include would find itself
// and be skipped.
bool DefinitionLoader::WasIncluded(const Util::String& path)
{
    const bool madeBefore = CItem::GetIncludedFiles().Find(path) >= 0;
    // The recording is told of the earlier loads' part alone, because that part depends on state
    // from outside this load.
    if (recording)
        recording->AddOnceInclude(path, madeBefore);
    return madeBefore || includedFiles.Find(path) >= 0;
}

void DefinitionLoader::LoadSpecification(const Util::XMLElement& element)
{
    std::unique_ptr<CItemType> specified = CItemType::MakeSpecifiedType(element);
    // Recorded before the move below empties the pointer.
    if (specified && recording)
        recording->AddType(*specified);
    CItemType::RegisterSpecified(std::move(specified));
}

void DefinitionLoader::LoadInclude(const Util::XMLElement& element, CItem* parent)
{
    const char* href = element.GetAttribute("href");
    if (!href)
        ThrowAt(element, "Missing \"href\" attribute on xinclude node");
    std::filesystem::path located;
    struct stat status {};
    // Locate wants the data folder as the first part, so an href of "Parts.ovl" is looked up as
    // "ovl\Parts.ovl".
    const Util::String name = Util::String("ovl\\") + href;
    try {
        located = DefinitionFiles::Locate(name, &status);
    } catch (const Util::Exception& error) {
        // Thrown again so that the error is tied to the xinclude element, which Locate knows
        // nothing of.
        ThrowAt(element, error.GetMessage());
    }
    // Noted before the "once" test, so an include that is then skipped is recorded as well.
    if (recording)
        recording->AddInclude(name, located);
    const Util::String path(located.string());
    if (element.GetBoolAttribute("once") && WasIncluded(path))
        return;
    // In a walk started by LoadFile the outermost file is in progress too and counts as one, which
    // is why the size may equal kMaxDepth: that many levels of includes fit below it.
    if (filesInProgress.size() > kMaxDepth)
        ThrowAt(element, Util::String::Format("Included files nest more than %zu levels deep", kMaxDepth));
    // Added before the file is loaded, so a "once" include of the same file from within it is
    // skipped and not reported as a cycle. An include without "once" is listed too and makes later
    // "once" includes of the file skip it.
    includedFiles.push_back(path);
    LoadLocatedFile(located, status, parent);
}

Util::XMLElement DefinitionLoader::FindTemplate(const Util::String& name)
{
    if (documents.empty())
        return Util::XMLElement();
    Document& document = *documents.back();
    // The index is built when the first instance asks, so a document without instances is not
    // walked for it.
    if (!document.templates) {
        document.templates.emplace();
        document.root.Walk(
            [](const Util::XMLElement& element, void* index) {
                // Templates without a name are left out, and emplace does not overwrite, so of two
                // templates with one name the first one met is used.
                if (Util::NameIs(element.GetNode()->Value(), "template"))
                    if (const char* templateName = element.GetAttribute("name"))
                        static_cast<std::unordered_map<std::string_view, Util::XMLElement>*>(index)->emplace(
                            templateName, element);
                return true;
            },
            &*document.templates, 0);
    }
    auto found = document.templates->find(std::string_view(name));
    return found == document.templates->end() ? Util::XMLElement() : found->second;
}

void DefinitionLoader::LoadInstance(const Util::XMLElement& element, CItem* parent)
{
    const Util::String templateName = element.GetAttribute("template");
    const Util::XMLElement content = FindTemplate(templateName);
    if (content.IsNull())
        ThrowAt(element, Util::String::Format("Cannot find template \"%s\"", templateName.c_str()));
    // Nodes are compared, not names: a template of the same name in another document is no cycle.
    for (const TiXmlElement* inProgress : templatesInProgress)
        if (inProgress == content.GetNode())
            ThrowAt(element, Util::String::Format("The template \"%s\" instantiates itself.", templateName.c_str()));
    // This template is not on the stack yet, so the test is "at least" and kMaxDepth instances can
    // be in progress at once.
    if (templatesInProgress.size() >= kMaxDepth)
        ThrowAt(element, Util::String::Format("Template instances nest more than %zu levels deep", kMaxDepth));
    auto parentPath = [parent] { return parent ? parent->GetPath() : Util::String(); };
    const char* wordText = element.GetAttribute("baseword");
    const bool inWords = wordText != nullptr;
    const char* baseText = inWords ? wordText : element.GetAttribute("basebyte");
    if (!baseText)
        ThrowAt(element, Util::String::Format("Missing baseword/basebyte attribute \"%s\" in instance \"%s/%s\"",
                                              templateName.c_str(), parentPath().c_str(), templateName.c_str()));
    int base = 0;
    // A "baseword" of 10 gives 20 bytes and a "basebyte" of 10 gives 10. Text that does not parse
    // becomes INT64_MAX and so fails the range check below, as does a "baseword" of 1500000000,
    // whose 3000000000 bytes exceed INT32_MAX. The product is made in 64 bits so that it can be
    // checked before it is narrowed.
    const int64_t bytes = Util::TryParseInt(baseText, base) ? int64_t{base} * (inWords ? 2 : 1) : INT64_MAX;
    if (bytes < INT32_MIN || bytes > INT32_MAX)
        ThrowAt(element, Util::String::Format("Illegal baseword/basebyte attribute \"%s\" in instance \"%s/%s\"",
                                              baseText, parentPath().c_str(), templateName.c_str()));
    CItem::TemplateInstance instance;
    instance.base = static_cast<int32_t>(bytes);
    // Every attribute becomes a substitution pair, "template" and the base included. Their order
    // matters, because GetInitialText uses the first pair that fits.
    for (const TiXmlAttribute* attribute = element.GetNode()->FirstAttribute(); attribute;
         attribute = attribute->Next())
        instance.pairs.push_back({attribute->Name(), attribute->Value()});
    templatesInProgress.push_back(content.GetNode());
    try {
        // The new instance takes the place of an outer one: inside a nested template the outer
        // pairs no longer apply.
        LoadElements(content, parent, &instance);
    } catch (...) {
        templatesInProgress.pop_back();
        throw;
    }
    templatesInProgress.pop_back();
}

// Looks in a small array of recent names first, then in this loader's map, and asks the registry
// last. Returns null for an unknown name and does not remember it.
CItemType* DefinitionLoader::FindNamedType(const char* name)
{
    const std::uint64_t generation = CItemType::GetRegistryGeneration();
    // A changed registry may give a name another type, so both levels are dropped. They must go
    // together, since the slots point at entries of the map.
    if (generation != typesGeneration) {
        typesByName.clear();
        recentTypes.fill(nullptr);
        typesGeneration = generation;
    }
    const std::string_view wanted(name);
    // The slot comes from the length and the first and last characters: "int" gives 3 * 31 + 105 *
    // 7 + 116 = 944, taken modulo the array's size. Names such as "int" and "ist" share a slot, so
    // the full name is compared below and the later one takes the slot over.
    const std::size_t slot =
        wanted.empty() ? 0
                       : (wanted.size() * 31 + static_cast<unsigned char>(wanted.front()) * 7 +
                          static_cast<unsigned char>(wanted.back())) % recentTypes.size();
    const TypesByName::value_type*& recent = recentTypes[slot];
    if (recent && recent->first == wanted)
        return recent->second;
    auto found = typesByName.find(wanted);
    if (found == typesByName.end()) {
        CItemType* type = CItemType::Find(name);
        if (!type)
            return nullptr;
        found = typesByName.emplace(name, type).first;
    }
    recent = &*found;
    return found->second;
}

void DefinitionLoader::CountItem()
{
    // Called before the item is constructed: with a limit of 3 the fourth item is refused without
    // having been made.
    if (++itemCount > maxItems)
        throw Util::Exception(Util::String::Format("The definition file \"%s\" makes more than %d items.",
                                                   fileName.c_str(), maxItems)
                                  .c_str());
}

CItem* DefinitionLoader::LoadChildItem(const Util::XMLElement& element, CItem* parent,
                                       const CItem::TemplateInstance* instance)
{
    // Stays raised while the children load below, so depth is the number of items open on this
    // path, this one included.
    const ScopedIncrement nesting(depth);
    const std::shared_ptr<const Util::XMLDoc> noDocument;
    const std::shared_ptr<const Util::XMLDoc>& document = documents.empty() ? noDocument : documents.back()->owned;
    CItemType* named = nullptr;
    CItem* item = BuildItem(element, parent, instance, document, named);
    // Recorded before its children, so that Repeat, which finds a parent by its index, has always
    // made the parent first.
    if (recording)
        recording->AddItem(item, parent, named, element, document, instance);
    LoadElements(element, item, instance);
    return item;
}

CItem* DefinitionLoader::BuildItem(const Util::XMLElement& element, CItem* parent,
                                   const CItem::TemplateInstance* instance,
                                   const std::shared_ptr<const Util::XMLDoc>& document, CItemType*& named)
{
    // Taken before any work, so that errors which the constructor or the image write only report
    // are noticed at the end.
    const int errorsBefore = errors->Get();
    const ItemElementAttributes attributes(element);
    auto parentPath = [parent] { return parent ? parent->GetPath() : Util::String(); };
    if (attributes.name && !*attributes.name)
        ThrowAt(element,
                Util::String::Format("\"name\" attribute is empty for child item of \"%s\"", parentPath().c_str()));
    if (!attributes.name && !attributes.nameNode)
        ThrowAt(element,
                Util::String::Format("\"name\" attribute is missing for child item of \"%s\"", parentPath().c_str()));
    if (!attributes.name && !*attributes.nameNode)
        ThrowAt(element,
                Util::String::Format("\"namenode\" attribute is empty for child item of \"%s\"", parentPath().c_str()));
    // LoadChildItem has already counted this item, so exactly kMaxDepth nested levels pass.
    if (depth > kMaxDepth)
        ThrowAt(element, Util::String::Format("Items nest more than %zu levels deep in \"%s\"", kMaxDepth,
                                              parentPath().c_str()));
    const char* itemName = attributes.name ? attributes.name : attributes.nameNode;

    named = nullptr;
    CItem* item = nullptr;
    CItem* rootBefore = product ? product->GetRootItem() : nullptr;
    try {
        // A "node" becomes a plain folder of the default type and leaves named null. With
        // "optional" it is treated like an "item" and needs a type.
        if (Util::NameIs(element.GetNode()->Value(), "node") && !attributes.optional) {
            CountItem();
            item = new CFolderItem(product, image, element, parent, CItemType::GetDefaultType(), instance);
        } else {
            if (!attributes.type)
                ThrowAt(element, Util::String::Format("\"type\" attribute is missing for item \"%s/%s\"",
                                                      parentPath().c_str(), itemName));
            named = FindNamedType(attributes.type);
            if (!named)
                ThrowAt(element, Util::String::Format("Failed to find type \"%s\" for item \"%s/%s\"", attributes.type,
                                                      parentPath().c_str(), itemName));
            CountItem();
            item = MakeTypedItem(product, image, element, parent, named, instance, itemName, attributes);
        }
    } catch (...) {
        // An item whose construction failed has left its parent on the way
        // out; it must not stay the product's root either.
        if (product && product->GetRootItem() != rootBefore)
            product->SetRootItem(rootBefore);
        throw;
    }
    // The item shares ownership of the parsed document, which therefore outlives the loader's
    // stack. There is nothing to share for a document that the caller keeps.
    if (document)
        item->KeepDefinitionDocument(document);
    // The text must be set before the write, which puts the item's value into the image.
    item->SetInitialText(CItem::GetInitialText(element, instance));
    item->WriteToImage();
    // An error that was only reported becomes an exception here. The item is already in the tree
    // by then, and in a LoadFile load the rollback removes it.
    if (errors->Get() != errorsBefore)
        ThrowAt(element, Util::String::Format("Failed to load item \"%s\"", itemName));
    return item;
}

// Plays the recorded steps in their order without walking the XML: types are registered again,
// most items are cloned, and those marked BuiltItem go through BuildItem afresh.
void DefinitionLoader::Repeat(const DefinitionRecording& recorded, CItem* parent)
{
    using Kind = DefinitionRecording::Step::Kind;
    CItem::CPushForceValid forceValidOff;
    // Copied whole when no item writes itself in between.
    const Util::Buffer* imageAfter = recorded.GetImageAfter(image);
    std::vector<CItem*> items;
    items.reserve(static_cast<std::size_t>(recorded.GetItemCount()));
    // The type each name finds now, looked up again after a type of the name is registered.
    const std::vector<Util::String>& names = recorded.GetTypeNames();
    std::vector<CItemType*> found(names.size(), nullptr);
    const auto find = [&](int name) {
        CItemType*& type = found[static_cast<std::size_t>(name)];
        if (!type)
            type = CItemType::Find(names[static_cast<std::size_t>(name)]);
        return type;
    };
    for (const DefinitionRecording::Step& step : recorded.GetSteps()) {
        if (step.kind == Kind::Type) {
            // A duplicate is registered, so the recording keeps its own type for the next repeat.
            CItemType::RegisterSpecified(CItemType::Duplicate(*step.type));
            found[static_cast<std::size_t>(step.name)] = nullptr;
            continue;
        }
        // A negative index stands for the parent given by the caller. Other indexes count the
        // items made so far, which is why each item step must append exactly one entry to items.
        CItem* under = step.parent < 0 ? parent : items[static_cast<std::size_t>(step.parent)];
        CItem* item = nullptr;
        if (step.kind == Kind::BuiltItem) {
            CItemType* named = nullptr;
            const DefinitionRecording::Step::Source& built = *step.built;
            // BuildItem writes the item to the image itself, so this branch needs none of the
            // steps that follow a clone.
            item = BuildItem(built.element, under, built.instance.get(), built.document, named);
        } else {
            // A type held by the step itself is registered as a new anonymous copy. Otherwise a
            // negative index means the default type, and the rest are looked up by name, so they
            // get the type registered now and not the one of the recorded load.
            CItemType* type = step.type ? CItemType::RegisterAnonymousCopy(*step.type)
                              : step.namedType < 0
                                  ? CItemType::GetDefaultType()
                                  : find(recorded.GetNamedType(step.namedType).name);
            item = step.item->CloneFor(product, image, type);
            if (under)
                under->InsertChild(item);
            // The first item becomes the root only if the product has none, so an existing root
            // stays.
            if (product && !product->GetRootItem())
                product->SetRootItem(item);
            if (!imageAfter)
                item->WriteToImage();
        }
        items.push_back(item);
    }
    // The copy does not resize the image, which must hold at least as many bytes as the kept one.
    if (imageAfter)
        std::copy(imageAfter->begin(), imageAfter->end(), image->begin());
}

// --- the entry points ---

Util::XMLElement CItem::LoadDefinitionFile(IItemProduct* product, const Util::String& fileName, CItem* parent,
                                           Util::Buffer* image)
{
    // A new loader for each call: the item count, the nesting and the cached types start afresh.
    DefinitionLoader loader(product, image);
    return loader.LoadFile(fileName, parent);
}

void CItem::LoadElements(IItemProduct* product, const Util::XMLElement& element, CItem* parent,
                         const TemplateInstance* instance, Util::Buffer* image)
{
    // The rollback belongs to LoadFile, so if this walk throws, the items finished before stay
    // under the parent.
    DefinitionLoader loader(product, image);
    loader.LoadElements(element, parent, instance);
}

CItem* CItem::LoadChildItem(IItemProduct* product, const Util::XMLElement& element, CItem* parent,
                            const TemplateInstance* instance, Util::Buffer* image)
{
    DefinitionLoader loader(product, image);
    return loader.LoadChildItem(element, parent, instance);
}

// Substitutes only in a text that begins with "$". The first pair whose name follows a "$"
// anywhere in the text is applied to all its places, and later pairs are not tried. With the pair
// a = 5, "$a+$a" becomes "5+5".
Util::String CItem::GetInitialText(const Util::XMLElement& element, const TemplateInstance* instance)
{
    // GetText joins pieces it trimmed: the text needs no trimming of its own.
    Util::String text = element.GetText();
    if (!instance || text.empty() || text[0] != '$')
        return text;
    // Whether "$" and the name stand anywhere in the text.
    const auto holds = [&text](const Util::String& name) {
        // A "$" at the very end is no problem: at + 1 then equals the size, a position that
        // compare accepts. The name need only begin there, so the pair a also fits "$ab".
        for (std::size_t at = text.find('$'); at != Util::String::npos; at = text.find('$', at + 1))
            if (text.compare(at + 1, name.size(), name) == 0)
                return true;
        return false;
    };
    for (const SubstitutionPair& pair : instance->pairs) {
        if (holds(pair.name)) {
            text.ReplaceAll(("$" + pair.name).c_str(), pair.value.c_str());
            break;
        }
    }
    // Trimmed in place: every way out returns the one text, made where the caller wants it.
    text.Trim();
    return text;
}
