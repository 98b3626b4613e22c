#pragma once

// What the benchmarks that load definition files share: the product that owns
// the loaded items, and milliseconds on the steady clock.

#include "model/items/ItemProduct.h"

#include <chrono>

class BenchmarkProduct : public IItemProduct {
public:
    CItem* GetRootItem() const override { return root; }
    void SetRootItem(CItem* item) override { root = item; }

private:
    CItem* root = nullptr;
};

using Clock = std::chrono::steady_clock;

inline double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}
