/*
 * Keeps one process-wide map from id to text, built on first use so that static initialisers
 * elsewhere can already add to it; a later text replaces an earlier one.
 */
#include "uiframework/app/StringTable.h"

#include <map>

namespace MFCUtil {

namespace {

std::map<int, Util::String>& Table()
{
    static std::map<int, Util::String> table;
    return table;
}

}  // namespace

void AddStrings(std::initializer_list<std::pair<int, const char*>> entries)
{
    for (const auto& [id, text] : entries)
        Table()[id] = text;
}

void SetString(int id, const Util::String& text)
{
    Table()[id] = text;
}

Util::String LoadString(int id)
{
    const auto found = Table().find(id);
    return found == Table().end() ? Util::String() : found->second;
}

}  // namespace MFCUtil
