/*
 * Writes a trace line for an item a definition lacks, in developer mode only, and remembers each
 * model and path in a set shared by all threads under one lock.
 */
#include "model/products/MissingItems.h"

#include "foundation/Stream.h"
#include "model/products/ModelApplication.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"

#include <mutex>
#include <set>
#include <string>

namespace {

std::mutex tracedLock;
std::set<std::string>& TracedItems()
{
    static std::set<std::string> traced;
    return traced;
}

}  // namespace

void TraceMissingItem(const CProduct& product, const Util::String& path)
{
    if (!GetModelApplication().IsDeveloperMode())
        return;
    const CProductType* type = product.GetProductType();
    const std::string model = type ? type->GetCode() : "";
    const std::string file = type ? std::string(Util::String(type->GetFileName())) : "";
    {
        const std::lock_guard<std::mutex> hold(tracedLock);
        // The insert both tests and records, so of two threads with the same gap only one traces
        // it. The newline keeps code and path apart in the key.
        if (!TracedItems().insert(model + '\n' + std::string(path)).second)
            return;
    }
    Util::GetTraceStream().Printf("The definition of %s (%s) has no item \"%s\"; what needs it is skipped\n",
                                  model.c_str(), file.c_str(), path.c_str());
}

void ForgetTracedMissingItems()
{
    const std::lock_guard<std::mutex> hold(tracedLock);
    TracedItems().clear();
}
