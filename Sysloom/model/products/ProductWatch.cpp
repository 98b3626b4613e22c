#include "model/products/ProductWatch.h"

#include "model/products/Product.h"
#include "model/system/Connection.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Every watch not yet told, in the order made.
std::vector<CProductWatch*>& Watches()
{
    static std::vector<CProductWatch*> watches;
    return watches;
}

}  // namespace

CProductWatch::CProductWatch(const CProduct* product, std::function<void()> going)
    : product(product), going(std::move(going))
{
    Register();
}

CProductWatch::~CProductWatch()
{
    Unregister();
}

CProductWatch::CProductWatch(CProductWatch&& other) noexcept
    : product(other.product), going(std::move(other.going)), gone(other.gone)
{
    // The moved watch takes the other's place among those not yet told.
    std::vector<CProductWatch*>& watches = Watches();
    std::replace(watches.begin(), watches.end(), &other, this);
    other.product = nullptr;
    other.going = nullptr;
    other.gone = false;
}

CProductWatch& CProductWatch::operator=(CProductWatch&& other) noexcept
{
    if (this == &other)
        return *this;
    Unregister();
    product = other.product;
    going = std::move(other.going);
    gone = other.gone;
    std::vector<CProductWatch*>& watches = Watches();
    std::replace(watches.begin(), watches.end(), &other, this);
    other.product = nullptr;
    other.going = nullptr;
    other.gone = false;
    return *this;
}

void CProductWatch::Register()
{
    if (product)
        Watches().push_back(this);
}

void CProductWatch::Unregister()
{
    std::vector<CProductWatch*>& watches = Watches();
    watches.erase(std::remove(watches.begin(), watches.end(), this), watches.end());
}

void CProductWatch::TellGoing(const CProduct& product)
{
    std::vector<CProductWatch*>& watches = Watches();
    for (;;) {
        const auto found = std::find_if(watches.begin(), watches.end(),
                                        [&product](const CProductWatch* watch) { return watch->product == &product; });
        if (found == watches.end())
            return;
        CProductWatch* watch = *found;
        watches.erase(found);
        watch->gone = true;
        // The call may end this watch or others: nothing of it is touched after.
        if (const std::function<void()> going = watch->going)
            going();
    }
}

CConnectorWatch::CConnectorWatch(const CConnection* connector)
    : connector(connector), owner(connector ? connector->GetProduct() : nullptr)
{
}

bool CConnectorWatch::IsGone() const
{
    if (owner.IsGone())
        return true;
    const CProduct* product = owner.Get();
    if (!product)
        return false;
    const CConnections& held = product->GetConnections();
    return std::find(held.begin(), held.end(), connector) == held.end();
}
