#include "model/products/ProductWatch.h"

#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/Connection.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Every watch of one kind not yet told, in the order made. The lock lets
// whatever is unwatched go on any thread; the list is never freed, so that
// something going as the program ends still finds it.
template <class Watch>
struct Registry {
    std::mutex mutex;
    std::vector<Watch*> watches;
};

template <class Watch>
Registry<Watch>& Watches()
{
    static auto* registry = new Registry<Watch>;
    return *registry;
}

}  // namespace

template <class Watched>
CWatch<Watched>::CWatch(const Watched* watched, std::function<void()> going)
    : watched(watched), going(std::move(going))
{
    Register();
}

template <class Watched>
CWatch<Watched>::~CWatch()
{
    Unregister();
}

template <class Watched>
CWatch<Watched>::CWatch(CWatch&& other) noexcept
{
    TakePlaceOf(other);
}

template <class Watched>
CWatch<Watched>& CWatch<Watched>::operator=(CWatch&& other) noexcept
{
    if (this != &other) {
        Unregister();
        TakePlaceOf(other);
    }
    return *this;
}

template <class Watched>
void CWatch<Watched>::TakePlaceOf(CWatch& other)
{
    // The moved watch takes the other's place among those not yet told.
    Registry<CWatch>& registry = Watches<CWatch>();
    const std::lock_guard lock(registry.mutex);
    watched = std::exchange(other.watched, nullptr);
    going = std::exchange(other.going, nullptr);
    gone = std::exchange(other.gone, false);
    std::replace(registry.watches.begin(), registry.watches.end(), &other, this);
}

template <class Watched>
void CWatch<Watched>::Register()
{
    if (!watched)
        return;
    Registry<CWatch>& registry = Watches<CWatch>();
    const std::lock_guard lock(registry.mutex);
    registry.watches.push_back(this);
}

template <class Watched>
void CWatch<Watched>::Unregister()
{
    Registry<CWatch>& registry = Watches<CWatch>();
    const std::lock_guard lock(registry.mutex);
    std::erase(registry.watches, this);
}

template <class Watched>
void CWatch<Watched>::TellGoing(const Watched& object)
{
    Registry<CWatch>& registry = Watches<CWatch>();
    for (;;) {
        std::function<void()> call;
        {
            const std::lock_guard lock(registry.mutex);
            const auto found = std::find_if(registry.watches.begin(), registry.watches.end(),
                                            [&object](const CWatch* watch) { return watch->watched == &object; });
            if (found == registry.watches.end())
                return;
            CWatch* watch = *found;
            registry.watches.erase(found);
            watch->gone = true;
            call = watch->going;
        }
        // The call may end this watch or others: nothing of it is touched after.
        if (call)
            call();
    }
}

template class CWatch<CProduct>;
template class CWatch<CCard>;
template class CWatch<CConnection>;

namespace {

// What the two watches of a part run: the holder's going, at the first.
std::function<void()> Once(std::function<void()> going)
{
    if (!going)
        return {};
    auto left = std::make_shared<std::function<void()>>(std::move(going));
    return [left] {
        if (const std::function<void()> call = std::exchange(*left, nullptr))
            call();
    };
}

}  // namespace

template <class Part>
CPartWatch<Part>::CPartWatch(const Part* part, std::function<void()> going) : part(part)
{
    const std::function<void()> once = Once(std::move(going));
    own = CWatch<Part>(part, once);
    owner = CProductWatch(part ? part->GetProduct() : nullptr, once);
}

template <class Part>
bool CPartWatch<Part>::IsGone() const
{
    if (own.IsGone() || owner.IsGone())
        return true;
    if constexpr (std::is_same_v<Part, CConnection>) {
        // A connector its product let go of (a card taken out took it) has
        // gone from the system, whether or not it has been deleted yet.
        if (const CProduct* product = owner.Get()) {
            const CConnections& held = product->GetConnections();
            return std::find(held.begin(), held.end(), part) == held.end();
        }
    }
    return false;
}

template class CPartWatch<CCard>;
template class CPartWatch<CConnection>;
