/*
 * Keeps what one definition load did as a list of steps, so that a later load of the same file can
 * repeat them from copies. While a load runs, the Add methods append steps and note the files,
 * includes and types it met; Finish then seals the recording, unless Abandon was called. Keep
 * stores it under the file's path, and Find returns a kept one only after StillHolds has compared
 * its files, "once" includes and types with their present state. One mutex guards the store, and
 * the byte count held there keeps it within the budget shared with the parsed files.
 */
#include "model/items/DefinitionRecording.h"

#include "foundation/Exception.h"
#include "foundation/HeapBytes.h"
#include "model/items/DefinitionCaches.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/ParsedDefinitions.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>
#include <typeinfo>

namespace {


// An item built from a type equal to the one it was built from comes out the same.
bool Interchangeable(const CItemType& now, const CItemType& then)
{
    // A dynamic type is interchangeable only with itself, by address; two others need the same
    // class as well as equal values.
    return &now == &then ||
           (typeid(now) == typeid(then) && !now.IsDynamic() && !then.IsDynamic() && now.IsEqual(then));
}

// Whether path is folder / name. Alike texts make alike paths: they are
// compared first, which spares making a path in the usual case.
bool IsPathIn(const std::filesystem::path& path, const std::filesystem::path& folder, std::string_view name)
{
    // With folder "/data" and name "a/b.xml" the text must be 5 + 1 + 7 = 13 characters long;
    // without the length test, a path with more folders in between would match both ends. A name
    // starting with '/' is left to the path comparison, where it replaces the folder instead of
    // joining it.
    const std::string& text = path.native();
    const std::string& folderText = folder.native();
    if (!folderText.empty() && folderText.back() != '/' && !name.empty() && name.front() != '/' &&
        text.size() == folderText.size() + 1 + name.size() && text.starts_with(folderText) &&
        text[folderText.size()] == '/' && text.ends_with(name))
        return true;
    return path == folder / std::string(name);
}

}  // namespace

DefinitionRecording::DefinitionRecording(const CItem* loadParent, const Util::Buffer* image) : loadParent(loadParent)
{
    // Copied before the load writes to it, because GetImageAfter later compares another product's
    // image with this starting state.
    if (image)
        imageBefore = *image;
}

DefinitionRecording::~DefinitionRecording() = default;

void RecordedItemDeleter::operator()(CItem* item) const
{
    if (inMemory)
        item->~CItem();
    else
        delete item;
}

void* DefinitionRecording::CountedHeap::do_allocate(std::size_t size, std::size_t alignment)
{
    // Counted after the allocation, so one that throws leaves the count right. The sizes seen here
    // are the large blocks itemMemory asks for, not single items.
    void* block = std::pmr::new_delete_resource()->allocate(size, alignment);
    bytes += size;
    return block;
}

void DefinitionRecording::CountedHeap::do_deallocate(void* block, std::size_t size, std::size_t alignment)
{
    std::pmr::new_delete_resource()->deallocate(block, size, alignment);
    bytes -= size;
}

void DefinitionRecording::AddFile(const std::filesystem::path& path, std::shared_ptr<const Util::XMLDoc> document)
{
    // The first file added must be the one the load began with: GetRoot answers from the front of
    // the list. Holding the document also keeps its address from being reused, which
    // FilesUnchanged relies on.
    files.push_back({path, std::move(document)});
}

void DefinitionRecording::AddInclude(const Util::String& name, const std::filesystem::path& located)
{
    Util::String relative = name;
    relative.Replace('\\', '/');
    const std::size_t slash = relative.find('/');
    // The part up to the first slash is cut off and the rest looked for in the data folder:
    // "X\sub\a.xml" is exact when located is the data folder's "sub/a.xml". A name without a slash
    // is never exact, so FilesUnchanged locates it again.
    const bool exact = slash != Util::String::npos &&
                       IsPathIn(located, DefinitionFiles::GetDataFolder(), std::string_view(relative).substr(slash + 1));
    includes.push_back({name, located, exact});
}

int DefinitionRecording::TypeNameIndex(const Util::String& name)
{
    // One look-up that adds the name when it is new, as most are.
    const auto [at, added] = typeNameIndex.try_emplace(name, static_cast<int>(typeNames.size()));
    if (added)
        typeNames.push_back(name);
    return at->second;
}

void DefinitionRecording::AddOnceInclude(const Util::String& path, bool madeBefore)
{
    onceIncludes.push_back({path, madeBefore});
}

void DefinitionRecording::AddType(const CItemType& specified)
{
    std::unique_ptr<CItemType> type = TypeCopy(specified);
    const int name = TypeNameIndex(specified.GetName());
    // Made in place: a step is only added whole.
    Step& step = steps.emplace_back();
    step.kind = Step::Kind::Type;
    step.type = std::move(type);
    step.name = name;
}

void DefinitionRecording::AddItem(CItem* item, CItem* parent, CItemType* named, const Util::XMLElement& element,
                                  const std::shared_ptr<const Util::XMLDoc>& document,
                                  const CItem::TemplateInstance* instance)
{
    Step step;
    // Pops finished branches until the parent is last. With A (0) under the load's parent and B
    // (1) under A, a next item C under A pops B and gets parent 0. An emptied chain means the
    // load's parent, which stays -1; any other parent cannot be expressed as an index, so the
    // recording is given up.
    while (!lastChain.empty() && lastChain.back().first != parent)
        lastChain.pop_back();
    if (!lastChain.empty())
        step.parent = lastChain.back().second;
    else if (parent != loadParent)
        Abandon();
    if (named && named->IsDynamic()) {
        step.kind = Step::Kind::BuiltItem;
        step.built.reset(std::pmr::polymorphic_allocator<>(&itemMemory).new_object<Step::Source>());
        step.built->element = element;
        step.built->document = document;
        if (instance)
            step.built->instance = InstanceCopy(*instance);
        // A single such item is enough to make GetImageAfter answer null, since that item writes
        // to the image itself.
        anyBuilt = true;
    } else {
        step.kind = Step::Kind::Item;
        // An item that still has the type it found by name needs only the index. One with a
        // different type gets a copy of that as well, and a named item without a type, or a plain
        // node without the default type, cannot be repeated.
        const CItemType* stored = item->GetStoredType();
        if (named) {
            step.namedType = NamedTypeIndex(named, element);
            if (stored != named)
                step.type = stored ? TypeCopy(*stored) : nullptr;
            if (stored != named && !stored)
                Abandon();
        } else if (stored != CItemType::GetDefaultType()) {
            Abandon();
        }
        // The loader leaves an item as it is once built and noted: its copy
        // is taken now, while the item is at hand.
        if (CItem* copy = item->CloneInto(itemMemory)) {
            step.item = {copy, {true}};
        } else {
            // This copy has its own heap block, which itemHeap does not see, so its size is added
            // to copyBytes here.
            step.item = {item->Clone(), {false}};
            copyBytes += Util::HeapBlockBytes(step.item.get());
        }
    }
    // Items of both kinds take an index, type steps do not: parent indexes count items, not
    // positions in steps.
    lastChain.emplace_back(item, itemCount++);
    steps.push_back(std::move(step));
}

std::unique_ptr<CItemType> DefinitionRecording::TypeCopy(const CItemType& type)
{
    std::unique_ptr<CItemType> copy = CItemType::Duplicate(type);
    copyBytes += Util::HeapBlockBytes(copy.get());
    return copy;
}

std::shared_ptr<const CItem::TemplateInstance> DefinitionRecording::InstanceCopy(
    const CItem::TemplateInstance& instance)
{
    // The items built again come in runs from one instance.
    const auto equalPairs = [](const CItem::SubstitutionPair& a, const CItem::SubstitutionPair& b) {
        return a.name == b.name && a.value == b.value;
    };
    // Only the latest copy is compared, so instances coming as A, A, B, A make three copies.
    if (!lastInstance || lastInstance->base != instance.base ||
        !std::equal(lastInstance->pairs.begin(), lastInstance->pairs.end(), instance.pairs.begin(),
                    instance.pairs.end(), equalPairs))
        lastInstance = std::make_shared<const CItem::TemplateInstance>(instance);
    return lastInstance;
}

int DefinitionRecording::NamedTypeIndex(const CItemType* named, const Util::XMLElement& element)
{
    // Items of one type often come one after another.
    if (named == lastNamed)
        return lastNamedIndex;
    // Keyed by address, not name: if a name finds another type object later in the load, that one
    // gets an entry of its own with the same name index.
    auto [at, added] = namedIndex.try_emplace(named, static_cast<int>(namedTypes.size()));
    if (added)
        namedTypes.push_back({TypeNameIndex(element.GetAttribute("type")), TypeCopy(*named)});
    lastNamed = named;
    lastNamedIndex = at->second;
    return lastNamedIndex;
}

bool DefinitionRecording::Finish(const Util::Buffer* image, const Util::Vector<Util::String>& included)
{
    if (!usable)
        return false;
    if (image)
        imageAfter = *image;
    includedFiles = included;
    // Measured after both images are in place, as their capacity counts. Keep and Drop add and
    // subtract this same figure, so it must not change afterwards.
    bytes = MeasureBytes();
    // These serve only the recording phase, and the chain and type index hold bare pointers into
    // the finished load. No step may be added from here on.
    lastChain.clear();
    namedIndex.clear();
    typeNameIndex.clear();
    lastInstance.reset();
    return true;
}

// The copies by the heap blocks they take; the vectors by what they reserved.
std::size_t DefinitionRecording::MeasureBytes() const
{
    // The parsed documents are left out, because Keep adds ParsedDefinitions::KeptBytes
    // separately.
    std::size_t total = sizeof(*this) + steps.capacity() * sizeof(Step) + namedTypes.capacity() * sizeof(NamedType) +
                        files.capacity() * sizeof(File) + includes.capacity() * sizeof(Include) + copyBytes +
                        itemHeap.GetBytes();
    for (const std::optional<Util::Buffer>* image : {&imageBefore, &imageAfter})
        if (*image)
            total += (*image)->capacity();
    return total;
}

Util::XMLElement DefinitionRecording::GetRoot() const
{
    return files.empty() ? Util::XMLElement() : files.front().document->GetRoot();
}

const Util::Buffer* DefinitionRecording::GetImageAfter(const Util::Buffer* image) const
{
    // Images are compared by content. The pointer answered leads into this recording and is valid
    // only as long as it lives.
    if (anyBuilt || !image || !imageBefore || !imageAfter || !(*image == *imageBefore))
        return nullptr;
    return &*imageAfter;
}

bool DefinitionRecording::StillHolds(int maxItems) const
{
    return usable && itemCount <= maxItems && FilesUnchanged() && TypesStillFound();
}

bool DefinitionRecording::FilesUnchanged() const
{
    // An exception while locating or reading counts as a change, so the recording is passed over
    // instead of the error reaching the caller of Find.
    try {
        for (const Include& include : includes)
            if (!include.exact && DefinitionFiles::Locate(include.name) != include.located)
                return false;
        // Compares document objects, not their text: a file parsed anew gives another object and
        // ends the recording's use.
        for (const File& file : files)
            if (ParsedDefinitions::Read(file.path) != file.document)
                return false;
    } catch (const std::exception&) {
        return false;
    }
    // The answer must match both ways: an include skipped then must be made by now, and one loaded
    // then must still be unmade.
    const Util::Vector<Util::String>& madeBefore = CItem::GetIncludedFiles();
    return std::all_of(onceIncludes.begin(), onceIncludes.end(), [&](const OnceInclude& include) {
        return (madeBefore.Find(include.path) >= 0) == include.madeBefore;
    });
}

// Goes through the steps as the registry would see them, without changing it.
bool DefinitionRecording::TypesStillFound() const
{
    // What each type name finds at this point of the steps; the registry is
    // asked once a name is needed.
    std::vector<const CItemType*> current(typeNames.size(), nullptr);
    // Needed beside current because null is also an answer: the name is not registered.
    std::vector<bool> known(typeNames.size(), false);
    const auto find = [&](int name) {
        const auto at = static_cast<std::size_t>(name);
        if (!known[at]) {
            current[at] = CItemType::Find(typeNames[at]);
            known[at] = true;
        }
        return current[at];
    };
    // The type each named type last proved interchangeable with.
    std::vector<const CItemType*> proven(namedTypes.size(), nullptr);
    for (const Step& step : steps) {
        if (step.kind == Step::Kind::Type) {
            // Plays the registration through: if the step's type would be registered or replace
            // the existing one, later items of that name are compared with it and not with the
            // registry's.
            const CItemType* existing = find(step.name);
            if (!existing || CItemType::SpecifiedTypeReplaces(*step.type, existing))
                current[static_cast<std::size_t>(step.name)] = step.type.get();
        } else if (step.kind == Step::Kind::Item && step.namedType >= 0) {
            const NamedType& named = namedTypes[static_cast<std::size_t>(step.namedType)];
            const CItemType* now = find(named.name);
            const CItemType*& last = proven[static_cast<std::size_t>(step.namedType)];
            // Skips comparing the same pair again. If a type step in between changed what the name
            // finds, the address differs and the comparison is repeated.
            if (now && now == last)
                continue;
            if (!now || !Interchangeable(*now, *named.found))
                return false;
            last = now;
        }
    }
    return true;
}

namespace DefinitionRecordings {

namespace {

struct Kept {
    // Shared, so a recording that Find handed out stays alive when it is dropped from the store.
    std::shared_ptr<const DefinitionRecording> recording;
    std::uint64_t order = 0;  // larger: kept later
};
using Recordings = std::vector<Kept>;

// Guards the map and nextOrder. The two totals are atomic because KeptBytes and KeptCount read
// them without the lock.
std::mutex keptMutex;
std::map<std::string, Recordings>& KeptByPath()
{
    static std::map<std::string, Recordings> kept;
    return kept;
}
std::uint64_t nextOrder = 0;
std::atomic<std::size_t> keptBytes = 0;
std::atomic<std::size_t> keptCount = 0;

void Drop(Recordings& recordings, Recordings::iterator at)
{
    // Subtracted before the erase, which may destroy the recording. The caller holds the lock.
    keptBytes -= at->recording->GetBytes();
    --keptCount;
    recordings.erase(at);
}

// Under the lock: the oldest recording of all goes; false when none is left.
bool DropOldest()
{
    Recordings* oldestList = nullptr;
    Recordings::iterator oldest;
    for (auto& [path, recordings] : KeptByPath())
        for (auto at = recordings.begin(); at != recordings.end(); ++at)
            if (!oldestList || at->order < oldest->order) {
                oldestList = &recordings;
                oldest = at;
            }
    if (!oldestList)
        return false;
    Drop(*oldestList, oldest);
    return true;
}

}  // namespace

std::shared_ptr<const DefinitionRecording> Find(const std::string& path, int maxItems)
{
    // The list is copied under the lock and checked outside it, since StillHolds goes through
    // files and types and would hold up other threads.
    Recordings candidates;
    {
        const std::lock_guard lock(keptMutex);
        if (const auto found = KeptByPath().find(path); found != KeptByPath().end())
            candidates = found->second;
    }
    for (const Kept& kept : candidates)
        if (kept.recording->StillHolds(maxItems))
            return kept.recording;
    return nullptr;
}

void Keep(const std::string& path, std::shared_ptr<const DefinitionRecording> recording)
{
    const std::size_t parsedBytes = ParsedDefinitions::KeptBytes();
    const std::size_t budget = DefinitionCaches::GetBudget();
    const std::lock_guard lock(keptMutex);
    // A recording that would not fit even alone beside the parsed files is turned away before
    // anything is dropped for it.
    if (parsedBytes + recording->GetBytes() > budget)
        return;
    Recordings& recordings = KeptByPath()[path];
    // Must come before the insertion, which moves the recording away and leaves the pointer null.
    keptBytes += recording->GetBytes();
    ++keptCount;
    recordings.insert(recordings.begin(), Kept{std::move(recording), nextOrder++});
    if (recordings.size() > kKeptPerFile)
        Drop(recordings, recordings.end() - 1);
    // With a budget of 100, 40 parsed, 50 kept and 30 new, the sum is 120, so the oldest
    // recordings of any file go until it is at most 100. The new one has the highest order and
    // fits alone, so it stays.
    while (parsedBytes + keptBytes > budget && DropOldest()) {
    }
}

void Forget()
{
    const std::lock_guard lock(keptMutex);
    // The totals are reset under the same lock, so they match the emptied map. nextOrder runs on,
    // which keeps later recordings newer.
    KeptByPath().clear();
    keptBytes = 0;
    keptCount = 0;
}

std::size_t KeptBytes()
{
    return keptBytes;
}

std::size_t KeptCount()
{
    return keptCount;
}

}  // namespace DefinitionRecordings
