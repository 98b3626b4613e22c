/*
 * Copies distance items and passes new values on to the integer item.
 */
#include "model/items/DistanceItem.h"

CItem* CDistanceItem::Clone() const
{
    return new CDistanceItem(*this);
}

void CDistanceItem::SetValue(int32_t newValue)
{
    CIntegerItem::SetValue(newValue);
}
