#include "app/PageStandIn.h"

CPageStandIn::CPageStandIn(CProduct& product, const Util::String& category, const Rules& rules,
                           std::function<CPropertyPageInfo*()> build)
    : CPropertyPageInfo(this, &product), category(category), rules(rules), build(std::move(build))
{
}
