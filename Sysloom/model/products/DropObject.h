#pragma once

// Anything that can be dragged onto the system diagram: catalogue rows,
// connectors and cards.
class CDropObject {
public:
    CDropObject() = default;
    CDropObject(const CDropObject&) = default;
    CDropObject& operator=(const CDropObject&) = default;
    virtual ~CDropObject() = default;
};
