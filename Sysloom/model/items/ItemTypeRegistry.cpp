#include "model/items/ItemType.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The registry owns every type in it, and every type a later registration
// replaced: items keep plain pointers to their types, so a replaced type lives
// until the whole registry is cleared. Lookups come from a worker thread too.
struct Registry {
    std::mutex mutex;
    std::map<Util::String, std::unique_ptr<CItemType>, Util::NoCaseLess> types;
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

void CItemType::Register(CItemType* type)
{
    if (!type)
        return;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::unique_ptr<CItemType>& slot = registry.types[type->GetName()];
    if (slot.get() == type)
        return;
    if (slot)
        registry.replaced.push_back(std::move(slot));
    slot.reset(type);
}

CItemType* CItemType::Find(const Util::String& name, bool resolve, CItem* item)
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
    for (CItemType* type : MakeBuiltInTypes())
        Register(type);
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto folder = registry.types.find("folder");
    registry.defaultType = folder == registry.types.end() ? nullptr : folder->second.get();
}
