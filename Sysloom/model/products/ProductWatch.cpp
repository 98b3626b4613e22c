#include "model/products/ProductWatch.h"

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

CProductWatch::CProductWatch(const CProduct& product, std::function<void()> going)
    : product(&product), going(std::move(going))
{
    Watches().push_back(this);
}

CProductWatch::~CProductWatch()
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
