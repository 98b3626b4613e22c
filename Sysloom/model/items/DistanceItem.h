#pragma once

#include "model/items/DistanceItemType.h"
#include "model/items/IntegerItem.h"

// An integer item of a distance type; the class lets pages recognise it.
class CDistanceItem : public CIntegerItem {
public:
    using CIntegerItem::CIntegerItem;
    CDistanceItem(const CDistanceItem& other) = default;

    CItem* Clone() const override;
    CItem* CloneInto(std::pmr::memory_resource& memory) const override { return CopyInto(memory, *this); }
    void SetValue(int32_t value) override;
};
