#include "model/items/ItemType.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Registry keys: the name folded to lower case once, so that a lookup is one
// hash of the folded name instead of case-insensitive comparisons.
std::string FoldedName(const Util::String& name)
{
    Util::String folded = name;
    folded.MakeLower();
    std::string key = std::move(folded);
    return key;
}

// The registry owns every type in it, and every type a later registration
// replaced: items keep plain pointers to their types, so a replaced type lives
// until the whole registry is cleared. Lookups come from a worker thread too.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, std::unique_ptr<CItemType>> types;
    std::vector<std::unique_ptr<CItemType>> replaced;
    CItemType* defaultType = nullptr;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

std::atomic<IDynamicTypeResolver*> dynamicResolver{nullptr};

}  // namespace

void SetDynamicTypeResolver(IDynamicTypeResolver* resolver)
{
    dynamicResolver.store(resolver);
}

CItemType* CItemType::Register(std::unique_ptr<CItemType> type)
{
    if (!type)
        return nullptr;
    CItemType* registered = type.get();
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::unique_ptr<CItemType>& slot = registry.types[FoldedName(type->GetName())];
    if (slot)
        registry.replaced.push_back(std::move(slot));
    slot = std::move(type);
    return registered;
}

void CItemType::Register(CItemType* type)
{
    if (!type || Find(type->GetName()) == type)
        return;
    Register(std::unique_ptr<CItemType>(type));
}

CItemType* CItemType::Find(const Util::String& name, bool resolve, CItem* item)
{
    CItemType* type = nullptr;
    const std::string key = FoldedName(name);
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        auto found = registry.types.find(key);
        if (found != registry.types.end())
            type = found->second.get();
    }
    if (type && resolve && type->IsDynamic())
        if (IDynamicTypeResolver* resolver = dynamicResolver.load())
            return resolver->Resolve(*type, item);
    return type;
}

void CItemType::ClearRegistry()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.types.clear();
    registry.replaced.clear();
    registry.defaultType = nullptr;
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
