/*
 * Finds a free name by trying the base, then numbered forms from 2 upwards.
 */
#include "roomcorrection/UniqueName.h"

namespace Tulme {

Util::String MakeUniqueName(const Util::String& base, int cut, const std::function<bool(const Util::String&)>& taken)
{
    Util::String candidate = base;
    for (int n = 2; taken(candidate); ++n) {
        // Each try starts from base again: Room, Room 2, Room 3.
        const Util::String number = Util::String::Format("%d", n);
        candidate = int(base.size() + number.size()) > cut ? base.Left(cut) + number : base + " " + number;
    }
    return candidate;
}

}  // namespace Tulme
