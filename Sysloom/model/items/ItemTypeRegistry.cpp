#include "model/items/ItemType.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Names match without regard to the case of A-Z.
char Folded(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// The registry owns every type in it, and every type a later registration
// replaced: items keep plain pointers to their types, so a replaced type lives
// until the whole registry is cleared. Lookups come from a worker thread too.
// A key views the name of the type first registered under it, which lives as
// long as the key (in the slot or among the replaced), so registering copies
// no name; lookups hash and compare the name as it is asked for.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string_view, std::unique_ptr<CItemType>, TypeNameHash, TypeNameEqual> types;
    std::vector<std::unique_ptr<CItemType>> replaced;
    CItemType* defaultType = nullptr;
    // How many types each numbered name has been given, keyed by the name of
    // the first one (registered, so it lives as long as the key).
    std::unordered_map<std::string_view, int> numbered;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

std::atomic<IDynamicTypeResolver*> dynamicResolver{nullptr};

std::atomic<std::uint64_t> registryGeneration{0};

}  // namespace

std::size_t TypeNameHash::operator()(std::string_view name) const
{
    // FNV-1a of the bytes with bit 5 set: that folds A-Z as Folded does in
    // one step (it also pairs a few other bytes, which costs a rare collision
    // and never a miss).
    std::size_t hash = 14695981039346656037ull;
    for (char ch : name)
        hash = (hash ^ (static_cast<unsigned char>(ch) | 0x20u)) * 1099511628211ull;
    return hash;
}

bool TypeNameEqual::operator()(std::string_view a, std::string_view b) const
{
    // Names are mostly asked for as they were written: the exact comparison
    // settles those at once.
    return a.size() == b.size() &&
           (a == b || std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Folded(x) == Folded(y); }));
}

void SetDynamicTypeResolver(IDynamicTypeResolver* resolver)
{
    dynamicResolver.store(resolver);
}

CItemType* CItemType::Register(std::unique_ptr<CItemType> type)
{
    return RegisterUnlessKept(std::move(type), [](const CItemType&, const CItemType&) { return false; });
}

CItemType* CItemType::RegisterUnlessKept(std::unique_ptr<CItemType> type, KeepRule keep)
{
    if (!type)
        return nullptr;
    CItemType* registered = type.get();
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::unique_ptr<CItemType>& slot = registry.types[std::string_view(registered->GetName())];
    if (slot) {
        if (keep(*registered, *slot))
            return nullptr;
        registry.replaced.push_back(std::move(slot));
        ++registryGeneration;
    }
    slot = std::move(type);
    return registered;
}

void CItemType::Register(CItemType* type)
{
    if (!type || Find(type->GetName()) == type)
        return;
    Register(std::unique_ptr<CItemType>(type));
}

CItemType* CItemType::Find(std::string_view name, bool resolve, CItem* item)
{
    CItemType* type = nullptr;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        auto found = registry.types.find(name);
        if (found != registry.types.end())
            type = found->second.get();
    }
    if (type && resolve && type->IsDynamic())
        if (IDynamicTypeResolver* resolver = dynamicResolver.load())
            return resolver->Resolve(*type, item);
    return type;
}

std::uint64_t CItemType::GetRegistryGeneration()
{
    return registryGeneration;
}

void CItemType::ClearRegistry()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.types.clear();
    registry.replaced.clear();
    ++registryGeneration;
    registry.defaultType = nullptr;
    registry.numbered.clear();
}

CItemType* CItemType::RegisterNumbered(std::unique_ptr<CItemType> type, Util::String base)
{
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        if (auto found = registry.numbered.find(std::string_view(base)); found != registry.numbered.end()) {
            type->name = Util::String::Format("%s#%d", base.c_str(), ++found->second);
        } else {
            type->name = std::move(base);
            registry.numbered.emplace(std::string_view(type->name), 1);
        }
    }
    return Register(std::move(type));
}

CItemType* CItemType::GetDefaultType()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.defaultType;
}

void CItemType::RegisterBuiltInTypes()
{
    for (std::unique_ptr<CItemType>& type : MakeBuiltInTypes())
        Register(std::move(type));
    CItemType* folder = Find("folder");
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.defaultType = folder;
}
