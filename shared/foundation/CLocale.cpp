/*
 * Creates the locale at the first call, thread-safely, and never frees it.
 */
#include "foundation/CLocale.h"

namespace Util {

locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

}  // namespace Util
