#pragma once

#include "model/items/DistanceItemType.h"
#include "model/items/IntegerItem.h"

// An integer item of a distance type; the class lets pages recognise it.
class CDistanceItem : public CIntegerItem {
public:
    using CIntegerItem::CIntegerItem;
    CDistanceItem(const CDistanceItem& other) = default;

    CItem* Clone() const override;
    void SetValue(int32_t value) override;
};
