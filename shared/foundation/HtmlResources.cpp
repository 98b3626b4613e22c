/*
 * Keeps page texts in a map by id, behind one mutex that both functions hold; LoadHtmlResource
 * returns a copy, which a later replacement does not touch.
 */
#include "foundation/HtmlResources.h"

#include <map>
#include <mutex>

namespace WinUtil {
namespace {

std::mutex resourcesMutex;

std::map<int, Util::String>& Resources()
{
    // Built on first use, so other files' static initialisers can register pages.
    static std::map<int, Util::String> resources;
    return resources;
}

}  // namespace

void RegisterHtmlResource(int id, const Util::String& text)
{
    std::lock_guard lock(resourcesMutex);
    Resources()[id] = text;
}

Util::String LoadHtmlResource(int id)
{
    std::lock_guard lock(resourcesMutex);
    const auto found = Resources().find(id);
    return found == Resources().end() ? Util::String() : found->second;
}

}  // namespace WinUtil
