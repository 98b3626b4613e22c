#pragma once

// A connected product simulated in memory: its identity and memory areas, with
// one fault injected into the next transfer when a test asks for it.

#include "model/products/ProductLink.h"

#include <map>

class FakeLink : public CClosedProductLink {
public:
    enum class Fault { None, ShortRead, Error, Cancel };

    Util::ProductID identity;
    // Memory areas by number; reads and writes beyond an area's end fail.
    std::map<int, Util::Buffer> areas;
    // The fault of the next transfer (then none again).
    Fault nextFault = Fault::None;
    std::map<int, Util::Vector<int>> erased;
    bool simulating = false;
    Util::CancelToken cancelToken;

    Util::ProductID GetProductID() const override { return identity; }
    int Read(int area, int offset, void* data, int count, TransferProgress* progress) override;
    void Write(int area, int offset, const void* data, int count, TransferProgress* progress) override;
    void EraseSegments(int area, const Util::Vector<int>& segments) override;
    bool IsSimulating() const override { return simulating; }
    Util::CancelToken* GetCancelToken() override { return &cancelToken; }
    // Count-only mode: transfers only add to the progress, erases do nothing.
    bool counting = false;
    void SetCounting(bool on) override { counting = on; }
    bool IsCounting() const override { return counting; }

private:
    Util::Buffer& Area(int area, int offset, int count);
    Fault TakeFault();
};
