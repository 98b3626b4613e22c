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

// Registry keys: the name folded to lower case (A-Z only). Lookups hash and
// compare the name as it is asked for, folding as they go, so that finding a
// type (once per item made) allocates nothing.
char Folded(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

std::string FoldedName(std::string_view name)
{
    std::string key(name);
    for (char& ch : key)
        ch = Folded(ch);
    return key;
}

// The registry owns every type in it, and every type a later registration
// replaced: items keep plain pointers to their types, so a replaced type lives
// until the whole registry is cleared. Lookups come from a worker thread too.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, std::unique_ptr<CItemType>, TypeNameHash, TypeNameEqual> types;
    std::vector<std::unique_ptr<CItemType>> replaced;
    CItemType* defaultType = nullptr;
    // How many types each numbered name has been given.
    std::unordered_map<std::string, int> numbered;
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
    std::size_t hash = 14695981039346656037ull;  // FNV-1a
    for (char ch : name)
        hash = (hash ^ static_cast<unsigned char>(Folded(ch))) * 1099511628211ull;
    return hash;
}

bool TypeNameEqual::operator()(std::string_view a, std::string_view b) const
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Folded(x) == Folded(y); });
}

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
    if (slot) {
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

CItemType* CItemType::Find(const Util::String& name, bool resolve, CItem* item)
{
    CItemType* type = nullptr;
    const std::string_view key(name.data(), name.size());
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

CItemType* CItemType::RegisterNumbered(std::unique_ptr<CItemType> type, const Util::String& base)
{
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        const int count = ++registry.numbered[std::string(base)];
        type->name = count == 1 ? base : Util::String::Format("%s#%d", base.c_str(), count);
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
